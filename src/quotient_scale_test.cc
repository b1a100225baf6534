// exactQuotient at scale, against an independent exact check in integer
// arithmetic: hundreds of millions of random pairs, quotients constructed to
// lie a hair off a rounding midpoint, and the extremes. Labelled
// "exhaustive" and run on its own.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <random>
#include <string>

#include "exact_check.h"
#include "parallel.h"
#include "quotient.h"
#include "reader.h"

namespace {

using exact_check::bitsOf;
using exact_check::isCorrectlyRounded;

struct Failures {
    std::atomic<std::uint64_t> count{0};
    std::mutex mutex;
    std::string first;
};

void expectRounded(Failures& failures, float x, std::int64_t d) {
    const float q = exactQuotient(x, d);
    if (isCorrectlyRounded(x, d, q)) return;
    if (failures.count++ == 0) {
        std::lock_guard<std::mutex> lock(failures.mutex);
        failures.first = std::to_string(bitsOf(x)) + " / " + std::to_string(d);
    }
}

float randomFinite(std::mt19937_64& random) {
    for (;;) {
        const float x = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (std::isfinite(x)) return x;
    }
}

// count random finite floats, each divided by divisor(random) where that is
// not 0, on every core; each chunk's generator is seeded with its start + seed.
template <class Divisor>
void expectRoundedForRandomFloats(std::uint64_t count, std::uint64_t seed, Divisor divisor) {
    Failures failures;
    onAllCores(count, 1'000'000, [&](std::uint64_t begin, std::uint64_t end) {
        std::mt19937_64 random(begin + seed);
        for (std::uint64_t i = begin; i < end; ++i) {
            const std::int64_t d = divisor(random);
            if (d != 0) expectRounded(failures, randomFinite(random), d);
        }
    });
    EXPECT_EQ(failures.count.load(), 0u) << failures.first;
}

TEST(ExactQuotientAtScale, RandomFloatsByRandom32BitIntegers) {
    expectRoundedForRandomFloats(
        400'000'000, 0, [](std::mt19937_64& random) { return std::int64_t{static_cast<std::int32_t>(random())}; });
}

// Up to 2^24 the hardware's float division gives the quotient.
TEST(ExactQuotientAtScale, RandomFloatsByIntegersExactInAFloat) {
    expectRoundedForRandomFloats(100'000'000, 2, [](std::mt19937_64& random) {
        return static_cast<std::int64_t>(random() % ((1 << 25) + 1)) - (1 << 24);
    });
}

TEST(ExactQuotientAtScale, RandomFloatsByRandom64BitIntegers) {
    expectRoundedForRandomFloats(100'000'000, 1, [](std::mt19937_64& random) {
        // Every magnitude of divisor, not only the largest.
        return static_cast<std::int64_t>(random()) >> (random() % 64);
    });
}

// x / d = c / 2^32 + r / (2^32 d) with c odd and 25 bits wide: a midpoint
// between two floats, off by r / (2d) of the result's last place, which the
// bound on d keeps below 2^-30 of it. Scaled by powers of two to reach every
// exponent, and signed.
TEST(ExactQuotientAtScale, QuotientsNextToMidpoints) {
    Failures failures;
    std::atomic<std::uint64_t> tried{0};
    onAllCores(std::uint64_t{1} << 24, 1 << 14, [&](std::uint64_t begin, std::uint64_t end) {
        std::uint64_t count = 0;
        for (std::uint64_t half = begin; half < end; ++half) {
            const auto c = static_cast<std::uint32_t>((std::uint64_t{1} << 24) + 2 * half + 1);
            const std::uint32_t inverse = exact_check::inverseModulo2To32(c);
            for (const std::int32_t r : {1, -1, 3, -3}) {
                // c * d == -r mod 2^32
                const std::uint32_t d = static_cast<std::uint32_t>(-r) * inverse;
                const auto magnitude = static_cast<std::uint32_t>(r < 0 ? -r : r);
                if (d <= (magnitude << 29) || d >= (1u << 31)) continue;
                const std::int64_t product = static_cast<std::int64_t>(std::uint64_t{c} * d) + r;
                const auto m = static_cast<std::uint64_t>(product) >> 32;
                const float x = static_cast<float>(m);
                if (static_cast<std::uint64_t>(x) != m) continue;
                const int scale = static_cast<int>(half % 200) - 100;
                const float scaled = std::ldexp(x, scale);
                expectRounded(failures, scaled, d);
                expectRounded(failures, -scaled, d);
                expectRounded(failures, scaled, -static_cast<std::int64_t>(d));
                count += 3;
            }
        }
        tried += count;
    });
    EXPECT_GT(tried.load(), 10'000'000u);
    EXPECT_EQ(failures.count.load(), 0u) << failures.first;
}

TEST(ExactQuotientAtScale, Extremes) {
    Failures failures;
    const std::int64_t divisors[] = {1,
                                     -1,
                                     2,
                                     3,
                                     (1 << 24) - 1,
                                     1 << 24,
                                     -(1 << 24),
                                     (1 << 24) + 1,
                                     -(1 << 24) - 1,
                                     std::numeric_limits<std::int32_t>::max(),
                                     std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::min() + 1,
                                     std::int64_t{1} << 31,
                                     (std::int64_t{1} << 32) + 1,
                                     std::numeric_limits<std::int64_t>::max(),
                                     std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::min() + 1};
    const float populations[] = {
        populationValue("2147483647,2147483647"),
        populationValue("-2147483648,-2147483648"),
        populationValue("2147483647,0"),
        populationValue("0,2147483647"),
        populationValue("0,1"),
        populationValue("1,0"),
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min(),
        1.0f,
    };
    std::mt19937_64 random(5);
    for (const std::int64_t d : divisors) {
        for (const float x : populations) expectRounded(failures, x, d);
        for (int i = 0; i < 1'000'000; ++i) expectRounded(failures, randomFinite(random), d);
    }
    EXPECT_EQ(failures.count.load(), 0u) << failures.first;

    // Zero and negative divisors: IEEE's signs, infinities and nan.
    const float inf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 1'000'000; ++i) {
        const float x = randomFinite(random);
        const float q = exactQuotient(x, 0);
        if (x == 0)
            ASSERT_TRUE(std::isnan(q));
        else
            ASSERT_EQ(q, std::signbit(x) ? -inf : inf);
        const auto d = -static_cast<std::int64_t>(random() % 1000 + 1);
        ASSERT_EQ(bitsOf(exactQuotient(x, d)), bitsOf(exactQuotient(-x, -d)));
    }
}

}  // namespace
