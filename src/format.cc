// The report's number format: six digits from exact integer arithmetic in
// the usual range, the standard library's to_chars outside it. Every float
// is compared with the C library in FormatNumberExhaustive.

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

// The decimal exponent of a float from its binary one, without a search. A
// binade, the floats of one biased exponent, spans a factor of two and so
// holds at most one power of ten: the decimal exponent is that of the
// binade's least value, or one more from the least float at or above that
// power. `fast`: every value of the binade has a decimal exponent from
// kLeast to kMost, the range that sixDigits computes in integers.
struct Binade {
    bool fast = false;
    int exponent = 0;                             // of the binade's least value
    std::uint32_t nextPower = ~std::uint32_t{0};  // the bits of the least float >= 10^(exponent + 1)
};

constexpr int kLeast = -7;
constexpr int kMost = 12;

constexpr int digitCount(std::uint64_t n) {
    int count = 0;
    for (; n > 0; n /= 10) ++count;
    return count;
}

constexpr std::uint64_t power10(int k) {
    std::uint64_t power = 1;
    for (int i = 0; i < k; ++i) power *= 10;
    return power;
}

constexpr Binade binadeOf(int biased) {
    Binade b;
    const int e = biased - 150;  // its floats are m * 2^e, 2^23 <= m < 2^24,
    const int p = e + 23;        // from 2^p up to 2^(p + 1)
    if (p < -30 || p > 40) return b;
    // floor(log10(2^p)): 2^p has one digit more; 2^p = 1 / 2^-p, for p < 0,
    // lies as many places below 1 as 2^-p has digits.
    b.exponent = p >= 0 ? digitCount(std::uint64_t{1} << p) - 1 : -digitCount(std::uint64_t{1} << -p);
    // The least m with m * 2^e >= 10^next; in the binade when below 2^24.
    const int next = b.exponent + 1;
    std::uint64_t m = 0;
    if (next < 0)
        m = ((std::uint64_t{1} << -e) + power10(-next) - 1) / power10(-next);
    else if (e >= 0)
        m = (power10(next) + (std::uint64_t{1} << e) - 1) >> e;
    else if (p + 1 > 0 && power10(next) < (std::uint64_t{1} << (p + 1)))
        m = power10(next) << -e;
    const bool holdsPower = m >= (std::uint64_t{1} << 23) && m < (std::uint64_t{1} << 24);
    if (holdsPower) b.nextPower = static_cast<std::uint32_t>(biased) << 23 | static_cast<std::uint32_t>(m & 0x7FFFFF);
    b.fast = b.exponent >= kLeast && (holdsPower ? next : b.exponent) <= kMost;
    return b;
}

struct Binades {
    Binade of[256];  // by biased exponent; 0 and 255 (subnormals, inf, nan) are not fast
};

constexpr Binades makeBinades() {
    Binades all;
    for (int biased = 1; biased < 255; ++biased) all.of[biased] = binadeOf(biased);
    return all;
}

constexpr Binades kBinades = makeBinades();

// The six significant digits of a value, given by the bits of its
// magnitude, rounded to nearest, ties to even, and the decimal exponent of
// the first, computed exactly in 64-bit integers from 1e-7 up to 10^13;
// false outside that range. Without a branch on the digits: the
// exponent from the binade, the rounding from one comparison. (The search
// for the exponent and the rounding's branches mispredicted 1.5 times a
// number: 92 cycles a number before, 53 now, measured over ten million
// numbers from 1e-3 to 1e6.)
bool sixDigits(std::uint32_t bits, std::uint32_t& digits, int& exponent) {
    const Binade& b = kBinades.of[bits >> 23];
    if (!b.fast) return false;
    exponent = b.exponent + (bits >= b.nextPower ? 1 : 0);
    const std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
    const int e = static_cast<int>(bits >> 23) - 150;  // |value| = m * 2^e
    // |value| * 10^q lies in [10^5, 10^6): its integer part is the six
    // digits, the rest decides the rounding (up above one half, and at one
    // half when the digits are odd).
    const int q = 5 - exponent;
    std::uint64_t integer;
    if (q >= 0) {
        // m * 10^q * 2^e, with e < 0 here (a value below 10^6 < 2^23): the
        // power of two is a shift.
        const std::uint64_t scaled = m * kPow10[q];  // below 2^24 * 10^12 < 2^64
        const int k = -e;
        integer = scaled >> k;
        const std::uint64_t rest = scaled & ((std::uint64_t{1} << k) - 1);
        integer += rest + (integer & 1) > std::uint64_t{1} << (k - 1) ? 1 : 0;
    } else {
        // m * 2^e / 10^-q, with e > -5 here (a value of 10^6 or more): the
        // power of two goes to the dividend or to the divisor.
        const std::uint64_t scaled = e >= 0 ? m << e : m;
        const std::uint64_t divisor = e >= 0 ? kPow10[-q] : kPow10[-q] << -e;
        integer = scaled / divisor;
        const std::uint64_t rest = scaled % divisor;
        integer += rest * 2 + (integer & 1) > divisor ? 1 : 0;
    }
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
    // The characters from the i-th on, first in memory: the word is only
    // ever stored, never stored and read back in other pieces.
    const auto from = [word](std::size_t i) {
        if constexpr (std::endian::native == std::endian::little)
            return word >> (8 * i);
        else
            return word << (8 * i);
    };
    // Trailing zeros are dropped. Those of the six digits are zero bytes once
    // the digits' '0's are taken out, at the word's top (little-endian) or
    // just above its two empty bytes (big-endian); the first digit is none.
    std::size_t significant;
    if constexpr (std::endian::native == std::endian::little)
        significant = 6 - static_cast<std::size_t>(std::countl_zero((word ^ 0x303030303030u) << 16)) / 8;
    else
        significant = 6 - static_cast<std::size_t>(std::countr_zero(word ^ 0x3030303030300000u) - 16) / 8;

    out[0] = '-';
    std::size_t n = negative ? 1 : 0;
    if (exponent >= 0 && exponent < 6) {
        // The digits, a point after the integer part's and the rest after
        // it, in fixed-size pieces: cut by the length, with no point when
        // nothing follows it.
        const auto point = static_cast<std::size_t>(exponent + 1);
        std::memcpy(out + n, &word, 8);
        out[n + point] = '.';
        const std::uint64_t fraction = from(point);
        std::memcpy(out + n + point + 1, &fraction, 8);
        return n + (significant > point ? significant + 1 : point);
    }
    if (exponent < 0 && exponent >= -4) {  // 0.000ddd: up to three zeros after the point
        std::memcpy(out + n, "0.000", 5);
        n += static_cast<std::size_t>(1 - exponent);
        std::memcpy(out + n, &word, 8);
        return n + significant;
    }
    const std::uint64_t rest = from(1);
    std::memcpy(out + n, &word, 1);
    ++n;
    if (significant > 1) {
        out[n++] = '.';
        std::memcpy(out + n, &rest, 8);
        n += significant - 1;
    }
    return n + writeExponent(out + n, exponent, width);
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
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const bool negative = (bits >> 31) != 0;
    std::uint32_t six;
    int exponent;
    if (sixDigits(bits & 0x7FFFFFFF, six, exponent)) return writeGeneral(out, negative, six, exponent, digits);
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return 3;
    }
    if (std::isinf(value)) {
        std::memcpy(out, negative ? "-inf" : "inf", negative ? 4 : 3);
        return negative ? 4 : 3;
    }
    if (value == 0) {
        std::memcpy(out, negative ? "-0" : "0", negative ? 2 : 1);
        return negative ? 2 : 1;
    }
    return writeGeneralSlowly(out, value, digits);
}
