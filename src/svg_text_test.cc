// Text from the file as the picture writes it: hostile bytes, a small room,
// and how much of a text fits.

#include "svg_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string xmlText(std::string_view text, std::size_t room = 1024) {
    std::string out;
    std::vector<char> buffer(room);
    std::size_t at = 0;
    while (at < text.size()) out.append(buffer.data(), writeXmlText(text, at, buffer.data(), room));
    return out;
}

struct Case {
    const char* bytes;
    const char* written;
};

TEST(XmlText, Table) {
    const Case cases[] = {
        {"Eesti", "Eesti"},
        {"L\xC3\xA4ti", "L\xC3\xA4ti"},
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&apos;x&apos;)&lt;/script&gt;"},
        {"a\"b&c", "a&quot;b&amp;c"},
        {"&amp;", "&amp;amp;"},
        {"]]>", "]]&gt;"},
        {"\xFF", "\xEF\xBF\xBD"},                                                  // no UTF-8 byte
        {"a\xC3", "a\xEF\xBF\xBD"},                                                // cut by the end
        {"\xE2\x82 x", "\xEF\xBF\xBD x"},                                          // one U+FFFD for a broken start
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
        {"\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // U+FFFE, U+FFFF
        {"a\x01\x1B[31mb\x7F", "a[31mb"},                                          // C0 and DEL dropped
        {"tab\there\r\n", "tabhere"},
        {"c1\xC2\x85\xC2\x9B!", "c1!"},                            // C1 dropped
        {"\xE2\x80\xADwrong\xE2\x81\xA6x\xE2\x81\xA9", "wrongx"},  // bidirectional overrides, isolates
        {"\xE2\x80\x8F\xE2\x80\xA9", "\xE2\x80\x8F\xE2\x80\xA9"},  // a mark and a separator stay
        {"\xC2\xA0\xF0\x9F\x8C\x8D\xE6\x97\xA5", "\xC2\xA0\xF0\x9F\x8C\x8D\xE6\x97\xA5"},
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) EXPECT_EQ(xmlText(c.bytes), c.written) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(xmlText(std::string("a\0b", 3)), "ab");
}

// Written through the smallest room, a piece at a time, random bytes come
// out as written in one go, and never hold markup or a control.
TEST(XmlText, AnyBytesThroughTheSmallestRoom) {
    std::mt19937 random(30);
    const char alphabet[] = "ab<>&\"'\x01\x7F\xC2\x85\xA4\xC3\xE2\x82\xAC\xED\xA0\xF0\x9F\x8C\x8D\xEF\xBF\xBE\xFF";
    for (int n = 0; n < 2000; ++n) {
        std::string text(random() % 40, ' ');
        for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
        const std::string whole = xmlText(text);
        ASSERT_EQ(xmlText(text, kMostXmlCharacter), whole);
        for (const char c : whole) {
            ASSERT_TRUE(c != '<' && c != '>' && c != '"' && c != '\'' && static_cast<unsigned char>(c) >= 0x20);
        }
    }
}

TEST(FitText, CutAtACharacterWithRoomForTheEllipsis) {
    const Fit all = fitText("Eesti", 1000);
    EXPECT_FALSE(all.cut);
    EXPECT_EQ(all.bytes, 5u);
    EXPECT_GT(all.width, 5 * 4.0);
    const std::string name = "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4";  // six two-byte letters
    const Fit whole = fitText(name, 1000);
    for (double most = kEllipsisWidth; most < whole.width; most += 1) {
        const Fit fit = fitText(name, most);
        ASSERT_TRUE(fit.cut);
        ASSERT_EQ(fit.bytes % 2, 0u);
        ASSERT_LE(fit.width + kEllipsisWidth, most);
    }
    EXPECT_FALSE(fitText(name, whole.width).cut);
    // Controls take no room; wide characters more than narrow ones.
    EXPECT_EQ(fitText("a\x01\x02\x03", 1000).width, fitText("a", 1000).width);
    EXPECT_GT(fitText("\xE6\x97\xA5", 1000).width, fitText("i", 1000).width * 2);
}

}  // namespace
