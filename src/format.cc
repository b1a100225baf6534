#include "format.h"

#include <charconv>
#include <cmath>
#include <cstring>

int exponentDigits(const char* setting) {
    if (setting != nullptr && (setting[0] == '0' || setting[0] == '1' || setting[0] == '2'))
        return 2;
    return 3;
}

std::size_t formatNumber(float value, int digits, char* out) {
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return 3;
    }
    if (std::isinf(value)) {
        if (value < 0) {
            std::memcpy(out, "-inf", 4);
            return 4;
        }
        std::memcpy(out, "inf", 3);
        return 3;
    }
    // to_chars rounds the exact binary value correctly (ties to even) and
    // never consults the locale, so the digits are the same everywhere.
    const std::to_chars_result done = std::to_chars(
        out, out + kNumberTextSize, static_cast<double>(value), std::chars_format::general, 6);
    auto length = static_cast<std::size_t>(done.ptr - out);

    char* e = static_cast<char*>(std::memchr(out, 'e', length));
    if (e == nullptr) return length;
    // The exponent is "e", its sign, then at least two digits.
    char* first = e + 2;
    const auto have = static_cast<std::size_t>(out + length - first);
    const auto want = static_cast<std::size_t>(digits);
    if (have < want) {
        const std::size_t pad = want - have;
        std::memmove(first + pad, first, have);
        std::memset(first, '0', pad);
        length += pad;
    }
    return length;
}
