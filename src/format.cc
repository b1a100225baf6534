// The report's number format: six digits from exact integer arithmetic for
// every float. Every float is compared with the C library in
// FormatNumberExhaustive.

#include "format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint64_t kPow10[] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000, 100000000000, 1000000000000,
};

// The decimal exponent of a float from its binary one, without a search.
// The floats m * 2^e of one binary exponent e, 2^23 <= m < 2^24 (subnormals
// shifted to such an m), span a factor of two and so hold at most one power
// of ten: the decimal exponent is that of the least, 2^(e + 23), or one more
// from the least m at or above that power, `threshold` (2^24 when the power
// lies beyond).
struct Binade {
    int exponent = 0;
    std::uint32_t threshold = std::uint32_t{1} << 24;
};

constexpr int kLeastE = -149 - 23;  // a subnormal's m shifted up by as much as 23
constexpr int kMostE = 254 - 150;

struct Binades {
    Binade of[kMostE - kLeastE + 1];  // by e - kLeastE
};

// The powers of ten a float reaches, each as the double nearest it.
constexpr double kPowersOf10[] = {1e-45, 1e-44, 1e-43, 1e-42, 1e-41, 1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35, 1e-34,
                                  1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22,
                                  1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10,
                                  1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,
                                  1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,
                                  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,
                                  1e27,  1e28,  1e29,  1e30,  1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38};
constexpr int kLeastPower = -45;

constexpr Binades makeBinades() {
    Binades all;
    // floor(log10(2^p)) for p = e + 23, with 78913 / 2^18 for log10(2):
    // exact here, where no p * log10(2) lies within 10^-3 of a whole number.
    for (int e = kLeastE; e <= kMostE; ++e) all.of[e - kLeastE].exponent = ((e + 23) * 78913) >> 18;
    int power = kLeastPower;
    for (const double nearest : kPowersOf10) {
        // The least float at or above the power, as m * 2^e. (No float lies
        // between a power of ten and the double nearest it.)
        std::uint32_t bits = std::bit_cast<std::uint32_t>(static_cast<float>(nearest));
        if (static_cast<double>(std::bit_cast<float>(bits)) < nearest) ++bits;
        std::uint32_t m = bits & 0x7FFFFF;
        int e = static_cast<int>(bits >> 23) - 150;
        if ((bits >> 23) != 0) {
            m |= 0x800000;
        } else {
            const int shift = std::countl_zero(m) - 8;
            m <<= shift;
            e = -149 - shift;
        }
        Binade& b = all.of[e - kLeastE];
        if (b.exponent + 1 == power) b.threshold = m;  // else the binade starts above the power
        ++power;
    }
    return all;
}

constexpr Binades kBinades = makeBinades();

// An unsigned number of 128 bits, for the table below, built at compile
// time.
struct Big {
    std::uint32_t limb[4] = {1, 0, 0, 0};  // least significant first
};

constexpr void multiply(Big& x, std::uint32_t by) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : x.limb) {
        carry += std::uint64_t{limb} * by;
        limb = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
}

// 5^q for the smallest values, whose digits are m * 5^q / 2^s: two words,
// high and low.
constexpr int kMostFive = 50;

struct Fives {
    std::uint64_t high[kMostFive + 1] = {};
    std::uint64_t low[kMostFive + 1] = {};
};

constexpr Fives makeFives() {
    Fives all;
    Big x;
    for (int q = 0; q <= kMostFive; ++q) {
        all.low[q] = std::uint64_t{x.limb[1]} << 32 | x.limb[0];
        all.high[q] = std::uint64_t{x.limb[3]} << 32 | x.limb[2];
        multiply(x, 5);
    }
    return all;
}

constexpr Fives kFives = makeFives();

// a * m for m below 2^32, as a high and a low word.
void multiplyWide(std::uint64_t a, std::uint64_t m, std::uint64_t& high, std::uint64_t& low) {
    const std::uint64_t lowPart = (a & 0xFFFFFFFF) * m;
    const std::uint64_t highPart = (a >> 32) * m;
    low = lowPart + (highPart << 32);
    high = (highPart >> 32) + (low < lowPart ? 1 : 0);
}

// Bits [at, at + 64) of the number in words w[0..2] (least significant
// first), for at below 192.
std::uint64_t bitsAt(const std::uint64_t (&w)[3], int at) {
    const int word = at / 64, offset = at % 64;
    const std::uint64_t next = word + 1 < 3 && offset > 0 ? w[word + 1] << (64 - offset) : 0;
    return w[word] >> offset | next;
}

// Whether any of bits [0, count) of the number is set.
bool anyBelow(const std::uint64_t (&w)[3], int count) {
    for (int word = 0; word < count / 64; ++word)
        if (w[word] != 0) return true;
    return count % 64 != 0 && (w[count / 64] & ((std::uint64_t{1} << (count % 64)) - 1)) != 0;
}

// The six significant digits of a finite nonzero value, given by the bits of
// its magnitude, rounded to nearest, ties to even, and the decimal exponent
// of the first, computed exactly in integers; the exponent from the binade,
// the rounding from one comparison, without a branch on the digits. (The
// search for the exponent and the rounding's branches mispredicted 1.5 times
// a number: 92 cycles a number before, 53 now, measured over ten million
// numbers from 1e-3 to 1e6; std::to_chars took about 130 ns a number.)
void sixDigits(std::uint32_t bits, std::uint32_t& digits, int& exponent) {
    std::uint64_t m = bits & 0x7FFFFF;
    int e;
    if ((bits >> 23) != 0) {
        m |= 0x800000;
        e = static_cast<int>(bits >> 23) - 150;
    } else {  // subnormal: m * 2^-149, shifted to an m of 24 bits
        const int shift = std::countl_zero(m) - 40;
        m <<= shift;
        e = -149 - shift;
    }
    const Binade& b = kBinades.of[e - kLeastE];
    exponent = b.exponent + (m >= b.threshold ? 1 : 0);
    // |value| * 10^q lies in [10^5, 10^6): its integer part is the six
    // digits, the rest decides the rounding (up above one half, and at one
    // half when the digits are odd).
    const int q = 5 - exponent;
    std::uint64_t integer;
    if (q > 12) {
        // Below 10^-7: m * 5^q * 2^(q + e), where q + e < 0 (m * 5^q is
        // more than 10^6): three words, shifted down by s.
        std::uint64_t w[3], carry;
        multiplyWide(kFives.low[q], m, carry, w[0]);
        multiplyWide(kFives.high[q], m, w[2], w[1]);
        w[1] += carry;
        w[2] += w[1] < carry ? 1 : 0;
        const int s = -(q + e);
        integer = bitsAt(w, s);
        const bool half = (bitsAt(w, s - 1) & 1) != 0;
        integer += half && (anyBelow(w, s - 1) || (integer & 1) != 0) ? 1 : 0;
    } else if (q >= 0) {
        // m * 10^q * 2^e, with e < 0 here (a value below 10^6 < 2^23): the
        // power of two is a shift.
        const std::uint64_t scaled = m * kPow10[q];  // below 2^24 * 10^12 < 2^64
        const int k = -e;
        integer = scaled >> k;
        const std::uint64_t rest = scaled & ((std::uint64_t{1} << k) - 1);
        integer += rest + (integer & 1) > std::uint64_t{1} << (k - 1) ? 1 : 0;
    } else if (q >= -7) {
        // m * 2^e / 10^-q, with e > -5 here (a value of 10^6 or more): the
        // power of two goes to the dividend or to the divisor.
        const std::uint64_t scaled = e >= 0 ? m << e : m;
        const std::uint64_t divisor = e >= 0 ? kPow10[-q] : kPow10[-q] << -e;
        integer = scaled / divisor;
        const std::uint64_t rest = scaled % divisor;
        integer += rest * 2 + (integer & 1) > divisor ? 1 : 0;
    } else {
        // 10^13 or more: m * 2^(e - t) / 5^t for t = -q, with e - t > 0 (the
        // value, below 2^(e + 24), is at least 10^(t + 5)), two words by two
        // words. The quotient, below 10^6, is guessed in double (off by one
        // at most) and then made exact.
        const int t = -q, shift = e - t;
        const std::uint64_t nHigh = shift >= 64 ? m << (shift - 64) : shift > 0 ? m >> (64 - shift) : 0;
        const std::uint64_t nLow = shift >= 64 ? 0 : m << shift;
        const std::uint64_t dHigh = kFives.high[t], dLow = kFives.low[t];
        const double two64 = 18446744073709551616.0;
        integer = static_cast<std::uint64_t>((static_cast<double>(nHigh) * two64 + static_cast<double>(nLow)) /
                                             (static_cast<double>(dHigh) * two64 + static_cast<double>(dLow)));
        // rest = n - guess * d, two words.
        const auto restOf = [&](std::uint64_t guess, std::uint64_t& rHigh, std::uint64_t& rLow) {
            std::uint64_t pHigh, pLow;
            multiplyWide(dLow, guess, pHigh, pLow);
            pHigh += dHigh * guess;
            rLow = nLow - pLow;
            rHigh = nHigh - pHigh - (nLow < pLow ? 1 : 0);
        };
        std::uint64_t rHigh, rLow;
        restOf(integer, rHigh, rLow);
        if (rHigh >> 63 != 0) restOf(--integer, rHigh, rLow);  // the guess was above: n - guess * d < 0
        if (rHigh > dHigh || (rHigh == dHigh && rLow >= dLow)) restOf(++integer, rHigh, rLow);  // rest >= d
        // Up when 2 * rest + odd > d.
        const std::uint64_t twiceHigh = rHigh << 1 | rLow >> 63, twiceLow = (rLow << 1) | (integer & 1);
        integer += twiceHigh > dHigh || (twiceHigh == dHigh && twiceLow > dLow) ? 1 : 0;
    }
    if (integer == 1000000) {
        integer = 100000;
        ++exponent;
    }
    digits = static_cast<std::uint32_t>(integer);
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

}  // namespace

int exponentDigits(const char* setting) {
    if (setting != nullptr && (setting[0] == '0' || setting[0] == '1' || setting[0] == '2')) return 2;
    return 3;
}

std::size_t formatNumber(float value, int digits, char* out) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const bool negative = (bits >> 31) != 0;
    const std::uint32_t magnitude = bits & 0x7FFFFFFF;
    if (magnitude >= 0x7F800000) {
        if (magnitude > 0x7F800000) {
            std::memcpy(out, "nan", 3);
            return 3;
        }
        std::memcpy(out, negative ? "-inf" : "inf", negative ? 4 : 3);
        return negative ? 4 : 3;
    }
    if (magnitude == 0) {
        std::memcpy(out, negative ? "-0" : "0", negative ? 2 : 1);
        return negative ? 2 : 1;
    }
    std::uint32_t six;
    int exponent;
    sixDigits(magnitude, six, exponent);
    return writeGeneral(out, negative, six, exponent, digits);
}

std::string numberText(float value, int digits) {
    char out[kNumberTextSize];
    return std::string(out, formatNumber(value, digits, out));
}

std::string plainNumber(float value) {
    char out[64];
    if (!std::isfinite(value)) return numberText(value, 3);
    if (std::floor(value) == value) {  // whole: every digit of it (a float is at most 39 of them)
        std::snprintf(out, sizeof out, "%.0f", static_cast<double>(value));
        return out;
    }
    const auto end = std::to_chars(out, out + sizeof out, value, std::chars_format::fixed);
    return std::string(out, end.ptr);
}
