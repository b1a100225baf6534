// Randomized tests of tihedus-check's comparison: random countries written in
// many layouts that say the same, and such files edited at random, each
// checked against what it says, both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "check.h"
#include "country_files.h"
#include "country_layouts.h"
#include "reader.h"

namespace {

using namespace country_layouts;

// The first failure of each kind is told in full (a kind: what broke, its
// numbers left out), up to this many kinds; the rest are only counted.
constexpr std::size_t kKindsTold = 8;

struct Failures {
    int count = 0;
    std::set<std::string> kinds;
    void add(const std::string& what, std::uint64_t seed, int round, const std::string& how,
             const std::string& details) {
        ++count;
        bool told = false;
        for (std::size_t at = 0; at < what.size();) {
            const std::size_t end = std::min(what.find("; ", at), what.size());
            std::string kind;
            for (std::size_t i = at; i < end; ++i)
                if (what[i] < '0' || what[i] > '9') kind += what[i];
            at = end + 2;
            if (told || kinds.size() >= kKindsTold || !kinds.insert(kind).second) continue;
            told = true;
            ADD_FAILURE() << what << "\n(seed " << seed << ", round " << round << ", " << how << ")\n" << details;
        }
    }
};

// The same findings from the file read a few bytes at a time.
std::string sameInPieces(const std::string& bytes, const Checked& whole, std::size_t buffer) {
    TemporaryFile file;
    fill(file, bytes);
    if (file.file == nullptr) return "no temporary file; ";
    LineInput in = fileInput(file.file, buffer);
    const Checked pieces = checkBytes(in);
    if (pieces.findings.size() != whole.findings.size()) return "other findings in pieces; ";
    for (std::size_t i = 0; i < pieces.findings.size(); ++i)
        if (pieces.findings[i].line != whole.findings[i].line ||
            pieces.findings[i].message != whole.findings[i].message)
            return "other findings in pieces; ";
    return "";
}

// (i) The tag reading says exactly the written countries, on the lines they
// were written on, fed whole lines or pieces of lines. (ii) The checker keeps
// its promise against those countries: no error when the report reads them
// all as written, and otherwise an error at or before the last line of the
// first country it misreads (see promise() in country_layouts.h).
TEST(CheckLayouts, EveryLayoutSaysItsCountriesAndTheCheckerTellsMisreadings) {
    constexpr std::uint64_t kSeed = 20;
    Random random(kSeed);
    Failures failures;
    int misread = 0;
    constexpr int kRounds = 4000;
    for (int round = 0; round < kRounds; ++round) {
        const File file = randomFile(random);
        const Said said = sayTags(file.bytes, round % 2 == 0 ? nullptr : &random);
        const std::vector<Riik> read = reportReads(file.bytes);
        const Checked checked = checkBytes(file.bytes);
        std::vector<Meant> says;
        for (std::size_t i = 0; i < file.countries.size(); ++i) says.push_back(meantOf(file.countries[i], file.places[i]));
        std::string broken = tagsSay(file, said) + promise(file.bytes, read, says, checked);
        if (round % 16 == 0) broken += sameInPieces(file.bytes, checked, 1 + static_cast<std::size_t>(round) % 7);
        if (checked.result.errors > 0) ++misread;
        if (!broken.empty()) failures.add(broken, kSeed, round, file.how, describe(file.bytes, read, says, checked));
    }
    EXPECT_EQ(failures.count, 0) << "of " << kRounds << " files";
    // Both sides of the promise were tried.
    EXPECT_GT(misread, kRounds / 10);
    EXPECT_LT(misread, kRounds - kRounds / 10);
}

// The same promise on files edited at random (lines deleted, doubled,
// swapped, joined, split or inserted; values changed, tags dropped, the file
// cut), against what the edited file says: its tag reading. A country that
// says no name, population and area the report could read as written (one is
// missing, not a number, said twice with two texts, or cut) is misread
// whatever the report reads.
TEST(CheckLayouts, EditedFilesGetAnErrorExactlyWhereTheReportMisreadsThem) {
    constexpr std::uint64_t kSeed = 2020;
    Random random(kSeed);
    Failures failures;
    int misread = 0;
    constexpr int kRounds = 8000;
    for (int round = 0; round < kRounds; ++round) {
        const File file = editFile(random, randomFile(random));
        const Said said = sayTags(file.bytes);
        const std::vector<Riik> read = reportReads(file.bytes);
        const Checked checked = checkBytes(file.bytes);
        std::vector<Meant> says;
        for (const TagCountry& t : said.countries) says.push_back(meantOf(t));
        std::string broken = promise(file.bytes, read, says, checked);
        if (round % 16 == 0) broken += sameInPieces(file.bytes, checked, 1 + static_cast<std::size_t>(round) % 7);
        if (checked.result.errors > 0) ++misread;
        if (!broken.empty()) failures.add(broken, kSeed, round, file.how, describe(file.bytes, read, says, checked));
    }
    EXPECT_EQ(failures.count, 0) << "of " << kRounds << " files";
    EXPECT_GT(misread, kRounds / 10);
    EXPECT_LT(misread, kRounds - kRounds / 10);
}

// Files the random ones seldom reach, each with what it says, under the same
// promise.
TEST(CheckLayouts, HandMadeFilesKeepThePromise) {
    const std::string kCountryA = "<riik>\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>5</pindala>\n</riik>\n";
    const std::string blanks(300, ' '), zeros(300, '0');
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Meant> says;
    };
    const Case cases[] = {
        // A number's text longer than the tag reading keeps: the report reads
        // it as the file says.
        {"an area after 300 blanks",
         "<riigid>\n<riik>\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>" + blanks + "5</pindala>\n</riik>\n</riigid>\n",
         {{true, "A", 1000, 5, 2, 6}}},
        {"a population after 300 zeros",
         "<riigid>\n<riik>\n<nimi>A</nimi>\n<rahvaarv>" + zeros + "1,0</rahvaarv>\n<pindala>5</pindala>\n</riik>\n</riigid>\n",
         {{true, "A", 1000, 5, 2, 6}}},
        // The country on line 6 stands on the closing line of the one before,
        // which the report skips; the report reads a copy of it from lines
        // 12 to 16, inside another element, after a country it makes up from
        // lines 7 to 11. The first country misread is the one on line 6.
        {"a country on a closing line, and a copy of it inside another element",
         "<riigid>\n<riik>\n<nimi>P</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n"
         "</riik><riik><nimi>A</nimi><rahvaarv>2,0</rahvaarv><pindala>2</pindala></riik>\n"
         "<vana>\n<nimi>X</nimi>\n<rahvaarv>3,0</rahvaarv>\n<pindala>3</pindala>\n<!-- -->\n"
         "<riik>\n<nimi>A</nimi>\n<rahvaarv>2,0</rahvaarv>\n<pindala>2</pindala>\n</riik>\n</vana>\n</riigid>\n",
         {{true, "P", 1000, 1, 2, 6}, {true, "A", 2000, 2, 6, 6}}},
        // Findings in line order: a country before the list, its name on its
        // opening line, then one in the list.
        {"a country before the list",
         "<?xml version=\"1.0\"?>\n<riik><nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n<!-- -->\n"
         "</riik>\n<riigid>\n<riik>\n<nimi>B</nimi>\n<rahvaarv>2,0</rahvaarv>\n<pindala>2</pindala>\n</riik>\n</riigid>\n",
         {{true, "A", 1000, 1, 2, 6}, {true, "B", 2000, 2, 8, 12}}},
        // Messages show the file's controls escaped, in every part of them.
        {"controls in a name the report misreads",
         "<riigid>\n<riik>\n<nimi a=\">\">\x1B[2J\xE2\x80\xAEX\t\xC2\x9B</nimi>\n<rahvaarv>1,0</rahvaarv>\n"
         "<pindala>5</pindala>\n</riik>\n</riigid>\n",
         {{true, "\x1B[2J\xE2\x80\xAEX\t\xC2\x9B", 1000, 5, 2, 6}}},
        {"the sample's layout", "<riigid>\n" + kCountryA + kCountryA + "</riigid>\n",
         {{true, "A", 1000, 5, 2, 6}, {true, "A", 1000, 5, 7, 11}}},
    };
    for (const Case& c : cases) {
        const std::vector<Riik> read = reportReads(c.bytes);
        const Checked checked = checkBytes(c.bytes);
        const std::string broken = promise(c.bytes, read, c.says, checked);
        EXPECT_EQ(broken, "") << c.name << "\n" << describe(c.bytes, read, c.says, checked);
    }
}

}  // namespace
