// Randomized tests of tihedus-check's comparison: random countries written in
// many layouts that say the same, and such files edited at random, each
// checked against what it says, both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "country_files.h"
#include "country_layouts.h"
#include "fix.h"
#include "reader.h"
#include "trimmed_name.h"
#include "utf8.h"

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

// The tally of a randomized run: its failures, and how many files the
// checker found misread.
struct Tally {
    Failures failures;
    int misread = 0;
};

// The checker's promise on one file against what it says (see promise() in
// country_layouts.h), now and then read in pieces too; `broken` holds what
// failed already.
void keepsThePromise(Tally& tally, const File& file, const std::vector<Riik>& read, const std::vector<Meant>& says,
                     std::string broken, std::uint64_t seed, int round) {
    const Checked checked = checkBytes(file.bytes);
    broken += promise(file.bytes, read, says, checked);
    if (round % 16 == 0) broken += sameInPieces(file.bytes, checked, 1 + static_cast<std::size_t>(round) % 7);
    if (checked.result.errors > 0) ++tally.misread;
    if (!broken.empty()) tally.failures.add(broken, seed, round, file.how, describe(file.bytes, read, says, checked));
}

// No failure, and both sides of the promise were tried.
void expectBothSidesKept(const Tally& tally, int rounds) {
    EXPECT_EQ(tally.failures.count, 0) << "of " << rounds << " files";
    EXPECT_GT(tally.misread, rounds / 10);
    EXPECT_LT(tally.misread, rounds - rounds / 10);
}

// (i) The tag reading says exactly the written countries, on the lines they
// were written on, fed whole lines or pieces of lines. (ii) The checker keeps
// its promise against those countries: no error when the report reads them
// all as written, and otherwise an error at or before the last line of the
// first country it misreads (see promise() in country_layouts.h).
TEST(CheckLayouts, EveryLayoutSaysItsCountriesAndTheCheckerTellsMisreadings) {
    constexpr std::uint64_t kSeed = 20;
    Random random(kSeed);
    Tally tally;
    constexpr int kRounds = 4000;
    for (int round = 0; round < kRounds; ++round) {
        const File file = randomFile(random);
        const Said said = sayTags(file.bytes, round % 2 == 0 ? nullptr : &random);
        std::vector<Meant> says;
        for (std::size_t i = 0; i < file.countries.size(); ++i)
            says.push_back(meantOf(file.countries[i], file.places[i]));
        keepsThePromise(tally, file, reportReads(file.bytes), says, tagsSay(file, said), kSeed, round);
    }
    expectBothSidesKept(tally, kRounds);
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
    Tally tally;
    constexpr int kRounds = 8000;
    for (int round = 0; round < kRounds; ++round) {
        const File file = editFile(random, randomFile(random));
        std::vector<Meant> says;
        const Said said = sayTags(file.bytes);
        for (const TagCountry& t : said.countries) says.push_back(meantOf(t));
        keepsThePromise(tally, file, reportReads(file.bytes), says, "", kSeed, round);
    }
    expectBothSidesKept(tally, kRounds);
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
         "<riigid>\n<riik>\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>" + blanks +
             "5</pindala>\n</riik>\n</riigid>\n",
         {{true, "A", 1000, 5, 2, 6}}},
        {"a population after 300 zeros",
         "<riigid>\n<riik>\n<nimi>A</nimi>\n<rahvaarv>" + zeros +
             "1,0</rahvaarv>\n<pindala>5</pindala>\n</riik>\n</riigid>\n",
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
         "</riik>\n<riigid>\n<riik>\n<nimi>B</nimi>\n<rahvaarv>2,0</rahvaarv>\n<pindala>2</pindala>\n</riik>\n</"
         "riigid>\n",
         {{true, "A", 1000, 1, 2, 6}, {true, "B", 2000, 2, 8, 12}}},
        // Messages show the file's controls escaped, in every part of them.
        {"controls in a name the report misreads",
         "<riigid>\n<riik>\n<nimi a=\">\">\x1B[2J\xE2\x80\xAEX\t\xC2\x9B</nimi>\n<rahvaarv>1,0</rahvaarv>\n"
         "<pindala>5</pindala>\n</riik>\n</riigid>\n",
         {{true, "\x1B[2J\xE2\x80\xAEX\t\xC2\x9B", 1000, 5, 2, 6}}},
        {"the sample's layout",
         "<riigid>\n" + kCountryA + kCountryA + "</riigid>\n",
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

namespace {

// What --fix writes for a file: the file's numbers are the test's own, so units are as said.
Fixed fixThousands(const std::string& bytes) {
    FixOptions options;
    options.units.thousands = true;
    return fixBytes(bytes, options);
}

// A name as --fix writes it: the references the names here hold, decoded.
std::string decoded(const std::string& name) {
    static const char* const kReferences[][2] = {{"&amp;", "&"}, {"&#228;", "\xC3\xA4"}, {"&#x0160;", "\xC5\xA0"}};
    std::string out;
    for (std::size_t at = 0; at < name.size();) {
        const auto* ref = std::find_if(std::begin(kReferences), std::end(kReferences),
                                       [&](const auto& r) { return name.compare(at, std::strlen(r[0]), r[0]) == 0; });
        out += ref == std::end(kReferences) ? name.substr(at, 1) : ref[0][1];
        at += ref == std::end(kReferences) ? 1 : std::strlen(ref[0][0]);
    }
    return out;
}

// Whether the sample's layout can carry the country exactly: a name without
// '<' or a line end (nor a reference to '<') but around it, thousands with at
// most one decimal, within what the report reads, and not below 0.
bool carried(const Country& c) {
    std::string fraction = c.fraction;
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    const bool zero = c.whole == "0" && fraction.empty();
    const std::string name = trimmed(c.name);
    // UTF-8 without control characters, C1's included, as --fix reads a file that says no encoding.
    for (std::size_t at = 0; at < name.size();) {
        const Utf8 u = readUtf8(name, at);
        if (!u.valid || u.point < 0x20 || (u.point >= 0x7F && u.point <= 0x9F)) return false;
        at += u.length;
    }
    return name.find_first_of("<\n") == std::string::npos && name.find("&lt;") == std::string::npos &&
           fraction.size() <= 1 && (!c.negative || zero) &&
           (c.whole.size() < 10 || (c.whole.size() == 10 && c.whole <= "2147483647"));
}

// A country of thousands said so, as --fix rounds it: to the hundred, a half up (below 0 it is refused).
Country inHundreds(Country c) {
    while (!c.fraction.empty() && c.fraction.back() == '0') c.fraction.pop_back();
    if (c.fraction.size() <= 1 || c.negative) return c;
    const bool up = c.fraction[1] >= '5';
    std::string digits = c.whole + c.fraction.substr(0, 1);
    std::size_t at = digits.size();
    while (up && at > 0 && digits[at - 1] == '9') digits[--at] = '0';
    if (up && at == 0)
        digits.insert(0, "1");
    else if (up)
        ++digits[at - 1];
    c.whole = digits.substr(0, digits.size() - 1);
    c.fraction = digits.substr(digits.size() - 1);
    return c;
}

bool carriedRounded(const Country& c) { return carried(inHundreds(c)); }

// The layout of exactly these countries, as --fix writes it, said to be thousands.
std::string sampleLayout(const std::vector<Country>& said) {
    std::string text = "<riigid>\n";
    for (const Country& saidCountry : said) {
        const Country c = inHundreds(saidCountry);
        std::string fraction = c.fraction;
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        text += "<riik>\n<nimi>" + decoded(trimmed(c.name)) + "</nimi>\n<rahvaarv>" + c.whole + "," +
                (fraction.empty() ? "0" : fraction) + "</rahvaarv>\n<pindala>" + std::to_string(c.area) +
                "</pindala>\n</riik>\n";
    }
    return text + "</riigid>\n";
}

}  // namespace

// --fix gives back the layout of exactly the countries a file says, in any of
// the layouts that say them; what it writes checks clean; and a file that says
// something the layout cannot carry is refused. Thousands said so with more
// decimals are rounded to the hundred; not said, they are refused.
TEST(CheckLayouts, FixWritesTheLayoutOfExactlyTheCountriesSaid) {
    Random random(2323);
    int written = 0, refused = 0;
    for (int round = 0; round < 2000; ++round) {
        File file = randomFile(random);
        const bool carriable =
            !file.countries.empty() && std::all_of(file.countries.begin(), file.countries.end(), carriedRounded);
        Fixed fixed = fixThousands(file.bytes);
        ASSERT_EQ(fixed.written, carriable) << file.bytes;
        if (carriable) {
            ++written;
            ASSERT_EQ(fixed.text, sampleLayout(file.countries)) << file.bytes;
            ASSERT_EQ(checkBytes(fixed.text).result.errors, 0u) << fixed.text;
        }
        // The same countries, one of them with two decimals of thousands.
        if (file.countries.empty()) continue;
        std::vector<Country> countries = file.countries;
        Country& c = countries[below(random, countries.size())];
        c.fraction = (c.fraction + "0").substr(0, 1) + std::to_string(1 + below(random, 9));
        ASSERT_TRUE(peopleOf(c.negative, c.whole + c.fraction, static_cast<int>(c.fraction.size()), c.people));
        file = writeFile(random, countries, randomStyle(random));
        ASSERT_FALSE(fixBytes(file.bytes, FixOptions()).written) << file.bytes;  // units not said: the layout's
        ++refused;
        fixed = fixThousands(file.bytes);  // said to be thousands: rounded
        ASSERT_EQ(fixed.written, std::all_of(countries.begin(), countries.end(), carriedRounded)) << file.bytes;
        if (fixed.written) {
            ASSERT_EQ(fixed.text, sampleLayout(countries)) << file.bytes;
        }
    }
    EXPECT_GT(written, 500);
    EXPECT_GT(refused, 500);
}

// The start of a file, cut after any of its lines, shows only errors the whole file's check tells too,
// each on its line and of its kind: a hint drawn from a file's first bytes is never wrong. Files in
// many layouts and edited ones, cut everywhere.
TEST(CheckLayouts, TheStartOfAFileShowsOnlyErrorsOfTheWholeFile) {
    Random random(3737);
    int shown = 0, starts = 0;
    for (int round = 0; round < 3000; ++round) {
        const File file = round % 2 == 0 ? randomFile(random, 8) : editFile(random, randomFile(random, 8));
        const Checked whole = checkBytes(file.bytes);
        std::set<std::pair<std::uint64_t, FindingKind>> errors;
        for (const country_layouts::Told& t : whole.findings)
            if (t.severity == Severity::kError) errors.insert({t.line, t.kind});
        for (std::size_t lf = file.bytes.find('\n'); lf != std::string::npos && lf + 1 < file.bytes.size();
             lf = file.bytes.find('\n', lf + 1)) {
            ++starts;
            LineInput in = memoryInput(std::string_view(file.bytes).substr(0, lf + 1));
            Checked start;
            start.result = checkStart(in, 3, {&start, keepTold});
            for (const country_layouts::Told& t : start.findings) {
                if (t.severity != Severity::kError) continue;
                ++shown;
                ASSERT_TRUE(errors.count({t.line, t.kind}) == 1)
                    << "line " << t.line << ": " << t.message << "\nin the first " << lf + 1 << " bytes of\n"
                    << literal(file.bytes) << "\n(" << file.how << ")";
            }
        }
    }
    EXPECT_GT(shown, 1000);
    EXPECT_GT(starts, 10000);
}
