// An independent check that a float is x / d rounded once to nearest, ties
// to even: the quotient is compared with the midpoints to both neighbours of
// the result, in exact integer arithmetic.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace exact_check {

inline std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

// The inverse of an odd number modulo 2^32 (Newton's iteration), with which
// tests build quotients that lie next to a rounding midpoint.
inline std::uint32_t inverseModulo2To32(std::uint32_t odd) {
    std::uint32_t inverse = odd;
    for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
    return inverse;
}

// A 128-bit unsigned value, enough for a 26-bit midpoint times a 64-bit divisor.
struct U128 {
    std::uint64_t hi = 0, lo = 0;
};

inline U128 multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xFFFFFFFF, a1 = a >> 32, b0 = b & 0xFFFFFFFF, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFF)};
}

inline int bitLength(U128 v) { return v.hi != 0 ? 64 + std::bit_width(v.hi) : std::bit_width(v.lo); }

inline U128 shiftLeft(U128 v, int n) {
    if (n == 0) return v;
    if (n >= 64) return {v.lo << (n - 64), 0};
    return {(v.hi << n) | (v.lo >> (64 - n)), v.lo << n};
}

// Sign of a * 2^ea - b * 2^eb.
inline int compare(U128 a, int ea, U128 b, int eb) {
    const bool a0 = a.hi == 0 && a.lo == 0, b0 = b.hi == 0 && b.lo == 0;
    if (a0 || b0) return a0 == b0 ? 0 : (a0 ? -1 : 1);
    const int la = bitLength(a) + ea, lb = bitLength(b) + eb;
    if (la != lb) return la < lb ? -1 : 1;
    // Same magnitude: align the exponents; neither value then exceeds 128 bits.
    if (ea > eb) a = shiftLeft(a, ea - eb);
    if (eb > ea) b = shiftLeft(b, eb - ea);
    if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
    if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
    return 0;
}

// |f| as m * 2^e.
inline void decompose(float f, std::uint64_t& m, int& e) {
    const std::uint32_t b = bitsOf(f) & 0x7FFFFFFF;
    const std::uint32_t biased = b >> 23;
    m = b & 0x7FFFFF;
    e = -149;
    if (biased != 0) {
        m |= 0x800000;
        e = static_cast<int>(biased) - 150;
    }
}

// Sign of |x| / |d| - (|f| + |g|) / 2, the midpoint between two floats.
inline int compareWithMidpoint(float x, std::uint64_t d, float f, float g) {
    std::uint64_t mx, mf, mg;
    int ex, ef, eg;
    decompose(x, mx, ex);
    decompose(f, mf, ef);
    decompose(g, mg, eg);
    const int e = std::min(ef, eg);
    const std::uint64_t mid = (mf << (ef - e)) + (mg << (eg - e));  // (f + g) * 2^-e
    // |x| / d vs mid * 2^(e-1)  <=>  |x| vs mid * d * 2^(e-1)
    return compare({0, mx}, ex, multiply(mid, d), e - 1);
}

// True when f is x / d rounded once to nearest, ties to even.
inline bool isCorrectlyRounded(float x, std::int64_t d, float f) {
    if (!std::isfinite(x) || d == 0 || !std::isfinite(f)) return false;
    const bool negative = std::signbit(x) != (d < 0);
    if (std::signbit(f) != negative) return false;
    const std::uint64_t ud = d < 0 ? 0 - static_cast<std::uint64_t>(d) : static_cast<std::uint64_t>(d);
    const float a = std::fabs(f);
    const bool even = (bitsOf(a) & 1) == 0;
    const float up = std::nextafter(a, std::numeric_limits<float>::infinity());
    const int above = compareWithMidpoint(x, ud, a, up);
    if (above > 0 || (above == 0 && !even)) return false;
    if (a == 0) return true;
    const float down = std::nextafter(a, 0.0f);
    const int below = compareWithMidpoint(x, ud, a, down);
    return below > 0 || (below == 0 && even);
}

}  // namespace exact_check
