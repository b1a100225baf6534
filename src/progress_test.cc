// The progress line: what it says, and when it is drawn. That it is drawn on a terminal only, erased
// before other output and gone at the end is seen under a pseudo-terminal (tests/progress_checks.py).

#include "progress.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressText, Table) {
    struct {
        std::uint64_t read, size, countries;
        const char* text;
    } const cases[] = {
        {312000000, 912000000, 3456789, "tihedus: read 312 of 912 MB (34 %), 3456789 countries"},
        {312000000, 0, 3456789, "tihedus: read 312 MB, 3456789 countries"},
        {4200000, 0, 1, "tihedus: read 4.2 MB, 1 country"},
        {0, 0, 0, "tihedus: read 0.0 MB, 0 countries"},
        {912000000, 912000000, 10, "tihedus: read 912 of 912 MB (100 %), 10 countries"},
        {999999999, 912000000, 10, "tihedus: read 912 of 912 MB (100 %), 10 countries"},  // read twice
        {std::uint64_t{1} << 62, std::uint64_t{1} << 63, 0,
         "tihedus: read 4611686018427 of 9223372036855 MB (50 %), 0 countries"},
    };
    for (const auto& c : cases) EXPECT_EQ(progressText("tihedus", c.read, c.size, c.countries), c.text);
    // It fits a terminal of 80 columns with the longer name, a file of a petabyte and as many countries as
    // the report orders.
    const std::uint64_t petabyte = 1000000000000000;
    EXPECT_LT(progressText("tihedus-check", petabyte, petabyte, 4294967295).size(), 80u);
}

// On a narrower terminal the line leaves out its parts from the last, and never takes the last column.
TEST(ProgressText, FitsTheTerminal) {
    struct {
        std::uint64_t size;
        std::size_t columns;
        const char* text;
    } const cases[] = {
        {912000000, 80, "tihedus-check: read 724 of 912 MB (79 %), 7999623 countries"},
        {912000000, 60, "tihedus-check: read 724 of 912 MB (79 %), 7999623 countries"},
        {912000000, 59, "tihedus-check: read 724 of 912 MB (79 %)"},
        {912000000, 41, "tihedus-check: read 724 of 912 MB (79 %)"},
        {912000000, 40, "tihedus-check: 79 %"},
        {912000000, 20, "tihedus-check: 79 %"},
        {912000000, 19, "79 %"},
        {912000000, 5, "79 %"},
        {912000000, 4, ""},
        {912000000, 1, ""},
        {0, 27, "tihedus-check: read 724 MB"},
        {0, 26, "tihedus-check: 724 MB"},
        {0, 21, "724 MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(progressText("tihedus-check", 724000000, c.size, 7999623, c.columns), c.text) << c.columns;
        EXPECT_LT(std::string(c.text).size(), c.columns);
    }
}

TEST(ProgressDue, NotBeforeTwoSecondsThenAFewTimesASecond) {
    EXPECT_FALSE(progressDue(0, false, 0));
    EXPECT_FALSE(progressDue(1999, false, 1999));
    EXPECT_TRUE(progressDue(2000, false, 2000));
    EXPECT_FALSE(progressDue(2100, true, 100));  // drawn 100 ms ago, and on the terminal or erased since
    EXPECT_TRUE(progressDue(2250, true, 250));
}

}  // namespace
