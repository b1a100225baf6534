// Tests of escaped and quoted text.
#include "quote.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>

#include "utf8.h"

namespace {

TEST(Quoted, ShowsWhatIsThere) {
    struct {
        std::string text;
        std::string shown;
    } const cases[] = {
        {"Eesti", "\"Eesti\""},
        {"", "\"\""},
        {"L\xC3\xA4ti", "\"L\xC3\xA4ti\""},  // UTF-8 letters as they are
        {"a\tb\rc", "\"a\\tb\\rc\""},
        {std::string("a\0b", 3), "\"a\\x00b\""},
        {"\x1B[31m", "\"\\x1B[31m\""},
        {"\x7F", "\"\\x7F\""},
        {"\x9B", "\"\\x9B\""},  // a raw C1 byte: not UTF-8
        {"\x80\x9F", "\"\\x80\\x9F\""},
        {"\xC2\x9B"
         "2J",
         "\"\\u009B2J\""},                                           // C1 in UTF-8
        {"\xC2\x80\xC2\x9F\xC2\xA0", "\"\\u0080\\u009F\xC2\xA0\""},  // its ends; a no-break space stays
        {"abc\xE2\x80\xAE"
         "fed",
         "\"abc\\u202Efed\""},                                 // right-to-left override
        {"\xE2\x81\xA6x\xE2\x81\xA9", "\"\\u2066x\\u2069\""},  // isolates
        {"\xEF\xBB\xBF<riigid>", "\"\\uFEFF<riigid>\""},       // byte-order mark
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "\"a\\u2028b\\u2029\""},                                           // line and paragraph separators
        {"\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F", "\"\\u061C\\u200E\\u200F\""},  // bidirectional marks
        {"a\xC2\xAD\xE2\x80\x8B\xE2\x81\xA0\xE2\x81\xA4\xE2\x81\xAA\xEF\xBF\xB9",
         "\"a\\u00AD\\u200B\\u2060\\u2064\\u206A\\uFFF9\""},                 // invisible format characters
        {"\xF3\xA0\x80\x81\xF3\xA0\x81\x81", "\"\\U000E0001\\U000E0041\""},  // tags
        {"\xE2\x80\x8C\xE2\x80\x8D", "\"\xE2\x80\x8C\xE2\x80\x8D\""},        // joiners stay: they spell words
        {"\xC3", "\"\\xC3\""},                                               // cut sequence
        {"\xC0\xAF", "\"\\xC0\\xAF\""},                                      // overlong
        {"\xED\xA0\x80", "\"\\xED\\xA0\\x80\""},                             // surrogate
        {"\xF4\x90\x80\x80", "\"\\xF4\\x90\\x80\\x80\""},                    // beyond U+10FFFF
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quoteText(c.text), c.shown) << c.text;
}

TEST(Escaped, ShowsANameAsItIsButForWhatATerminalWouldNot) {
    struct {
        std::string text;
        std::string shown;
    } const cases[] = {
        {"C:\\data\\L\xC3\xA4ti \"1\".xml", "C:\\data\\L\xC3\xA4ti \"1\".xml"},
        {"a\x1B[31m\nb\xFF\xE2\x80\xAE.xml", "a\\x1B[31m\\x0Ab\\xFF\\u202E.xml"},
        // Windows paths stay as they are: no escape starts so.
        {"C:\\build\\x64\\Release\\tom\\reports\\u20.xml", "C:\\build\\x64\\Release\\tom\\reports\\u20.xml"},
        {"\\\\server\\share\\x1b\\uFEF.xml", "\\\\server\\share\\x1b\\uFEF.xml"},
        // A backslash that would read as an escape is one itself, so no two names look the same.
        {"n\\x1B.xml", "n\\x5Cx1B.xml"},
        {"n\x1B.xml", "n\\x1B.xml"},
        {"n\\\x1B.xml", "n\\\\x1B.xml"},
        {"n\\x5C", "n\\x5Cx5C"},
        {"n\\u202E\\U000E0001", "n\\x5Cu202E\\x5CU000E0001"},
        {"a\tb\rc", "a\\x09b\\x0Dc"},  // outside quotes \t would read as a folder's backslash and t
    };
    for (const auto& c : cases) EXPECT_EQ(escapeText(c.text), c.shown) << c.text;
}

// What the escapes stand for, as the guide lists them: bytes below 0x20, a backslash, 0x7F and bytes
// that are not UTF-8; C1 controls, separators, bidirectional controls and invisible format characters.
bool escapedByte(unsigned long b) { return b < 0x20 || b == 0x5C || b >= 0x7F; }
bool escapedCharacter(unsigned long c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0xAD || c == 0x61C || c == 0x180E || c == 0x200B || c == 0x200E ||
           c == 0x200F || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

// The escapes read back: \xHH a byte, \uHHHH and \UHHHHHHHH a character, where they stand for one that
// is escaped; any other backslash itself.
std::string unescaped(const std::string& shown) {
    std::string out;
    for (std::size_t at = 0; at < shown.size();) {
        const std::size_t digits = shown[at] != '\\' || at + 1 == shown.size() ? 0
                                   : shown[at + 1] == 'x'                      ? 2
                                   : shown[at + 1] == 'u'                      ? 4
                                   : shown[at + 1] == 'U'                      ? 8
                                                                               : 0;
        if (digits == 0 || shown.size() - at < 2 + digits ||
            shown.find_first_not_of("0123456789ABCDEF", at + 2) < at + 2 + digits) {
            out += shown[at++];
            continue;
        }
        const unsigned long value = std::stoul(shown.substr(at + 2, digits), nullptr, 16);
        if (!(digits == 2 ? escapedByte(value) : escapedCharacter(value))) {
            out += shown[at++];
            continue;
        }
        if (digits == 2)
            out += static_cast<char>(value);
        else
            appendUtf8(out, static_cast<std::uint32_t>(value));
        at += 2 + digits;
    }
    return out;
}

TEST(Escaped, ReadsBackAsTheTextItShows) {
    // Texts made of what escapes are made of, and what they stand for.
    const char* const pieces[] = {"\\",
                                  "x",
                                  "u",
                                  "U",
                                  "1",
                                  "B",
                                  "5",
                                  "C",
                                  "2",
                                  "0",
                                  "E",
                                  "F",
                                  "e",
                                  "\x1B",
                                  "\t",
                                  "\xFF",
                                  "\xC2\x85",
                                  "\xE2\x80\xAE",
                                  "\xF3\xA0\x80\x81",
                                  "a"};
    std::mt19937 random(38);
    for (int i = 0; i < 100000; ++i) {
        std::string text;
        for (int n = static_cast<int>(random() % 12); n > 0; --n) text += pieces[random() % std::size(pieces)];
        ASSERT_EQ(unescaped(escapeText(text)), text) << escapeText(text);
    }
}

TEST(Quoted, CutsAtACharacterBoundary) {
    EXPECT_EQ(quoteText("abcdef", 3), "\"abc\"...");
    EXPECT_EQ(quoteText("abc", 3), "\"abc\"");
    EXPECT_EQ(quoteText("abc", 3, true), "\"abc\"...");
    // The sequence that starts before the bound is shown whole.
    EXPECT_EQ(quoteText("ab\xC3\xA4"
                        "cd",
                        3),
              "\"ab\xC3\xA4\"...");
    EXPECT_EQ(quoteText(std::string(100, 'x')).size(), 60 + 2 + 3);
}

}  // namespace
