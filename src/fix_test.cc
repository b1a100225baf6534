// Tests of --fix: what it writes for each kind of file, and what it refuses, by kind and line.
#include "fix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "country_files.h"

namespace {

using K = FindingKind;

std::string layout(const std::vector<std::vector<std::string>>& countries) {
    std::string text = "<riigid>\n";
    for (const auto& c : countries) text += group(c[0], c[1], c[2]);
    return text + "</riigid>\n";
}

// Runs the check itself over what --fix wrote, dropping the findings and keeping only the count of
// errors, so that the two programs are held to the same idea of the layout.
std::uint64_t errorsOf(const std::string& bytes) {
    LineInput in = memoryInput(bytes);
    return checkCountries(in, 3, {nullptr, [](void*, const Finding&) { return true; }}).errors;
}

// The options of a unit flag: "--people", "--thousands" or "--millions".
FixOptions with(std::string_view flag) {
    // At most one unit is set, and a flag spelled any other way sets none, which leaves the units
    // unsaid.
    FixOptions options;
    options.units.people = flag == "--people";
    options.units.thousands = flag == "--thousands";
    options.units.millions = flag == "--millions";
    // This is a view, not a copy: the flag's characters must outlive the options, as the string
    // literals passed in these tests do.
    options.unitsSaidBy = flag;
    return options;
}

// Lists warnings as well as errors, one to a line with its line number. It explains a failed
// expectation, and the test of file order also compares two runs by it.
std::string errorsIn(const Fixed& f) {
    std::string all;
    for (const Finding& finding : f.findings) all += std::to_string(finding.line) + ": " + describe(finding) + "\n";
    return all;
}

// Seven lines, the last being the list's end tag. Its first 9 bytes are the list's start tag and
// line end, so substr(9) gives the rest for a test that opens the list in its own way.
const std::string kEesti = layout({{"Eesti", "1365,9", "45227"}});

// Each input must come out as exactly the expected bytes. Rounding is a half up: 71550 people are
// 715.5 hundreds, so 716, written 71,6, while 49 people are less than half a hundred and give 0,0.
// An area of 2,5 becomes 3 and 2.02 becomes 2.
TEST(Fix, WritesWhatTheFileSaysInTheLayout) {
    // The options stand last and have a default, so that a case leaves them out unless it needs a
    // unit flag.
    struct {
        const char* name;
        std::string bytes;
        std::string written;
        FixOptions options = {};
    } const cases[] = {
        {"the layout itself", layout({{"Eesti", "1365,9", "45227"}, {"L\xC3\xA4ti", "0,7", "-5"}}),
         layout({{"Eesti", "1365,9", "45227"}, {"L\xC3\xA4ti", "0,7", "-5"}})},
        {"a declaration, comments, indentation, CR LF",
         "<?xml version=\"1.0\" encoding='utf-8'?>\r\n<riigid>\r\n  <!-- Baltic -->\r\n  <riik id=\"ee\">\r\n    "
         "<nimi>Eesti</nimi>\r\n"
         "    <rahvaarv>1365,9</rahvaarv>\r\n    <pindala>45227</pindala>\r\n  </riik>\r\n</riigid>\r\n",
         kEesti},
        {"all on one line, values in another order",
         "<riigid><riik><pindala>45227</pindala><nimi>Eesti</nimi><rahvaarv>1365,9</rahvaarv></riik></riigid>", kEesti},
        {"numbers as people write them",
         layout({{"Eesti", "1 365.9", "45 227 km\xC2\xB2"}, {"A", "1.365,90 tuhat", "+7"}, {"B", "1365", "0"}}),
         layout({{"Eesti", "1365,9", "45227"}, {"A", "1365,9", "7"}, {"B", "1365,0", "0"}})},
        {"English tags, CDATA, references decoded",
         "<riigid>\n<riik><name><![CDATA[A & B]]></name><population>5</population><area>1</area></riik>\n"
         "<riik><nimi>C &amp; D &#220;&#xdc; &quot;&gt;</nimi><rahvaarv>0,0</rahvaarv><pindala>2</pindala></riik>\n"
         "</riigid>\n",
         layout({{"A & B", "5,0", "1"}, {"C & D \xC3\x9C\xC3\x9C \">", "0,0", "2"}})},
        {"a country after the list's end and no end line",
         kEesti + "<riik><nimi>X</nimi><rahvaarv>1</rahvaarv><pindala>1</pindala></riik>",
         layout({{"Eesti", "1365,9", "45227"}, {"X", "1,0", "1"}})},
        {"the most the report reads", layout({{"A", "2147483647,9", "-2147483648"}}),
         layout({{"A", "2147483647,9", "-2147483648"}}), with("--thousands")},
        {"a country under any tag, in a list under any tag, in groups",
         "<data>\n<euroopa>\n<row><index>0</index><country>Eesti</country><pop>1365,9</pop><area_km2>45227"
         "</area_km2></row>\n</euroopa>\n<Riik><NIMI>B</NIMI><km2>1</km2><rahvaarv>1</rahvaarv></Riik>\n</data>\n",
         layout({{"Eesti", "1365,9", "45227"}, {"B", "1,0", "1"}})},
        {"values as attributes",
         "<riigid>\n<riik nimi=\"Eesti\" rahvaarv=\"1365,9\" pindala='45227'/>\n<row name=\"A &amp; B\" pop=\"1\">"
         "<area>2</area></row>\n</riigid>\n",
         layout({{"Eesti", "1365,9", "45227"}, {"A & B", "1,0", "2"}})},
        {"values not ended on their lines, read to their lines' ends",
         "<riigid>\n<riik>\n<nimi>Eesti\n<rahvaarv>1365,9\n<pindala>45227\n</riik>\n</riigid>\n", kEesti},
        {"populations in people, rounded to hundreds",
         layout({{"Eesti", "1365900", "45227"}, {"A", "71550", "1"}, {"B", "49", "1"}}),
         layout({{"Eesti", "1365,9", "45227"}, {"A", "71,6", "1"}, {"B", "0,0", "1"}}), with("--people")},
        {"areas rounded to whole km², a half up", layout({{"Monaco", "38,4", "2.02"}, {"A", "1", "2,5"}}),
         layout({{"Monaco", "38,4", "2"}, {"A", "1,0", "3"}})},
        {"a thousands separator the file shows by another number", layout({{"A", "1,365,900", "45,227"}}),
         layout({{"A", "1365,9", "45227"}}), with("--people")},
        {"people say a lone comma groups", layout({{"A", "71,566", "1"}}), layout({{"A", "71,6", "1"}}),
         with("--people")},
        {"CDATA's text as it stands, references with leading zeros decoded",
         layout({{"<![CDATA[AT&amp;T]]>", "1", "1"}, {"&#x000000E4;&#0000065;", "1", "1"}}),
         layout({{"AT&amp;T", "1,0", "1"},
                 {"\xC3\xA4"
                  "A",
                  "1,0", "1"}})},
        {"tags with namespace prefixes, as ElementTree writes them",
         "<ns0:riigid "
         "xmlns:ns0=\"urn:v\">\n<ns0:riik>\n<ns0:nimi>Eesti</ns0:nimi>\n<ns0:rahvaarv>1365,9</ns0:rahvaarv>\n"
         "<ns0:pindala>45227</ns0:pindala>\n</ns0:riik>\n</ns0:riigid>\n",
         kEesti},
        {"pandas' rows named riik with a column riik",
         "<data>\n  <riik>\n    <riik>Eesti</riik>\n    <pop>1365.9</pop>\n    <area>45227</area>\n  "
         "</riik>\n</data>\n",
         kEesti},
        {"a raw tab in an attribute, read as XML reads it: a blank",
         "<riigid><riik nimi=\"Ees\tti\" rahvaarv=\"1\" pindala=\"1\"/></riigid>\n", layout({{"Ees ti", "1,0", "1"}})},
        {"a raw line end in an attribute, LF, CR LF or CR, read as XML reads it: a blank",
         "<riigid><riik nimi=\"Ida-\nViru\" rahvaarv=\"1\"\npindala=\"1\r\n\"/>\n<riik nimi=\"a\rb\" rahvaarv=\"2\" "
         "pindala=\"2\"/></riigid>\n",
         layout({{"Ida- Viru", "1,0", "1"}, {"a b", "2,0", "2"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fixed got = fixBytes(c.bytes, c.options);
        // Only errors must be absent: a case that rounds a number still gets a finding that tells
        // of it.
        EXPECT_EQ(got.errors, 0u) << errorsIn(got);
        EXPECT_EQ(got.text, c.written);
        // The written text goes through the check as well, so an expected text that is itself not
        // in the layout would fail here even where both strings agree.
        EXPECT_EQ(errorsOf(got.text), 0u) << got.text;
    }
    // The input has LF only, so each CR in the result comes from the option and not from the file.
    FixOptions crlf;
    crlf.lineEnd = "\r\n";
    EXPECT_EQ(fixBytes(kEesti, crlf).text,
              "<riigid>\r\n<riik>\r\n<nimi>Eesti</nimi>\r\n<rahvaarv>1365,9</rahvaarv>\r\n"
              "<pindala>45227</pindala>\r\n</riik>\r\n</riigid>\r\n");
}

// A name of blanks only is written empty, and told so, as an empty one is.
TEST(Fix, ANameOfBlanksOnlyIsToldEmpty) {
    // The second name is a no-break space in UTF-8, which counts as a blank just as the plain one
    // does. The fourth shows that blanks around a name are taken off while the name stays.
    const Fixed got = fixBytes(layout({{"   ", "1", "1"}, {"\xC2\xA0", "1", "1"}, {"", "1", "1"}, {" A ", "1", "1"}}));
    EXPECT_EQ(got.text, layout({{"", "1,0", "1"}, {"", "1,0", "1"}, {"", "1,0", "1"}, {"A", "1,0", "1"}}));
    std::vector<std::uint64_t> empty;
    for (const Finding& f : got.findings)
        if (f.kind == FindingKind::kEmptyName) empty.push_back(f.line);
    EXPECT_EQ(empty, (std::vector<std::uint64_t>{3, 8, 13}));
}

// The written text is handed on 64 KiB at a time: past that, each byte once, in its place.
TEST(Fix, WritesAFileOfSomeMiBExactly) {
    std::vector<std::vector<std::string>> countries;
    // The number in each name and area makes the countries differ, so a block written twice, left
    // out or put in the wrong place changes the text. At about 90 bytes a country, the whole is
    // some 2.6 MiB, many times the 64 KiB handed on at once.
    for (int i = 0; i < 30000; ++i) countries.push_back({"Riik " + std::to_string(i), "1365,9", std::to_string(i)});
    const std::string many = layout(countries);
    const Fixed got = fixBytes(many);
    // The size is compared first and ends the test when it differs, as a lost or repeated block
    // would make it.
    ASSERT_EQ(got.text.size(), many.size());
    // Compared as a truth value, so that a mismatch is not told by printing two texts of some MiB.
    EXPECT_TRUE(got.text == many);
}

TEST(Fix, RoundingsAskedForAreToldOnce) {
    // Two populations are rounded and one finding tells of both. The areas are whole, so they add
    // none.
    const Fixed people = fixBytes(layout({{"A", "71550", "1000"}, {"B", "71550", "1000"}}), with("--people"));
    ASSERT_EQ(people.findings.size(), 1u) << errorsIn(people);
    EXPECT_EQ(people.findings[0].kind, K::kFixRoundedPeople);
    // How many, and the one changed most, at the end.
    const Fixed areas = fixBytes(layout({{"A", "1", "2.5"}, {"B", "1", "2.02"}, {"C", "1", "3.5"}, {"D", "1", "7"}}));
    ASSERT_EQ(areas.findings.size(), 1u) << errorsIn(areas);
    EXPECT_EQ(areas.findings[0].kind, K::kFixRoundedAreas);
    EXPECT_EQ(areas.findings[0].line, 5u);
    EXPECT_EQ(describe(areas.findings[0]),
              "areas with a fraction are written rounded to whole km², a half up, as the layout holds areas: 3 of "
              "them, the largest change 20.00 %, \"2.5\" as 3");
}

// Every way a file's countries could be lost is refused, at the line where they would be.
TEST(Fix, RefusesWhatTheLayoutCannotCarry) {
    // The errors are listed in the order they are told, each with its line in the input: in a file
    // built by layout, 4 is the first country's population and 10 the second's area. Limits are
    // tried from just outside: 2147483648 thousands is refused here, where the test above has
    // 2147483647,9 written. A doubt about the file as a whole, such as populations that look like
    // people, is expected on its last line, 7 for one country.
    struct {
        const char* name;
        std::string bytes;
        std::vector<std::pair<std::uint64_t, K>> errors;
        FixOptions options = {};
    } const cases[] = {
        {"a population that is not a number", layout({{"A", "palju", "1"}}), {{4, K::kNotNumber}}},
        {"two decimals of thousands", layout({{"A", "1883,05", "64589"}}), {{4, K::kFixPopulationDecimals}}},
        {"a population below 0", layout({{"A", "-5,4", "1"}}), {{4, K::kFixPopulationBelowZero}}},
        {"a population beyond what the report reads",
         layout({{"A", "2147483648", "1"}}),
         {{4, K::kFixPopulationBeyond}},
         with("--thousands")},
        {"an area rounding to 0", layout({{"A", "1,0", "0.4"}}), {{5, K::kFixAreaRoundsToZero}}},
        {"an area beyond 32 bits", layout({{"A", "1,0", "2147483648"}}), {{5, K::kAreaBeyond}}},
        {"an empty area", layout({{"A", "1,0", ""}}), {{5, K::kNotNumber}}},
        {"no area",
         "<riigid>\n<riik>\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n</riik>\n</riigid>\n",
         {{2, K::kFixMissing}}},
        {"a second name",
         "<riigid>\n<riik>\n<nimi>A</nimi>\n<nimi>B</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1"
         "</pindala>\n</riik>\n</riigid>\n",
         {{4, K::kTwice}}},
        {"an attribute with no value in quotes",
         "<riigid>\n<riik nimi rahvaarv=\"1\" pindala=\"1\"/>\n<riik nimi=A rahvaarv=\"1\" "
         "pindala=\"1\"/>\n</riigid>\n",
         {{2, K::kUnquoted}, {3, K::kUnquoted}}},
        {"a name holding <", layout({{"<![CDATA[a<b]]>", "1,0", "1"}}), {{3, K::kFixNameBreak}}},
        {"a name of CDATA and references",
         layout({{"<![CDATA[A&amp;]]>&amp;B", "1", "1"}}),
         {{3, K::kFixCdataAndReference}}},
        {"a name holding a lone CR, a line end to XML", layout({{"A\rB", "1,0", "1"}}), {{3, K::kFixNameBreak}}},
        {"another value's unit word",
         layout({{"A", "1,0 km2", "1"}, {"B", "1,0", "5 tuhat"}}),
         {{4, K::kWrongUnit}, {10, K::kWrongUnit}}},
        {"thousands by the unit word, people by --people",
         layout({{"A", "1365,9 tuhat", "45227"}, {"B", "1883000", "64589"}}),
         {{4, K::kFixUnitAgainstPeople}},
         with("--people")},
        {"a name over two lines",
         "<riigid>\n<riik>\n<nimi>Suur\nBritannia</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n</riik>\n"
         "</riigid>\n",
         {{3, K::kFixNameBreak}}},
        {"control characters in a name, as their references are",
         layout({{"\x01"
                  "A",
                  "1", "1"},
                 {"A\x7F", "1", "1"},
                 {"A\xC2\x85", "1", "1"},
                 {"A\tB", "1", "1"}}),
         {{3, K::kFixNameControl}, {8, K::kFixNameControl}, {13, K::kFixNameControl}, {18, K::kFixNameControl}}},
        {"bytes that are not UTF-8, and nothing says another encoding",
         layout({{"L\xE4ti", "1", "1"}}),
         {{3, K::kFixNotUtf8}}},
        {"... though the declaration says UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + layout({{"A", "1", "1"}, {"L\xE4ti", "1", "1"}}),
         {{9, K::kFixNotUtf8}}},
        {"... a sequence cut by the line's end", layout({{"A\xC3", "1", "1"}}), {{3, K::kFixNotUtf8}}},
        {"references no name line can hold",
         layout({{"a&lt;b", "1", "1"}, {"a&#10;b", "1", "1"}, {"&nbsp;", "1", "1"}}),
         {{3, K::kFixReference}, {8, K::kFixReference}, {13, K::kFixEntity}}},
        {"a country cut by the end of the file",
         "<riigid>\n<riik>\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n",
         {{2, K::kCut}}},
        {"a name not ended on its line, holding what follows",
         "<riigid>\n<riik>\n<nimi>A\nB\n" + kEesti,
         {{3, K::kRunsOn}}},
        {"a name left open to the end of the file",
         "<riigid>\n<riik>\n<nimi>A\nB\n<rahvaarv>1</rahvaarv>\n",
         {{2, K::kCut}, {5, K::kInValue}}},
        {"a country's start tag missing",
         "<riigid>\n" + group("A", "1", "1") +
             "<nimi>B</nimi>\n<rahvaarv>2</rahvaarv>\n<pindala>2</pindala>\n</riik>\n" + group("C", "3", "3") +
             "</riigid>\n",
         {{7, K::kInRegion}, {8, K::kInRegion}, {9, K::kInRegion}}},
        {"values outside any element", "<nimi>A</nimi>\n" + kEesti, {{1, K::kLoose}}},
        {"a name with no population or area",
         "<riigid>\n<item><name>A</name></item>\n" + group("B", "1", "1") + "</riigid>\n",
         {{2, K::kLoose}}},
        {"a region's own figures",
         "<riigid><euroopa><nimi>Euroopa</nimi><rahvaarv>9</rahvaarv>\n" + group("A", "1", "1") +
             "</euroopa></riigid>\n",
         {{1, K::kInRegion}, {1, K::kInRegion}}},
        {"a value inside a value", layout({{"A<rahvaarv>5</rahvaarv>", "1", "1"}}), {{3, K::kInValue}}},
        {"a comment left open, holding countries", kEesti + "<!--\n" + kEesti, {{8, K::kOpenMarkup}}},
        {"CDATA left open, holding countries",
         "<riigid><![CDATA[\n" + kEesti,
         {{1, K::kOpenMarkup}, {1, K::kNoCountry}}},
        {"an attribute's quote left open",
         "<riigid>\n<riik id=\"1>\n" + kEesti.substr(9),
         {{1, K::kNoCountry}, {2, K::kOpenMarkup}}},
        {"no country", "<riigid>\n</riigid>\n", {{1, K::kNoCountry}}},
        {"an encoding --fix does not read, by the declaration",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n" + layout({{"C\xF4te d'Ivoire", "1", "1"}}),
         {{1, K::kFixEncoding}}},
        {"... UTF-16 by the declaration, in bytes that are not",
         "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + kEesti,
         {{1, K::kFixDeclarationUnread}}},
        {"a country in an entity the DOCTYPE declares",
         "<!DOCTYPE riigid [\n<!ENTITY e "
         "\"<riik><nimi>A</nimi><rahvaarv>1</rahvaarv><pindala>1</pindala></riik>\">\n]>\n"
         "<riigid>\n&e;\n" +
             kEesti.substr(9),
         {{5, K::kEntityReference}}},
        {"English-tagged names only",
         "<countries><country>A</country><country>B</country></countries>\n",
         {{1, K::kLoose}, {1, K::kNoCountry}}},
        {"populations that look like people", layout({{"Eesti", "1365900", "45227"}}), {{7, K::kFixPeople}}},
        {"a number read two ways that nothing settles", layout({{"A", "1,365", "1"}}), {{4, K::kFixAmbiguous}}},
        {"... three digits before its separator, in a population",
         layout({{"A", "103,000", "1"}}),
         {{4, K::kFixAmbiguous}}},
        {"... in an area", layout({{"A", "1", "103,000"}}), {{5, K::kFixAmbiguous}}},
        {"... a decimal comma elsewhere, as the layout's own populations write it, settles nothing",
         layout({{"A", "1365,9", "45227"}, {"B", "5,400", "1"}}),
         {{9, K::kFixAmbiguous}}},
        {"... settled only later, from standard input",
         layout({{"A", "1", "45,227"}, {"B", "1.5", "1"}}),
         {{5, K::kFixUnsettled}},
         with("--thousands")},
    };
    // The cases go on after a failed expectation, so one run shows each case that has changed; the
    // trace names it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fixed got = fixBytes(c.bytes, c.options);
        // A refusal must leave nothing behind: besides the errors, neither the mark of a written
        // file nor a single byte of text may come back.
        EXPECT_FALSE(got.written);
        EXPECT_EQ(got.text, "");
        std::vector<std::pair<std::uint64_t, K>> errors;
        for (const Finding& f : got.findings)
            if (severityOf(f.kind) == Severity::kError) errors.emplace_back(f.line, f.kind);
        // Compares the whole list, so an error too many, a missing one or another order fails too.
        // Warnings were left out above and may come with a refusal without being named in the
        // table.
        EXPECT_EQ(errors, c.errors) << errorsIn(got);
    }
    // Every country is looked at: each refusal is told.
    EXPECT_EQ(fixBytes(layout({{"A", "1,05", "1"}, {"B", "1,0", "1"}, {"C", "x", "1"}})).errors, 2u);
}

// A number that reads two ways, settled by a later number of a file that can be read again: from where
// its reading started, as standard input may start after a line another program read.
// --fix tells its findings in file order, as the check does, those that wait for a later part of the file
// (a number read two ways, a country left open, markup left open to the end) too: the same whether they
// wait in memory or in the scratch file.
TEST(Fix, TellsItsFindingsInFileOrder) {
    // The fixed seed gives the same draws on each run, so a failing round can be met again.
    std::mt19937 random(8);
    for (int round = 0; round < 3000; ++round) {
        const std::string bytes = randomFile(random);
        const Fixed fixed = fixBytes(bytes);
        // Starts at the second finding, so a list of none or one has nothing to compare. Equal
        // lines are allowed, since one line can hold several findings, as two stray values of a
        // region do.
        for (std::size_t i = 1; i < fixed.findings.size(); ++i)
            ASSERT_LE(fixed.findings[i - 1].line, fixed.findings[i].line) << bytes << errorsIn(fixed);
        // The same bytes once more, now with room for a single waiting finding in memory, so that
        // further ones have to go through the scratch file and come back.
        const Fixed spilled = fixBytes(bytes, {}, false, 1);
        // Compared as text, this covers the number of findings, their order, their lines and their
        // wording at once.
        ASSERT_EQ(errorsIn(spilled), errorsIn(fixed)) << bytes;
        ASSERT_EQ(spilled.text, fixed.text) << bytes;
    }
    // In each of these files one finding can be told only late, and the other stands on a
    // different line. Random files may seldom bring such a pair together, so they are written out
    // here.
    const struct {
        std::string bytes;
        FixOptions options;
    } told[] = {
        {layout({{"A", "45,227", "1"}, {"A", "1,0", "2"}}), {}},  // a number read two ways, told at the end
        {"<riigid>\n<![CDATA[\n" + kEesti.substr(9), {}},         // markup left open, and no country
        {layout({{"A", "1,0", "2000000000"}}) + "<pindala>0</pindala>\n", with("--thousands")},  // the units' doubt
        {layout({{"A\xFF", "1,0", "2"}, {"B", "x", "3"}}), {}},  // bytes not UTF-8, told once the file is read
    };
    for (const auto& [bytes, options] : told) {
        const Fixed fixed = fixBytes(bytes, options);
        // Ends the test unless there are exactly two, as the next line reads both by index.
        ASSERT_EQ(fixed.findings.size(), 2u) << errorsIn(fixed);
        // Strictly less, unlike in the random rounds: the two findings are on different lines, so
        // equal lines would mean that one of them was told at the wrong place.
        EXPECT_LT(fixed.findings[0].line, fixed.findings[1].line) << errorsIn(fixed);
    }
}

TEST(Fix, ReadsAFileAgainWhenALaterNumberSettlesAnEarlierOne) {
    // The first round starts at the file's beginning, the second after a whole country that some
    // other reader is taken to have read already.
    for (const std::string before : {"", "<riik><nimi>Z</nimi><rahvaarv>1</rahvaarv><pindala>1</pindala></riik>\n"}) {
        SCOPED_TRACE(before);
        TemporaryFile file;
        fill(file, before + layout({{"A", "1", "1"}, {"B", "1", "45,227"}, {"C", "1.5", "1"}}));
        // Puts the position right after the text of before, where the reading has to start. The
        // second reading must go back to this place and not to byte 0, or country Z would be read
        // as well and the count of 3 below would not hold.
        ASSERT_EQ(std::fseek(file.file, static_cast<long>(before.size()), SEEK_SET), 0);
        std::string text;
        LineInput in = fileInput(file.file);
        // The string is handed over as the sink's first member and comes back to the lambda as its
        // void pointer, hence the cast. Bytes are only appended, so text kept from a first,
        // given-up reading would show in the comparison below.
        const FixResult result = fixCountries(in, with("--thousands"),
                                              {&text,
                                               [](void* t, const char* bytes, std::size_t size) {
                                                   static_cast<std::string*>(t)->append(bytes, size);
                                                   return true;
                                               }},
                                              {nullptr, [](void*, const Finding&) { return true; }});
        EXPECT_FALSE(result.refused);
        EXPECT_EQ(result.countries, 3u);
        // 45,227 reads as a decimal or as a group of three until 1.5 in the next country shows the
        // point to be the decimal mark; the comma then groups, and the area is 45227.
        EXPECT_EQ(text, layout({{"A", "1,0", "1"}, {"B", "1,0", "45227"}, {"C", "1,5", "1"}}));
    }
}

// A country that waits for a later number to settle one of its own is judged whole all the same.
TEST(Fix, ACountryWaitingForALaterNumberIsJudgedWhole) {
    std::vector<std::vector<std::string>> many(64, {"A", "1", "45,227"});
    many.push_back({"B", "1365.9", "45.227"});
    // In the first three cases the second country's 1883.0 settles the 45,227 before it. The error
    // expected is therefore the first country's other trouble, which must not be dropped while
    // that country waits. Populations that look like people are told on the last line, 12 for two
    // countries.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::pair<std::uint64_t, K>> errors;
    } cases[] = {
        {"a name no name line can hold",
         layout({{"a&lt;b", "1", "45,227"}, {"B", "1883.0", "64589"}}),
         {{3, K::kFixReference}}},
        {"a population below 0",
         layout({{"A", "-5", "45,227"}, {"B", "1883.0", "64589"}}),
         {{4, K::kFixPopulationBelowZero}}},
        {"populations that look like people",
         layout({{"A", "1409517397", "45,227"}, {"B", "1883.0", "64589"}}),
         {{12, K::kFixPeople}}},
        {"more numbers of one mark than are told, then one of the other", layout(many), {{325, K::kFixAmbiguous}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fixed got = fixBytes(c.bytes);
        std::vector<std::pair<std::uint64_t, K>> errors;
        for (const Finding& f : got.findings)
            if (severityOf(f.kind) == Severity::kError) errors.emplace_back(f.line, f.kind);
        EXPECT_EQ(errors, c.errors) << errorsIn(got);
        // Even with the waiting number settled, the other error refuses the file, so no text may
        // come out.
        EXPECT_EQ(got.text, "");
    }
}

}  // namespace

namespace {

// Tables: each is written in the layout of its countries, or refused.
TEST(Fix, ReadsTables) {
    // The result that several of the tables share, however they are separated, quoted or encoded.
    const std::string two = layout({{"Eesti", "1365,9", "45227"}, {"L\xC3\xA4ti", "1883,0", "64589"}});
    // The two inputs with zero bytes are built with their length given, 16 and 8, since a string
    // made from the literal alone would end at its first zero byte.
    struct {
        const char* name;
        std::string bytes;
        std::string written;  // empty: refused, with the errors' kinds
        std::vector<K> errors = {};
        FixOptions options = {};
    } const cases[] = {
        {"commas, English headers", "country,population,area\nEesti,1365.9,45227\nL\xC3\xA4ti,1883,64589\n", two},
        {"semicolons, decimal commas, Estonian headers, CR LF, a byte-order mark",
         "\xEF\xBB\xBFnimi;rahvaarv;pindala\r\nEesti;1365,9;45227\r\nL\xC3\xA4ti;1883,0;64589\r\n", two},
        {"tabs, people, an index column as pandas writes it",
         "\tname\tpop\tkm2\n0\tEesti\t1365900\t45227\n1\tL\xC3\xA4ti\t1883000\t64589\n",
         two,
         {},
         with("--people")},
        {"quoted fields with separators, quotes and line ends",
         "Name,Population,Area\n\"Eesti\",\"1,365.9\",45227\n\"L\xC3\xA4ti, \"\"the\"\"\",1883,\"64,589\"\n",
         layout({{"Eesti", "1365,9", "45227"}, {"L\xC3\xA4ti, \"the\"", "1883,0", "64589"}})},
        {"a name's text as it stands: a table has no references",
         "name,pop,area\nTrinidad &amp; Tobago,1,1\nA&#10;B,1,1\n",
         layout({{"Trinidad &amp; Tobago", "1,0", "1"}, {"A&#10;B", "1,0", "1"}})},
        {"long zero-padded numbers, as XML reads them",
         "name,pop,area\nEesti," + std::string(3000, '0') + "1365.9," + std::string(300, '0') + "45227\nL\xC3\xA4ti," +
             std::string(20, '0') + "1883,64589\n",
         two},
        {"a missing column", "name,population\nEesti,1365.9\n", "", {K::kTableError}},
        {"a row with a field too many", "name,population,area\nEesti,1365.9,45,227\n", "", {K::kTableError}},
        {"UTF-16 without a byte-order mark", std::string("n\0a\0m\0e\0,\0p\0o\0p\0", 16), "", {K::kTableError}},
        {"UTF-32", std::string("\xFF\xFE\0\0n\0\0\0", 8), "", {K::kTableError}},
        {"a lone comma in a number, settled by no other", "name;pop;area\nEesti;1365;45,227\n", "", {K::kFixAmbiguous}},
        {"a byte-order mark on a line of its own", "\xEF\xBB\xBF\nname;pop;area\nEesti;1365,9;45227\n",
         layout({{"Eesti", "1365,9", "45227"}})},
        {"a header lacking a column, then rows: a table",
         "Country Name,Population,Area\nEesti,1365.9,45227\n",
         "",
         {K::kTableError}},
        {"a header lacking a column, and nothing after it", "Country Name,Population,Area", "", {K::kTableError}},
        {"a title line with a comma, then the layout: markup", "Riigid, 2023\n" + two.substr(two.find('\n') + 1), two},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fixed got = fixBytes(c.bytes, c.options);
        // One comparison serves both outcomes, because a refused table gives no text and its
        // expected text is empty.
        EXPECT_EQ(got.text, c.written) << errorsIn(got);
        std::vector<K> errors;
        for (const Finding& f : got.findings)
            if (severityOf(f.kind) == Severity::kError) errors.push_back(f.kind);
        // Only the kinds are compared here, in the order told; the lines are not part of these
        // cases.
        EXPECT_EQ(errors, c.errors) << errorsIn(got);
    }
}

// Random countries written as a table, any way a table is written, come out as the same countries in the
// layout.
TEST(Fix, ATableOfRandomCountriesIsWrittenAsItsCountries) {
    // The seed is fixed, so the draws are the same on each run.
    std::mt19937 random(31);
    // Draws a number from 0 to n - 1, so n must not be 0. The generator is held by reference and
    // moves on with each draw.
    const auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    static const char* const kWords[] = {"Eesti",
                                         "L\xC3\xA4ti",
                                         "C\xC3\xB4te d'Ivoire",
                                         "Bosnia, Herzegovina",
                                         "\"Kuu\"",
                                         "A & B",
                                         " Saint ",
                                         "\xE6\x97\xA5\xE6\x9C\xAC",
                                         "x;y",
                                         "t u"};
    static const char* const kHeads[3][4] = {{"nimi", "Name", "COUNTRY", " riik "},
                                             {"rahvaarv", "Population", "pop", "POP"},
                                             {"pindala", "area", "Area_km2", "km2"}};
    for (int round = 0; round < 400; ++round) {
        // The index picks one character of the literal: a comma, a semicolon or a tab.
        const std::string separator(1, ",;\t"[below(3)]);
        const bool people = below(2) == 0, comma = below(2) == 0, index = below(3) == 0;
        const std::string end = below(4) == 0 ? "\r\n" : "\n";
        // A text holding a quote, a line end, a tab or this table's separator has to be quoted;
        // others are quoted one time in four. So a population with a decimal comma is quoted in a
        // table separated by commas, and left to chance in one separated by semicolons.
        const auto field = [&](std::string text) {  // quoted where it must be, and by chance
            if (text.find_first_of("\"\n\r\t" + separator) == std::string::npos && below(4) != 0) return text;
            // Doubles each quote inside the text. The step of 2 passes the pair just made; a
            // smaller one would find the same quote again and never end. The word "Kuu" with its
            // own two quotes comes out with three on each side once the outer ones are added.
            for (std::size_t at = 0; (at = text.find('"', at)) != std::string::npos; at += 2) text.insert(at, "\"");
            return "\"" + text + "\"";
        };
        // One table in eight starts with a byte-order mark. With an index column the header gets
        // an extra heading, id, that names none of the three values, so the columns must be found
        // by their headings and not by their places.
        std::string table = std::string(below(8) == 0 ? "\xEF\xBB\xBF" : "") + (index ? "id" + separator : "") +
                            field(kHeads[0][below(4)]) + separator + field(kHeads[1][below(4)]) + separator +
                            field(kHeads[2][below(4)]) + end;
        std::vector<std::vector<std::string>> countries;
        // One to six countries, so a table always has a row. Names are drawn freely and may
        // repeat.
        for (unsigned n = 1 + below(6); n > 0; --n) {
            const std::string name = kWords[below(std::size(kWords))], area = std::to_string(1 + below(5000000));
            // People, rounded to hundreds a half up; or thousands with one decimal.
            const unsigned count = people ? below(2000000000) : below(30000000);
            // Counts in hundreds of people, which are tenths of a thousand: 71550 gives 71600 /
            // 100 = 716, to be written 71,6. Without --people the number drawn is already in
            // tenths. A count stays below 2000000000, so adding 50 does not overflow.
            const unsigned tenths = people ? (count + 50) / 100 : count;
            const std::string population =
                people ? std::to_string(count)
                       : std::to_string(count / 10) + (comma ? "," : ".") + std::to_string(count % 10);
            // The expected population has a decimal comma whichever mark the table uses. Its
            // single decimal cannot be taken for a group of three digits, so the number reads one
            // way.
            countries.push_back({name, std::to_string(tenths / 10) + "," + std::to_string(tenths % 10), area});
            table += (index ? std::to_string(n) + separator : "") + field(name) + separator + field(population) +
                     separator + field(area) + end;
            if (below(10) == 0) table += end;  // a blank line between rows
        }
        for (auto& c : countries) c[0] = c[0] == " Saint " ? "Saint" : c[0];  // blanks around a name are left out
        const Fixed got = fixBytes(table, with(people ? "--people" : "--thousands"));
        // Stops at the first round that differs and shows that table with its findings.
        ASSERT_EQ(got.text, layout(countries)) << table << errorsIn(got);
    }
}

}  // namespace

namespace {

// Files with countries in every way a tool writes them, and values where no country holds them: --fix
// writes every country they hold, or refuses; never fewer, never a value lost.
TEST(Fix, WritesEveryCountryOrRefuses) {
    std::mt19937 random(28);
    const auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    // Takes a plain array or a std::array alike and returns a std::string, so that the pieces can
    // be joined with +.
    const auto pick = [&](const auto& list) { return std::string(list[below(std::size(list))]); };
    static const char* const kCountryTags[] = {"riik", "Riik", "country", "row", "item"};
    static const char* const kListTags[] = {"riigid", "countries", "data"};
    static const char* const kValueTags[3][3] = {
        {"nimi", "name", "Name"}, {"rahvaarv", "population", "pop"}, {"pindala", "area", "AREA"}};
    int written = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::vector<std::string>> countries;
        // Set as soon as the file holds something that no country carries into the output. From
        // then on a refusal is the only right outcome, however many good countries stand beside
        // it.
        bool lost = false;
        const std::string list = pick(kListTags);
        std::string file = below(2) ? "<?xml version=\"1.0\"?>\n" : "";
        file += "<" + list + ">\n";
        // The tag is drawn once and used for both ends, so the element is well formed; the index i
        // says which of the three values it is.
        const auto value = [&](int i, const std::string& text) {
            const std::string tag = kValueTags[i][below(3)];
            return "<" + tag + ">" + text + "</" + tag + ">";
        };
        // Calling this also marks the round as lost, so it may be called only where its text
        // really goes into the file.
        const auto stray = [&] {  // a value no country holds
            lost = true;
            const int i = static_cast<int>(below(3));
            return value(i, i == 0 ? "Kadunud" : "7");
        };
        const bool group = below(4) == 0;
        if (group) file += "<euroopa>\n";
        for (unsigned n = below(5); n > 0; --n) {
            // Numbered by the countries so far, so the names in a file differ and a country left
            // out or out of place is seen in the comparison.
            const std::string name = "Riik " + std::to_string(countries.size());
            const std::string people = std::to_string(below(100000)) + "," + std::to_string(below(10));
            const std::string area = std::to_string(1 + below(1000000));
            countries.push_back({name, people, area});
            const std::string tag = pick(kCountryTags);
            if (below(4) == 0) {  // values as attributes
                file += "<" + tag + " nimi=\"" + name + "\" rahvaarv=\"" + people + "\" pindala=\"" + area + "\"/>\n";
                // A country written with attributes is complete here and skips the stray values
                // below.
                continue;
            }
            std::vector<std::string> values = {value(0, name), value(1, people), value(2, area)};
            // The values stand in any order in the file, while the expected text keeps name,
            // population and area.
            std::shuffle(values.begin(), values.end(), random);
            file += "<" + tag + ">\n";
            for (const std::string& v : values) file += "  " + v + "\n";
            // The extra element puts the stray value one level deeper than the country's own
            // values.
            if (below(20) == 0) file += "  <muu>" + stray() + "</muu>\n";  // inside an element of the country
            file += "</" + tag + ">\n";
            if (below(20) == 0) file += stray() + "\n";  // between countries
        }
        if (group) file += "</euroopa>\n";
        if (below(20) == 0) file += stray() + "\n";
        if (below(15) == 0) {  // markup left open to the end, swallowing a country
            lost = true;
            // The comment, the CDATA section or the attribute's quote is never closed, so the
            // whole country X after it is swallowed. It is not added to the countries, since a
            // refusal is due.
            file += pick(std::array{"<!--\n", "<![CDATA[\n", "<info a=\"\n"}) + std::string("<riik><nimi>X</nimi>") +
                    "<rahvaarv>1</rahvaarv><pindala>1</pindala></riik>\n";
        }
        // A file with nothing lost keeps its end tag; where a refusal is due in any case, the tag
        // is left off half the time.
        if (!lost || below(2)) file += "</" + list + ">\n";
        FixOptions options;
        // The unit is said, so that figures drawn at random are not refused because it is unclear
        // what they count.
        options.units.thousands = true;
        const Fixed got = fixBytes(file, options);
        // A file without countries is to be refused as well, even where nothing in it is lost.
        if (countries.empty() || lost) {
            ASSERT_FALSE(got.written) << file << got.text;
        } else {
            // The exact text is asked for: each country, in file order, with its own three values.
            ASSERT_EQ(got.text, layout(countries)) << file << errorsIn(got);
        }
        (got.written ? written : refused) += 1;
    }
    // Guards the test itself: should the files drawn nearly all go one way, the other outcome
    // would hardly be tried. About one round in five has no country, which alone gives some 600
    // refusals out of 3000.
    EXPECT_GT(written, 300);
    EXPECT_GT(refused, 300);
}

}  // namespace
