// The report's number format: six digits from exact integer arithmetic in
// the usual range, the standard library's to_chars outside it.

#include "format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint64_t kPow10[] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000, 100000000000, 1000000000000,
};

// The six significant digits of |value| rounded to nearest, ties to even,
// and the decimal exponent of the first, computed exactly in 64-bit integers
// from about 1e-7 up to 2^40. False outside that range.
bool sixDigits(float value, std::uint32_t& digits, int& exponent) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value) & 0x7FFFFFFF;
    const int biased = static_cast<int>(bits >> 23);
    if (biased == 0) return false;  // subnormal: far below 1e-6
    const std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
    const int e = biased - 150;  // |value| = m * 2^e
    if (e > 16 || e < -60) return false;

    // Scale by 10^q so that the integer part has six digits: q = 5 - exponent.
    // A first guess from the binary exponent, floor((e + 23) * log10(2)) with
    // 78913 / 2^18 for log10(2) (>> of a negative number rounds down), then
    // exact corrections.
    int q = 5 - (((e + 23) * 78913) >> 18);
    std::uint64_t integer = 0;
    bool above = false, half = false;  // the rest: above one half, exactly one half
    for (int tries = 0; tries < 3; ++tries) {
        if (q > 12 || q < -12) return false;
        if (q >= 0) {
            // m * 10^q * 2^e: the power of two is a shift.
            const std::uint64_t scaled = m * kPow10[q];  // below 2^24 * 10^12 < 2^64
            if (e >= 0) {
                if (scaled >> (63 - e) != 0) return false;
                integer = scaled << e;
                above = half = false;
            } else {
                const int k = -e;
                integer = scaled >> k;
                const std::uint64_t rest = scaled & ((std::uint64_t{1} << k) - 1);
                const std::uint64_t mid = std::uint64_t{1} << (k - 1);
                above = rest > mid;
                half = rest == mid;
            }
        } else {
            // m * 2^e / 10^-q, with m * 2^e at least 10^6, so e > -5: the
            // power of two goes to the dividend or to the divisor.
            if (e < -20) return false;  // cannot happen; keeps the divisor below 2^63
            const std::uint64_t scaled = e >= 0 ? m << e : m;
            const std::uint64_t divisor = e >= 0 ? kPow10[-q] : kPow10[-q] << -e;
            integer = scaled / divisor;
            const std::uint64_t rest = scaled % divisor;
            above = rest * 2 > divisor;
            half = rest * 2 == divisor;
        }
        if (integer < 100000)
            ++q;
        else if (integer >= 1000000)
            --q;
        else
            break;
    }
    if (integer < 100000 || integer >= 1000000) return false;

    if (above || (half && (integer & 1) != 0)) ++integer;
    exponent = 5 - q;
    if (integer == 1000000) {
        integer = 100000;
        ++exponent;
    }
    digits = static_cast<std::uint32_t>(integer);
    return true;
}

// "e", the sign and at least `width` digits (2 or 3) of a float's decimal
// exponent, which lies between -45 and 38.
std::size_t writeExponent(char* out, int exponent, int width) {
    std::size_t n = 0;
    out[n++] = 'e';
    out[n++] = exponent < 0 ? '-' : '+';
    const unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    if (width >= 3 || magnitude >= 100) out[n++] = static_cast<char>('0' + magnitude / 100);
    out[n++] = static_cast<char>('0' + magnitude / 10 % 10);
    out[n++] = static_cast<char>('0' + magnitude % 10);
    return n;
}

// "%.6g" from the six digits and the exponent of the first. The digits are
// copied in fixed-size blocks, which may write past the text's end (out has
// room for kNumberTextSize characters); only the returned length counts.
std::size_t writeGeneral(char* out, bool negative, std::uint32_t digits, int exponent, int width) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // The six digit characters, put together in a register and stored at
    // once: reading them back then never waits on several small stores.
    std::uint16_t pair[3];
    std::memcpy(&pair[0], kPairs + 2 * (digits / 10000), 2);
    std::memcpy(&pair[1], kPairs + 2 * (digits / 100 % 100), 2);
    std::memcpy(&pair[2], kPairs + 2 * (digits % 100), 2);
    std::uint64_t word;
    if constexpr (std::endian::native == std::endian::little)
        word = pair[0] | std::uint64_t{pair[1]} << 16 | std::uint64_t{pair[2]} << 32;
    else
        word = std::uint64_t{pair[0]} << 48 | std::uint64_t{pair[1]} << 32 | std::uint64_t{pair[2]} << 16;
    char d[16] = {};  // room for the fixed-size copies below, which read past the sixth
    std::memcpy(d, &word, 8);
    int significant = 6;
    while (significant > 1 && d[significant - 1] == '0') --significant;

    std::size_t n = 0;
    if (negative) out[n++] = '-';
    if (exponent < -4 || exponent >= 6) {
        out[n++] = d[0];
        if (significant > 1) {
            out[n++] = '.';
            std::memcpy(out + n, d + 1, 5);
            n += static_cast<std::size_t>(significant - 1);
        }
        return n + writeExponent(out + n, exponent, width);
    }
    if (exponent < 0) {  // 0.000ddd: up to three zeros after the point
        std::memcpy(out + n, "0.000", 5);
        n += static_cast<std::size_t>(1 - exponent);
        std::memcpy(out + n, d, 6);
        return n + static_cast<std::size_t>(significant);
    }
    std::memcpy(out + n, d, 6);  // the integer part, digits 0..exponent
    n += static_cast<std::size_t>(exponent + 1);
    if (significant > exponent + 1) {
        out[n++] = '.';
        std::memcpy(out + n, d + exponent + 1, 5);
        n += static_cast<std::size_t>(significant - exponent - 1);
    }
    return n;
}

// The same through the standard library, for the values outside the fast
// range: to_chars rounds the exact binary value correctly (ties to even) and
// never consults the locale.
std::size_t writeGeneralSlowly(char* out, float value, int width) {
    const std::to_chars_result done =
        std::to_chars(out, out + kNumberTextSize, static_cast<double>(value), std::chars_format::general, 6);
    const auto length = static_cast<std::size_t>(done.ptr - out);
    char* e = static_cast<char*>(std::memchr(out, 'e', length));
    if (e == nullptr) return length;
    // Rewrite the exponent ("e", sign, digits) at the report's width.
    *done.ptr = '\0';  // to_chars leaves room: its longest text here is 12 characters
    const int exponent = std::atoi(e + 1);
    return static_cast<std::size_t>(e - out) + writeExponent(e, exponent, width);
}

}  // namespace

int exponentDigits(const char* setting) {
    if (setting != nullptr && (setting[0] == '0' || setting[0] == '1' || setting[0] == '2')) return 2;
    return 3;
}

std::size_t formatNumber(float value, int digits, char* out) {
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return 3;
    }
    const bool negative = std::signbit(value);
    if (std::isinf(value)) {
        std::memcpy(out, negative ? "-inf" : "inf", negative ? 4 : 3);
        return negative ? 4 : 3;
    }
    if (value == 0) {
        std::memcpy(out, negative ? "-0" : "0", negative ? 2 : 1);
        return negative ? 2 : 1;
    }
    std::uint32_t six;
    int exponent;
    if (sixDigits(value, six, exponent)) return writeGeneral(out, negative, six, exponent, digits);
    return writeGeneralSlowly(out, value, digits);
}
