// The C library's correctly rounded "%.6g" of a float widened to double, as
// the report writes numbers: the exponent with at least `digits` digits, and
// nan without a sign. The reference for formatNumber.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

// The C library's own text, with its own exponent width, to out (room for 32
// characters); nan without a sign. Returns its length.
inline std::size_t cLibraryText(float value, char* out) {
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return 3;
    }
    return static_cast<std::size_t>(std::snprintf(out, 32, "%.6g", static_cast<double>(value)));
}

// The same text with its exponent, if it has one, written with at least
// `digits` digits: to out, which has room for 32 characters. Returns its
// length. One text from the C library gives both widths.
inline std::size_t withExponentDigits(const char* text, std::size_t length, int digits, char* out) {
    const char* e = static_cast<const char*>(std::memchr(text, 'e', length));
    if (e == nullptr) {
        std::memcpy(out, text, length);
        return length;
    }
    const char* first = e + 2;  // after "e" and the sign
    const char* const end = text + length;
    while (*first == '0' && first + 1 < end) ++first;  // the C library's own width, dropped
    auto n = static_cast<std::size_t>(e + 2 - text);
    std::memcpy(out, text, n);
    for (auto have = static_cast<std::size_t>(end - first); have < static_cast<std::size_t>(digits); ++have)
        out[n++] = '0';
    std::memcpy(out + n, first, static_cast<std::size_t>(end - first));
    return n + static_cast<std::size_t>(end - first);
}

// Writes the text to out, which has room for 32 characters; returns its
// length.
inline std::size_t cLibraryFormat(float value, int digits, char* out) {
    char text[32];
    return withExponentDigits(text, cLibraryText(value, text), digits, out);
}
