// Tests of escaped and quoted text.
#include "quote.h"

#include <gtest/gtest.h>

#include <string>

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
    EXPECT_EQ(escapeText("C:\\data\\L\xC3\xA4ti \"1\".xml"), "C:\\data\\L\xC3\xA4ti \"1\".xml");
    EXPECT_EQ(escapeText("a\x1B[31m\nb\xFF\xE2\x80\xAE.xml"), "a\\x1B[31m\\x0Ab\\xFF\\u202E.xml");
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
