#include "check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "country_files.h"
#include "reader.h"
#include "riik.h"

namespace {

using Findings = std::vector<std::pair<std::uint64_t, std::string>>;

struct Checked {
    CheckResult result;
    Findings findings;
};

Checked check(LineInput& in) {
    Checked c;
    c.result = checkCountries(in, [&](std::uint64_t line, const std::string& message) {
        c.findings.emplace_back(line, message);
    });
    return c;
}

Checked check(const std::string& bytes) {
    LineInput in = memoryInput(bytes);
    return check(in);
}

std::size_t reportCountries(const std::string& bytes) {
    riigid.clear();
    LineInput in = memoryInput(bytes);
    float rahvas = 0;
    std::int64_t pind = 0;
    readCountries(in, rahvas, pind);
    return riigid.size();
}

std::string group(const std::string& name, const std::string& population, const std::string& area) {
    return "<riik>\n<nimi>" + name + "</nimi>\n<rahvaarv>" + population + "</rahvaarv>\n<pindala>" + area +
           "</pindala>\n</riik>\n";
}

// The findings' lines, and a word of each message.
TEST(CheckCountries, FindsWhereTheFileDeparts) {
    const std::string a = group("Eesti", "1365,9", "45227"), b = group("Läti", "1883,0", "64589");
    const std::string longName(100000, 'n');
    struct {
        std::string bytes;
        std::vector<std::pair<std::uint64_t, std::string>> findings;  // line, a text the message holds
    } const cases[] = {
        {"<riigid>\n" + a + b + "</riigid>\n", {}},
        {"<riigid>\n" + group(longName, "1,0", "1") + "</riigid>\n", {}},
        {"<riigid>\n" + group("A", "1,0", "1") + group("B", std::string(300, '1') + ",0", "1") + "</riigid>\n",
         {{9, "a population line of 323 bytes"}}},
        // A line missing, then one too many: the shift ends where the lines are back in place.
        {"<riigid>\n<riik>\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n</riik>\n\n" + b + "</riigid>\n",
         {{5, "up to line 6"}}},
        {"<riigid>\n<riik>\n<nimi>A</nimi>\n</riik>\n" + b + "</riigid>\n", {{4, "2 lines are missing"}, {7, "the file ends inside"}}},
        {"<riigid>\n<riik>\n<nimi>A</nimi>\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n</riik>\n" +
             b + "</riigid>\n",
         {{4, "this line is one line too many"}, {7, "ends the list"}, {8, "6 lines after the end line"}}},
        {"<riigid>\n" + a + "<riik>\n<nimi>B</nimi>\n<rahvaarv>0,0</rahvaarv>\n<pindala>0</pindala>\n</riik>\n</riigid>\n",
         {{10, "density is nan"}}},
        {"<riigid>\n" + a + "</riigid>\n\n\n<riik>\n", {{10, "1 line after the end line"}}},
    };
    for (const auto& c : cases) {
        const Checked got = check(c.bytes);
        ASSERT_EQ(got.findings.size(), c.findings.size()) << c.bytes.substr(0, 400);
        EXPECT_EQ(got.result.findings, c.findings.size());
        for (std::size_t i = 0; i < c.findings.size(); ++i) {
            EXPECT_EQ(got.findings[i].first, c.findings[i].first) << got.findings[i].second;
            EXPECT_NE(got.findings[i].second.find(c.findings[i].second), std::string::npos) << got.findings[i].second;
        }
    }
}

// A country told out of order still counts, also as the last one.
TEST(CheckCountries, CountsACountryWhoseLinesAreOutOfOrder) {
    const std::string swapped = "<riik>\n<nimi>A</nimi>\n<pindala>1</pindala>\n<rahvaarv>1,0</rahvaarv>\n</riik>\n";
    for (const std::string& bytes : {"<riigid>\n" + swapped + "</riigid>\n", "<riigid>\n" + swapped + group("B", "1,0", "1")}) {
        const Checked got = check(bytes);
        EXPECT_EQ(got.result.countries, reportCountries(bytes)) << bytes;
        ASSERT_FALSE(got.findings.empty());
        EXPECT_NE(got.findings[0].second.find("out of order"), std::string::npos);
    }
}

// Any bytes: as many countries as the report reads, findings in file order,
// and the same findings when the file comes a few bytes at a time.
TEST(CheckCountries, AgreesWithTheReportOnRandomFiles) {
    std::mt19937 random(16);
    for (int round = 0; round < 3000; ++round) {
        const std::string bytes = randomFile(random);
        const Checked got = check(bytes);
        ASSERT_TRUE(got.result.read);
        ASSERT_EQ(got.result.countries, reportCountries(bytes)) << bytes;
        ASSERT_EQ(got.result.findings, got.findings.size());
        for (std::size_t i = 1; i < got.findings.size(); ++i)
            ASSERT_LE(got.findings[i - 1].first, got.findings[i].first) << got.findings[i - 1].second << "\n" << got.findings[i].second;

        TemporaryFile file;
        fill(file, bytes);
        if (file.file == nullptr) return;
        LineInput in = fileInput(file.file, 1 + round % 7);
        const Checked chunked = check(in);
        ASSERT_EQ(chunked.findings, got.findings) << bytes;
        ASSERT_EQ(chunked.result.countries, got.result.countries);
    }
}

}  // namespace
