// Every one of the 2^32 float bit patterns, formatted at both exponent
// widths, against the C library's correctly rounded "%.6g" of the widened
// value: one text from the C library per float, both widths derived from it.
// Long: labelled "exhaustive" and run on its own.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "format.h"
#include "format_reference.h"
#include "parallel.h"

namespace {

TEST(FormatNumberExhaustive, EveryFloatAgreesWithTheCLibrary) {
    std::atomic<std::uint64_t> mismatches{0};
    std::mutex report;
    std::string first;
    onAllCores(std::uint64_t{1} << 32, std::uint64_t{1} << 20, [&](std::uint64_t begin, std::uint64_t end) {
        char ours[kNumberTextSize], text[32], theirs[32];
        for (std::uint64_t bits = begin; bits < end; ++bits) {
            const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
            const std::size_t length = cLibraryText(value, text);
            for (const int digits : {3, 2}) {
                const std::size_t n = formatNumber(value, digits, ours);
                const std::size_t m = withExponentDigits(text, length, digits, theirs);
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
