// The report's number format: a table of cases, random bit patterns against
// the C library, and the exponent setting.

#include "format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "format_reference.h"

namespace {

// formatNumber reports a length and promises no terminator, so the string is built from pointer
// and length. The call has filled the array by the time the constructor reads it.
std::string format(float value, int digits) {
    char text[kNumberTextSize];
    return std::string(text, formatNumber(value, digits, text));
}

std::string reference(float value, int digits) {
    char text[32];
    return std::string(text, cLibraryFormat(value, digits, text));
}

// One value with its text at both widths. The two texts differ only where the exponent fits in two
// digits, as 2e-005 and 2e-05 do.
struct Case {
    float value;
    const char* three;  // at least three exponent digits
    const char* two;    // at least two
};

TEST(FormatNumber, Table) {
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {100.0f, "100", "100"},
        {40.0f, "40", "40"},
        {62.5f, "62.5", "62.5"},
        {0.0f, "0", "0"},
        {-0.0f, "-0", "-0"},
        {-20.0f, "-20", "-20"},
        {0.00002f, "2e-005", "2e-05"},
        {1234567.0f, "1.23457e+006", "1.23457e+06"},
        {123456.0f, "123456", "123456"},
        {1e6f, "1e+006", "1e+06"},
        {999999.0f, "999999", "999999"},
        {999999.5f, "1e+006", "1e+06"},  // the rounding carries into a new exponent
        {0.0001f, "0.0001", "0.0001"},   // -4 is the last fixed exponent
        {0.00001f, "1e-005", "1e-05"},
        {1234565.0f, "1.23456e+006", "1.23456e+06"},  // an exact tie goes to even
        {1234575.0f, "1.23458e+006", "1.23458e+06"},
        {12345.25f, "12345.2", "12345.2"},
        {12345.75f, "12345.8", "12345.8"},
        {6.5125250816345215f, "6.51253", "6.51253"},
        {1e30f, "1e+030", "1e+30"},
        {std::numeric_limits<float>::max(), "3.40282e+038", "3.40282e+38"},
        {std::numeric_limits<float>::denorm_min(), "1.4013e-045", "1.4013e-45"},
        {-std::numeric_limits<float>::min(), "-1.17549e-038", "-1.17549e-38"},
        {inf, "inf", "inf"},
        {-inf, "-inf", "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan", "nan"},
        {-std::numeric_limits<float>::quiet_NaN(), "nan", "nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format(c.value, 3), c.three) << c.three;
        EXPECT_EQ(format(c.value, 2), c.two) << c.two;
    }
}

TEST(FormatNumber, AgreesWithCLibraryOnRandomBitPatterns) {
    // The seed is fixed, so a failure comes back on the next run. Each draw is 32 bits used as a
    // pattern, so NaNs, infinities and subnormals can turn up beside ordinary numbers.
    std::mt19937 random(12345);
    for (int i = 0; i < 1000000; ++i) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        // Even rounds take width 2 and odd ones width 3, so each value is checked at one width
        // only.
        const int digits = 2 + (i & 1);
        // The first mismatch ends the test. The bits are printed because six digits do not
        // identify a float.
        ASSERT_EQ(format(value, digits), reference(value, digits)) << "bits " << std::bit_cast<std::uint32_t>(value);
    }
}

// The reference's own derivation: the C library's text, at either width.
TEST(FormatReference, BothWidthsFromOneText) {
    // The texts go both ways: 1e+006 has to lose a zero at width 2, while 1e+100 keeps its three
    // digits there because none is padding. Texts without an exponent pass through unchanged.
    const struct {
        const char* text;
        const char* three;
        const char* two;
    } cases[] = {
        {"1e+06", "1e+006", "1e+06"},
        {"1.4013e-45", "1.4013e-045", "1.4013e-45"},
        {"3.40282e+38", "3.40282e+038", "3.40282e+38"},
        {"2e-05", "2e-005", "2e-05"},
        {"1e+100", "1e+100", "1e+100"},
        {"1e+006", "1e+006", "1e+06"},
        {"-1.17549e-38", "-1.17549e-038", "-1.17549e-38"},
        {"123456", "123456", "123456"},
        {"nan", "nan", "nan"},
        {"-inf", "-inf", "-inf"},
    };
    for (const auto& c : cases) {
        char out[32];
        EXPECT_EQ(std::string(out, withExponentDigits(c.text, std::strlen(c.text), 3, out)), c.three) << c.text;
        EXPECT_EQ(std::string(out, withExponentDigits(c.text, std::strlen(c.text), 2, out)), c.two) << c.text;
    }
}

TEST(ExponentDigits, FromTheSetting) {
    // Only the first character counts: "29" gives 2 digits, while " 2" gives 3 because blanks are
    // not skipped. The empty setting and the null one both fall to 3.
    struct {
        const char* setting;
        int digits;
    } const cases[] = {
        {nullptr, 3}, {"", 3},   {"0", 2}, {"1", 2},  {"2", 2},  {"3", 3},
        {"9", 3},     {"29", 2}, {"x", 3}, {" 2", 3}, {"-1", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(exponentDigits(c.setting), c.digits) << (c.setting ? c.setting : "(unset)");
}

}  // namespace
