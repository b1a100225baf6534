// exactQuotient: the example that rounding twice gets wrong, midpoints,
// special values, and random pairs against an exact check.

#include "quotient.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "exact_check.h"
#include "reader.h"

namespace {

using exact_check::bitsOf;
using exact_check::isCorrectlyRounded;

// --- Tests.

TEST(ExactQuotient, TheLargeAreaExample) {
    const float rahvaarv = populationValue("5315058,7");
    const std::int32_t pindala = 816128739;
    EXPECT_EQ(exactQuotient(rahvaarv, pindala), 6.5125250816345215f);
    // Rounding twice, through double, lands one place lower.
    EXPECT_EQ(static_cast<float>(static_cast<double>(rahvaarv) / pindala), 6.512524604797363f);
}

// Pairs whose quotient lies just off a float midpoint, by less than half a
// double's last place: the double quotient is the midpoint itself, and the
// second rounding then goes to even whatever side the exact value is on.
TEST(ExactQuotient, JustOffMidpointsWhereRoundingTwiceFails) {
    int doubleRoundingWrong = 0;
    int cases = 0;
    for (std::uint32_t c = (1u << 24) + 1; c < (1u << 25); c += 2 * 331) {
        const std::uint32_t inverse = exact_check::inverseModulo2To32(c);
        for (const int side : {+1, -1}) {
            // d * c == -side mod 2^32, so c * d + side = m * 2^32 and
            // m / d = c / 2^32 + side / (2^32 d): the midpoint c / 2^32, off by a hair.
            const std::uint32_t d = side > 0 ? 0 - inverse : inverse;
            if (d >= (1u << 31)) continue;
            const std::uint64_t m = (std::uint64_t{c} * d + side) >> 32;
            const float x = static_cast<float>(m);
            ASSERT_EQ(static_cast<std::uint64_t>(x), m);
            const float expected = std::ldexp(static_cast<float>(c + side), -32);
            const float got = exactQuotient(x, d);
            ASSERT_EQ(bitsOf(got), bitsOf(expected)) << m << " / " << d;
            ASSERT_TRUE(isCorrectlyRounded(x, d, got));
            ASSERT_EQ(bitsOf(exactQuotient(-x, -static_cast<std::int64_t>(d))), bitsOf(expected));
            if (static_cast<float>(static_cast<double>(x) / d) != expected) ++doubleRoundingWrong;
            ++cases;
        }
    }
    EXPECT_GT(doubleRoundingWrong, cases / 4);  // about half of them
}

TEST(ExactQuotient, SpecialValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct {
        float x;
        std::int64_t d;
        float expected;
    } const cases[] = {
        {5.0f, 0, inf},
        {-5.0f, 0, -inf},
        {inf, 3, inf},
        {inf, -3, -inf},
        {-inf, -3, inf},
        {0.0f, 7, 0.0f},
        {0.0f, -7, -0.0f},
        {-0.0f, 7, -0.0f},
        {-0.0f, -7, 0.0f},
        {4000.0f, 40, 100.0f},
        {2000.0f, 50, 40.0f},
        {100.0f, 5000000, 0.00002f},
        {1.0f, 3, 1.0f / 3.0f},
        {-1.0f, 3, -1.0f / 3.0f},
        {std::numeric_limits<float>::max(), 1, std::numeric_limits<float>::max()},
        {std::numeric_limits<float>::max(), -1, -std::numeric_limits<float>::max()},
        {tiny, 1, tiny},
        {tiny, 2, 0.0f},          // exactly half the smallest: to even, 0
        {3 * tiny, 2, 2 * tiny},  // 1.5: to even, 2
        {5 * tiny, 2, 2 * tiny},  // 2.5: to even, 2
        {tiny, 3, 0.0f},
        {tiny, std::numeric_limits<std::int64_t>::min(), -0.0f},
        {1.0f, std::numeric_limits<std::int64_t>::min(), -std::ldexp(1.0f, -63)},
        {3.0f, std::numeric_limits<std::int32_t>::min(), -std::ldexp(3.0f, -31)},
        {1.0f, std::int64_t{1} << 40, std::ldexp(1.0f, -40)},
        // Exactly halfway, which a divisor past 2^24 gives only below the
        // smallest normal: to even.
        {std::ldexp(1.0f, -124), std::int64_t{1} << 26, 0.0f},
        {std::ldexp(5.0f, -125), std::int64_t{1} << 25, 2 * tiny},
        {std::ldexp(7.0f, -125), std::int64_t{1} << 25, 4 * tiny},
        {std::ldexp(15.0f, -125), std::int64_t{3} << 25, 2 * tiny},
        {std::ldexp(5.0f, -110), std::int64_t{1} << 40, 2 * tiny},
    };
    for (const auto& c : cases) EXPECT_EQ(bitsOf(exactQuotient(c.x, c.d)), bitsOf(c.expected)) << c.x << " / " << c.d;
    EXPECT_TRUE(std::isnan(exactQuotient(0.0f, 0)));
    EXPECT_TRUE(std::isnan(exactQuotient(-0.0f, 0)));
    EXPECT_TRUE(std::isnan(exactQuotient(nan, 5)));
    EXPECT_TRUE(std::isnan(exactQuotient(nan, 0)));
    EXPECT_EQ(exactQuotient(inf, 0), inf);
}

// Divisors up to 2^24 take the hardware's float division: checked against
// the integer check like the others, the edges of that range included.
TEST(ExactQuotient, RoundsCorrectlyForSmallDivisors) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000000; ++i) {
        const float x = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (!std::isfinite(x)) continue;
        std::int64_t d = static_cast<std::int64_t>(random() % ((1 << 25) + 5)) - (1 << 24) - 2;
        if (d == 0) d = 1;
        ASSERT_TRUE(isCorrectlyRounded(x, d, exactQuotient(x, d))) << x << " / " << d;
    }
}

TEST(ExactQuotient, RoundsCorrectlyForLargeDivisors) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 2000000; ++i) {
        float x;
        if (i % 2 == 0) {
            x = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
            if (!std::isfinite(x)) continue;
        } else {  // populations as the reader forms them
            x = populationValue(std::to_string(static_cast<std::int32_t>(random())) + "," +
                                std::to_string(random() % 10));
        }
        std::int64_t d;
        switch (i % 3) {
            case 0: d = static_cast<std::int32_t>(random()); break;
            case 1: d = static_cast<std::int64_t>(random()); break;
            default: d = static_cast<std::int64_t>(random() >> (random() % 64)); break;
        }
        if (d == 0) continue;
        const float q = exactQuotient(x, d);
        ASSERT_TRUE(isCorrectlyRounded(x, d, q)) << x << " / " << d << " gave " << q;
    }
}

TEST(ExactQuotient, CheckerRejectsTheNeighbours) {
    // The checker itself must tell a wrong last place.
    const float x = populationValue("5315058,7");
    const float right = exactQuotient(x, 816128739);
    EXPECT_TRUE(isCorrectlyRounded(x, 816128739, right));
    EXPECT_FALSE(isCorrectlyRounded(x, 816128739, std::nextafter(right, 0.0f)));
    EXPECT_FALSE(isCorrectlyRounded(x, 816128739, std::nextafter(right, 10.0f)));
    EXPECT_FALSE(isCorrectlyRounded(x, -816128739, right));
}

}  // namespace
