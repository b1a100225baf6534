// The report's lines: each written whole, whatever the length of its name.

#include "report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "country_files.h"
#include "format.h"
#include "riik.h"

#ifdef _WIN32
#define fileno _fileno
#endif

namespace {

std::string number(float value, int digits) {
    char text[kNumberTextSize];
    return std::string(text, formatNumber(value, digits, text));
}

// A line is built in a buffer of 64 KiB, and one whose name would not fit goes out in writes of its own:
// names at that edge, and at 64 KiB, are written whole, and nothing is written past the buffer.
TEST(WriteReport, NamesAroundTheLineBuffer) {
    namesAroundSixtyFourKiB();
    TemporaryFile t;
    fill(t, "");
    ASSERT_TRUE(writeReport(fileno(t.file), 5.5f, 3));
    std::string expected = "Keskmine tihedus = 5.5" + std::string(kLineEnd);
    for (const Riik& riik : riigid)
        expected += number(riik.erinevus, 3) + '\t' + number(riik.tihedus, 3) + '\t' + riik.nimi + kLineEnd;
    std::rewind(t.file);
    std::string written;
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, t.file)) > 0;) written.append(buffer, got);
    EXPECT_TRUE(written == expected) << written.size() << " bytes written, " << expected.size() << " expected";
    riigid.clear();
}

}  // namespace
