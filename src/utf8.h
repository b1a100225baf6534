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

// The sequence at text[at], at < text.size().
Utf8 readUtf8(std::string_view text, std::size_t at);

// Appends the code point (at most U+10FFFF) in UTF-8.
void appendUtf8(std::string& out, std::uint32_t point);
