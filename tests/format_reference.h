// The C library's correctly rounded "%.6g" of a float widened to double, as
// the report writes numbers: the exponent with at least `digits` digits, and
// nan without a sign. The reference for formatNumber.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

// Writes the text to out, which has room for 32 characters; returns its
// length.
inline std::size_t cLibraryFormat(float value, int digits, char* out) {
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return 3;
    }
    const int length = std::snprintf(out, 32, "%.6g", static_cast<double>(value));
    char* e = static_cast<char*>(std::memchr(out, 'e', static_cast<std::size_t>(length)));
    if (e == nullptr) return static_cast<std::size_t>(length);
    char* first = e + 2;
    while (*first == '0' && first[1] != '\0') {  // the C library's own width, dropped
        std::memmove(first, first + 1, std::strlen(first));
    }
    std::size_t have = std::strlen(first);
    while (have < static_cast<std::size_t>(digits)) {
        std::memmove(first + 1, first, have + 1);
        *first = '0';
        ++have;
    }
    return static_cast<std::size_t>(first + have - out);
}
