// ASCII letters read in any case, as tags, headings, unit words and encodings' names are.
#pragma once

#include <algorithm>
#include <string_view>

// Space, tab, CR and LF: the blanks between XML's markup, and around a name.
constexpr std::string_view kAsciiBlanks = " \t\r\n";
inline bool isAsciiBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Space and tab: what indents a line, and pads a table's fields and a heading's words.
inline bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

inline char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether two texts are the same but for the case of ASCII letters.
inline bool sameAnyCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}
