// exactQuotient: the hardware's float division where a float holds the
// divisor exactly, long division in integers elsewhere.

#include "quotient.h"

#include <bit>
#include <limits>

namespace {

constexpr std::uint32_t kSignBit = 0x80000000u;

float withSign(float magnitude, bool negative) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
    return std::bit_cast<float>(negative ? bits | kSignBit : bits);
}

}  // namespace

float exactQuotient(float x, std::int64_t d) {
    // A divisor of at most 2^24 is exact as a float, and one IEEE float
    // division is rounded once: the hardware gives the answer, and fast.
    constexpr std::int64_t kExactInFloat = std::int64_t{1} << 24;
    if (d != 0 && d >= -kExactInFloat && d <= kExactInFloat) return x / static_cast<float>(d);

    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    const bool negative = ((bits & kSignBit) != 0) != (d < 0);
    const int biased = static_cast<int>((bits >> 23) & 0xFF);
    std::uint64_t mantissa = bits & 0x7FFFFF;

    if (biased == 0xFF) {
        if (mantissa != 0) return x;  // nan stays nan
        return withSign(std::numeric_limits<float>::infinity(), negative);
    }
    if (d == 0) {
        if (biased == 0 && mantissa == 0) return std::numeric_limits<float>::quiet_NaN();
        return withSign(std::numeric_limits<float>::infinity(), negative);
    }
    if (biased == 0 && mantissa == 0) return withSign(0.0f, negative);

    // |x| = mantissa * 2^exponent with the mantissa's top bit at bit 23.
    int exponent;
    if (biased == 0) {
        exponent = -149;
        while ((mantissa & 0x800000) == 0) {
            mantissa <<= 1;
            --exponent;
        }
    } else {
        mantissa |= 0x800000;
        exponent = biased - 150;
    }

    // |d| as unsigned, which also holds the magnitude of INT64_MIN.
    const std::uint64_t divisor = d < 0 ? 0 - static_cast<std::uint64_t>(d) : static_cast<std::uint64_t>(d);

    // quotient = floor(mantissa * 2^shift / divisor), with at least 25
    // significant bits (24 kept and one to round with); inexact tells whether
    // anything below them is lost.
    std::uint64_t quotient;
    std::uint64_t remainder;
    int shift;
    if ((divisor >> 39) == 0) {
        shift = 40;
        quotient = (mantissa << 40) / divisor;
        remainder = (mantissa << 40) % divisor;
    } else {
        shift = 26 + std::bit_width(divisor) - 24;
        quotient = mantissa / divisor;
        remainder = mantissa % divisor;
        for (int i = 0; i < shift; ++i) {
            remainder <<= 1;  // remainder < divisor <= 2^63: no overflow
            quotient <<= 1;
            if (remainder >= divisor) {
                remainder -= divisor;
                quotient |= 1;
            }
        }
    }
    const bool inexact = remainder != 0;

    // |x / d| = (quotient + fraction) * 2^scale. Keep the bits from the
    // float's last place (ulp) up; subnormals have a fixed last place.
    const int scale = exponent - shift;
    const int width = std::bit_width(quotient);
    int ulp = width - 1 + scale - 23;
    if (ulp < -149) ulp = -149;
    const int drop = ulp - scale;                       // >= width - 24 >= 1
    if (drop > width) return withSign(0.0f, negative);  // below half the smallest subnormal

    const std::uint64_t kept = drop >= 64 ? 0 : quotient >> drop;
    const std::uint64_t lost = drop >= 64 ? quotient : quotient & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    std::uint64_t rounded = kept;
    if (lost > half || (lost == half && (inexact || (kept & 1) != 0))) ++rounded;

    // rounded * 2^ulp; a carry into 2^24 moves into the exponent field.
    const auto result = static_cast<std::uint32_t>((static_cast<std::uint64_t>(ulp + 149) << 23) + rounded);
    return withSign(std::bit_cast<float>(result), negative);
}
