// UTF-8 read one character at a time, for text from a file that may hold
// any bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What starts at a place in a text: a well-formed UTF-8 sequence, and the
// code point it encodes; or not, and how many bytes the broken start of a
// sequence takes (its lead and the continuation bytes that fit it: the
// "maximal subpart" the Unicode standard replaces with one U+FFFD), at
// least one.
struct Utf8 {
    std::uint32_t point;
    std::size_t length;
    bool valid;
};

// Where a UTF-8 sequence stands as bytes stream past: the continuation bytes still due, and the range of
// the next. What UTF-8 allows is written here once: readUtf8 reads by it too.
struct Utf8Check {
    int need = 0;
    int low = 0x80;
    int high = 0xBF;
};
// One byte more: false when it breaks the text (then the check starts again at the next byte). Inline:
// a table's every byte beyond ASCII is checked so.
inline bool utf8Step(Utf8Check& u, unsigned char b) {
    if (u.need > 0) {
        const bool fits = b >= u.low && b <= u.high;
        u = {fits ? u.need - 1 : 0};
        return fits;
    }
    if (b < 0x80) return true;
    if (b < 0xC2 || b > 0xF4) return false;
    u.need = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    u.low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
    u.high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
    return true;
}

// The sequence at text[at], at < text.size().
Utf8 readUtf8(std::string_view text, std::size_t at);

// The code point (at most U+10FFFF) in UTF-8, into out, which has room for 4 bytes: how many it takes.
std::size_t encodeUtf8(std::uint32_t point, char* out);
// Appends the code point (at most U+10FFFF) in UTF-8.
void appendUtf8(std::string& out, std::uint32_t point);
