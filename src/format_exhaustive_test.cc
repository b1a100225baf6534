// Every one of the 2^32 float bit patterns, formatted, against the C
// library's correctly rounded "%.6g" of the widened value. Long: labelled
// "exhaustive" and run on its own.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "format.h"
#include "parallel.h"

namespace {

// "%.6g" with the exponent written with at least `digits` digits, and nan
// without a sign.
std::size_t reference(float value, int digits, char* out) {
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

TEST(FormatNumberExhaustive, EveryFloatAgreesWithTheCLibrary) {
    std::atomic<std::uint64_t> mismatches{0};
    std::mutex report;
    std::string first;
    onAllCores(std::uint64_t{1} << 32, std::uint64_t{1} << 20, [&](std::uint64_t begin, std::uint64_t end) {
        char ours[kNumberTextSize], theirs[40];
        for (std::uint64_t bits = begin; bits < end; ++bits) {
            const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
            for (const int digits : {3, 2}) {
                const std::size_t n = formatNumber(value, digits, ours);
                const std::size_t m = reference(value, digits, theirs);
                if (n != m || std::memcmp(ours, theirs, n) != 0) {
                    if (mismatches++ == 0) {
                        std::lock_guard<std::mutex> lock(report);
                        first = "bits " + std::to_string(bits) + ": \"" + std::string(ours, n) + "\" vs \"" +
                                std::string(theirs, m) + "\"";
                    }
                }
            }
        }
    });
    EXPECT_EQ(mismatches.load(), 0u) << first;
}

}  // namespace
