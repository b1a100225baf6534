// Tests of tihedus-check's comparison: the findings each kind of file gets.
#include "check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "country_files.h"
#include "reader.h"

namespace {

// One finding as the tests compare it. The message is the finished text from describe, made while
// the sink runs, so nothing here depends on the Finding still being there after the call.
struct Found {
    std::uint64_t line;
    FindingKind kind;
    std::string message;
};

using K = FindingKind;

// What one run of the check gave: its own totals, and what the sink was told. The two are kept
// apart so that a test can hold the totals against the findings that came through.
struct Checked {
    CheckResult result;
    // In the order the sink was told them. The note is left out because result.errors and
    // result.warnings do not count it; with it in the list, the sums compared in the tests would
    // be one off.
    std::vector<Found> findings;  // but the note that points to --fix, which is not counted
    // Empty when no such note came, which is itself something the tests ask for.
    std::string pointer;          // that note, told first, at line 1
};

// Runs the check on an input already set up, so that a test can choose how the bytes are read as
// well as how many findings may wait in memory. The input is taken by reference and is used up by
// the run, so comparing two runs takes two inputs.
Checked check(LineInput& in, std::size_t mostHeld = kMostHeldInMemory) {
    Checked c;
    // The sink is a context pointer with a lambda that captures nothing, so the results reach it
    // through the address of c. That address need only hold until checkCountries returns.
    c.result = checkCountries(in, 3,
                              {&c,
                               [](void* context, const Finding& f) {
                                   Checked& c = *static_cast<Checked*>(context);
                                   if (f.kind != K::kOtherLayout)
                                       c.findings.push_back({f.line, f.kind, describe(f)});
                                   else if (c.findings.empty() && c.pointer.empty() && f.line == 1)
                                       c.pointer = describe(f);
                                   else
                                       ADD_FAILURE() << "the pointer to --fix not first: " << describe(f);
                                   // True asks for the next finding. A sink that gives false ends
                                   // the check early, as StopsWhenTheSinkRefuses shows.
                                   return true;
                               }},
                              mostHeld);
    return c;
}

// The same check on bytes in memory. The input gets a name because the other overload takes a
// reference that a temporary cannot bind to; bytes lives until that call is over.
Checked check(const std::string& bytes, std::size_t mostHeld = kMostHeldInMemory) {
    LineInput in = memoryInput(bytes);
    return check(in, mostHeld);
}

const std::string kEesti = group("Eesti", "1365,9", "45227");
const std::string kLati = group("L\xC3\xA4ti", "1883,0", "64589");
const std::string kLeedu = group("Leedu", "2794,1", "65300");

std::string list(const std::string& countries) { return "<riigid>\n" + countries + "</riigid>\n"; }

// Used to build padding of a known size: repeat(" \t", 126) is 252 bytes, which with the five
// digits of 45227 makes 257, just past 256. The no-break space takes two bytes, so 126 of them are
// 252 as well, and the thin space three, so 84 do the same.
std::string repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// Each byte followed by a NUL: UTF-16, little-endian, for ASCII text.
std::string utf16(const std::string& ascii) {
    std::string wide;
    // The braces add the two characters as a list. A string literal holding the NUL would be taken
    // to end there, and the zero byte would be lost.
    for (const char c : ascii) wide += {c, '\0'};
    return wide;
}

// What a case expects of a finding. The wording is left out, so a message can be rephrased without
// touching the tables of cases.
struct Want {
    std::uint64_t line;
    FindingKind kind;
};

// One file and the findings it must get, in the order they are told. The bytes are a std::string,
// since some cases hold NUL bytes, at which a plain C string would end.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<Want> findings;
};

// Checks a case from two sides: the findings one by one against the table, and then the check's
// own totals against the severities of the kinds expected.
void expectFindings(const Case& c) {
    SCOPED_TRACE(c.name);
    const Checked got = check(c.bytes);
    // All findings written out, so that a failure shows the whole list; one extra finding early on
    // would otherwise show just as a puzzling pair of line numbers.
    std::string all;
    for (const Found& f : got.findings)
        all += std::to_string(f.line) + " (kind " + std::to_string(static_cast<int>(f.kind)) + "): " + f.message + "\n";
    // Stops here when the counts differ, because the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(got.findings.size(), c.findings.size()) << all;
    std::uint64_t errors = 0;
    for (std::size_t i = 0; i < c.findings.size(); ++i) {
        EXPECT_EQ(got.findings[i].line, c.findings[i].line) << all;
        EXPECT_EQ(got.findings[i].kind, c.findings[i].kind) << all;
        // The comparison adds 1 for an error and 0 otherwise, so what is left over from the number
        // of findings must be the warnings.
        errors += severityOf(c.findings[i].kind) == Severity::kError;
    }
    EXPECT_EQ(got.result.errors, errors);
    EXPECT_EQ(got.result.warnings, c.findings.size() - errors);
}

// Files the report reads as they say: no error, and a warning only where
// the file likely means something else.
TEST(CheckCountries, ReadAsTheFileSays) {
    const Case cases[] = {
        {"the sample's layout", list(kEesti + kLati), {}},
        {"tags with namespace prefixes, as ElementTree writes them",
         "<ns0:riigid "
         "xmlns:ns0=\"urn:v\">\n<ns0:riik>\n<ns0:nimi>Eesti</ns0:nimi>\n<ns0:rahvaarv>1365,9</ns0:rahvaarv>\n"
         "<ns0:pindala>45227</ns0:pindala>\n</ns0:riik>\n</ns0:riigid>\n",
         {}},
        {"CR LF",
         "<riigid>\r\n<riik>\r\n<nimi>Eesti</nimi>\r\n<rahvaarv>1365,9</rahvaarv>\r\n<pindala>45227</pindala>"
         "\r\n</riik>\r\n</riigid>\r\n",
         {}},
        {"attributes and blanks",
         "<riigid kind=\"x\">\n  <riik id=\"1\">\n <nimi keel=\"et\">Eesti</nimi>\n"
         "<rahvaarv> +1365,9 </rahvaarv>\n<pindala>45227 </pindala>\n</riik>\n</riigid>\n",
         {}},
        {"a whole number of thousands", list(group("A", "1365", "45227")), {}},
        {"anything on opening and closing lines",
         "<riigid>\n<riik><!-- first -->\n<nimi>A</nimi>\n<rahvaarv>1,0"
         "</rahvaarv>\n<pindala>1</pindala>\n\n</riigid>\n",
         {}},
        {"lines after the end line", list(kEesti) + "\n<!-- done -->\nanything\n", {}},
        {"U+2028, U+2029 or U+0085 alone after <riik>, line ends to some tools and text to XML: no name",
         "<riigid>\n<riik>\xE2\x80\xA8\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n</riik>\n"
         "<riik>\xC2\x85 "
         "\xE2\x80\xA9\n<nimi>B</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n</riik>\n</riigid>\n",
         {}},
        {"character references to blanks and separators alone after <riik>, as the characters themselves: no name",
         "<riigid>\n<riik>&#32;&#x9;\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n</riik>\n"
         "<riik>&#10;&#x2028;&#8233;&#x85;\n<nimi>B</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n</riik>\n"
         "</riigid>\n",
         {}},
        {"a reference to another character alone after <riik>: a name no country holds",
         "<riigid>\n<riik>&#x2027;\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n</riik>\n</"
         "riigid>\n",
         {{2, K::kLoose}}},
        {"a byte-order mark", "\xEF\xBB\xBF" + list(kEesti), {{1, K::kByteOrderMark}}},
        {"a declaration on the list's line",
         "<?xml version=\"1.0\"?><riigid>\n" + kEesti + "</riigid>\n",
         {{1, K::kDeclaration}}},
        {"an area of 0",
         list(group("A", "1,0", "0") + group("B", "0,0", "0")),
         {{5, K::kAreaZero}, {9, K::kPopulationZero}, {10, K::kAreaZero}}},
        {"a negative area", list(group("A", "1,0", "-5")), {{5, K::kAreaBelowZero}}},
        {"a negative population", list(group("A", "-3", "2")), {{4, K::kPeopleBelowZero}}},
        {"an empty name", list(group("", "1,0", "1")), {{3, K::kEmptyName}}},
        {"blanks around a name", list(group(" A ", "1,0", "1")), {{3, K::kBlanksAroundName}}},
        {"a reference in a name", list(group("A &amp; B", "1,0", "1")), {{3, K::kReference}}},
        {"references in names that --fix refuses",
         list(group("A &foo; B", "1,0", "1") + group("&#60;x", "1,0", "1")),
         {{3, K::kReferenceRefused}, {8, K::kReferenceRefused}}},
        {"blanks around a name that holds a reference, told in that order",
         list(group(" A &amp; B ", "1,0", "1")),
         {{3, K::kBlanksAroundName}, {3, K::kReference}}},
        {"unit words", list(group("A", "1365,9 tuhat", "45227 km\xC2\xB2")), {{4, K::kUnitWord}, {5, K::kUnitWord}}},
        {"no end line", "<riigid>\n" + kEesti, {{6, K::kNoEndLine}}},
        {"an indented end line and nothing after it",
         "<riigid>\n" + kEesti + "  </riigid>\n",
         {{7, K::kListEndNotEnd}}},
        {"a list's end read as a country's closing line, with countries after it: told in its place",
         "<riigid>\n<riik>\n<nimi>W</nimi>\n<rahvaarv>10,5</rahvaarv>\n<pindala>100</pindala>\n</riigid>\n<riik>\n"
         "<nimi>W</nimi>\n<rahvaarv>10,5</rahvaarv>\n<pindala>100</pindala>\n</riik>\n<riik>\n<nimi>X</nimi\n"
         "<rahvaarv>51,5</rahvaarv>\n<pindala>500</pindala>\n</riik>\n",
         {{6, K::kListEndNotEnd}, {8, K::kNameTwice}}},
        {"capital and English tags, told once each",
         "<riigid>\n<riik>\n<Nimi>A</Nimi>\n<population>1,0</population>\n<pindala>1</pindala>\n</riik>\n"
         "<riik>\n<Nimi>B</Nimi>\n<population>2,0</population>\n<pindala>1</pindala>\n</riik>\n</riigid>\n",
         {{3, K::kOtherTag}, {4, K::kOtherTag}}},
        {"an empty file", "", {{1, K::kEmptyFile}}},
        // Padding past the room kept for a number's text: blanks around a
        // number say nothing, whichever blanks they are and however many.
        {"an area padded with mixed blanks past 256 bytes",
         list(group("Eesti", "1365,9", "45227" + repeat(" \t", 126))),
         {}},
        {"an area led by mixed blanks past 256 bytes",
         list(group("Eesti", "1365,9", repeat(" \t", 126) + "45227")),
         {}},
        {"a population padded with no-break spaces past 256 bytes",
         list(group("Eesti", "1365,9" + repeat("\xC2\xA0", 126), "45227")),
         {}},
        {"a population padded with thin spaces past 256 bytes",
         list(group("Eesti", "1365,9" + repeat("\xE2\x80\x89", 84), "45227")),
         {}},
        // A second element for a value that says the same number in other
        // words is no second number: past 256 bytes it is told so already.
        {"a second population, the same number with a blank after it",
         "<riigid>\n<riik>\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n"
         "<rahvaarv>1,0 </rahvaarv>\n</riik>\n</riigid>\n",
         {}},
        {"a second area, the same number with a leading zero",
         "<riigid>\n<riik>\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n"
         "<pindala>01</pindala>\n</riik>\n</riigid>\n",
         {}},
    };
    // Each case gets an input of its own, so their order does not matter. A failed ASSERT returns
    // from expectFindings alone, and the cases after it still run.
    for (const Case& c : cases) expectFindings(c);
}

// Files the report reads other than they say: an error at or before the
// first line of the first country misread.
TEST(CheckCountries, MisreadingsAreErrors) {
    const Case cases[] = {
        {"a declaration as line 1",
         "<?xml version=\"1.0\"?>\n" + list(kEesti + kLati),
         {{1, K::kListLater}, {8, K::kUnreadAfterSlash}}},
        {"a comment of three lines after the list's opening",
         "<riigid>\n<!--\nnote\n-->\n" + kEesti + "</riigid>\n",
         {{2, K::kLinesTooMany}, {7, K::kMadeUpListEnd}}},
        {"a blank line between two countries",
         "<riigid>\n" + kEesti + "\n" + kLati + kLeedu + "</riigid>\n",
         {{7, K::kLinesTooMany}, {13, K::kUnreadAfterSlash}}},
        {"an area's end tag on a line of its own: the country after it is read by none",
         "<riigid>\n<riik>\n<nimi>Eesti</nimi>\n<rahvaarv>1365,9</rahvaarv>\n<pindala>45227\n</pindala>\n</riik>\n" +
             kLati + "</riigid>\n",
         {{8, K::kUnreadAfterAreaEnd}}},
        {"a comment line after a country's values: the country after it is read by none",
         "<riigid>\n<riik>\n<nimi>Eesti</nimi>\n<rahvaarv>1365,9</rahvaarv>\n<pindala>45227</pindala>\n<!-- x "
         "-->\n</riik>\n" +
             kLati + "</riigid>\n",
         {{8, K::kUnreadAfterLinesTooMany}}},
        {"a riik line twice: the first holds no value, and is to be deleted",
         "<riigid>\n<riik>\n" + kEesti + kLati + "</riigid>\n",
         {{2, K::kLinesTooMany}, {8, K::kUnreadAfterSlash}}},
        {"a point in a population", list(group("Eesti", "1365.9", "45227")), {{4, K::kPopulationSlip}}},
        {"two decimals", list(group("A", "1883,05", "1")), {{4, K::kPopulationRound}}},
        {"a trailing zero", list(group("A", "1365,90", "1")), {{4, K::kPopulationSlip}}},
        {"a grouped area", list(group("A", "1,0", "64 589")), {{5, K::kAreaSlip}}},
        {"an area with a fraction", list(group("A", "1,0", "45227.5")), {{5, K::kAreaNotWhole}}},
        {"an area beyond 32 bits", list(group("A", "1,0", "3000000000")), {{5, K::kAreaBeyond}}},
        {"a population that is not a number", list(group("A", "palju", "1")), {{4, K::kNotNumber}}},
        {"three digits before a lone separator in a population: two readings",
         list(group("A", "103,000", "1")),
         {{4, K::kAmbiguous}}},
        {"... and in an area", list(group("A", "1", "103.000")), {{5, K::kAmbiguous}}},
        {"an empty element for the area",
         "<riigid>\n<riik>\n<nimi>Eesti</nimi>\n<rahvaarv>1365,9</rahvaarv>\n"
         "<pindala/>\n</riik>\n</riigid>\n",
         {{5, K::kNotNumber}}},
        {"a comment in a name, and no area",
         "<riigid>\n<riik>\n<nimi>Ees<!-- x -->ti</nimi>\n<rahvaarv>1365,9</rahvaarv>\n</riik>\n</riigid>\n",
         {{2, K::kMissingRead}}},
        {"a comment in place of the area",
         "<riigid>\n<riik>\n<nimi>Eesti</nimi>\n<rahvaarv>1365,9</rahvaarv>\n"
         "<!-- puudub -->\n</riik>\n</riigid>\n",
         {{2, K::kMissingRead}}},
        {"a missing area line",
         "<riigid>\n<riik>\n<nimi>Eesti</nimi>\n<rahvaarv>1365,9</rahvaarv>\n</riik>\n" + kLati + kLeedu +
             "</riigid>\n",
         {{2, K::kMissingRead}, {6, K::kLinesMissing}}},
        {"the population and area swapped",
         "<riigid>\n<riik>\n<nimi>A</nimi>\n<pindala>45227</pindala>\n"
         "<rahvaarv>1365,9</rahvaarv>\n</riik>\n" +
             kLati + "</riigid>\n",
         {{4, K::kValueOrder}}},
        // The country after it is still read from where the file says it:
        // its name from the line of its </riik>.
        {"other markup read as a country, then a country that ends on its name's line",
         "<riigid>\n<allikas>\n<nimi>Statistikaamet</nimi>\n<aasta>2024</aasta>\n<url>x</url>\n</allikas>\n"
         "<riik><rahvaarv>2,0</rahvaarv><pindala>2</pindala>\n<nimi>A</nimi></riik>\n<x>2,0</x>\n<x>2</x>\n<x/>\n"
         "</riigid>\n",
         {{2, K::kMadeUpValues}, {3, K::kLoose}}},
        {"other markup read as a country",
         "<riigid>\n" + kEesti +
             "<allikas>\n<nimi>Statistikaamet</nimi>\n<aasta>2024</aasta>\n"
             "<url>x</url>\n</allikas>\n" +
             kLati + "</riigid>\n",
         {{7, K::kMadeUpValues}, {8, K::kLoose}}},
        {"renamed value tags",
         "<riigid>\n<riik>\n<name>Eesti</name>\n<population>1365.9</population>\n"
         "<area>45 227</area>\n</riik>\n</riigid>\n",
         {{4, K::kPopulationSlip}}},
        {"the whole list on line 1",
         "<riigid><riik><nimi>A</nimi><rahvaarv>1,0</rahvaarv><pindala>1</pindala>"
         "</riik><riik><nimi>B</nimi><rahvaarv>1,0</rahvaarv><pindala>1</pindala></riik>"
         "</riigid>\n",
         {{1, K::kUnreadLine1}}},
        {"CR alone as the line end",
         "<riigid>\r<riik>\r<nimi>A</nimi>\r<rahvaarv>1,0</rahvaarv>\r<pindala>1"
         "</pindala>\r</riik>\r</riigid>\r",
         {{1, K::kUnreadLine1CR}}},
        {"a slip on a line joined with the next tag",
         "<riigid>\n<riik>\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>6 678 845</pindala></riik>\n" + kLati +
             kLeedu + "</riigid>\n",
         {{5, K::kAreaSlip}, {5, K::kTwoOnALine}}},
        {"two slips of one kind in a row, each its own shift",
         "<riigid>\n<riik>\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala></riik>\n<riik>\n<nimi>B</"
         "nimi>\n"
         "<rahvaarv>2,0</rahvaarv>\n<pindala>2</pindala></riik>\n" +
             kLati + "</riigid>\n",
         {{5, K::kTwoOnALine}, {9, K::kTwoOnALine}}},
        {"two elements on the opening line",
         "<riigid>\n<riik><nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1"
         "</pindala>\n</riik>\n</riigid>\n",
         {{2, K::kValueEarly}}},
        {"a country after the list's end", list(kEesti) + kLati, {{8, K::kUnreadAfterList}}},
        {"a file cut inside a country", "<riigid>\n" + kEesti + "<riik>\n<nimi>B</nimi>\n", {{7, K::kUnreadCut}}},
        {"two different names",
         "<riigid>\n<riik>\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n"
         "<nimi>B</nimi>\n</riik>\n</riigid>\n",
         {{6, K::kTwice}}},
        {"two populations that differ only in their decimals",
         "<riigid>\n<riik>\n<nimi>A</nimi>\n<rahvaarv>1,5</rahvaarv>\n<pindala>1</pindala>\n"
         "<rahvaarv>15</rahvaarv>\n</riik>\n</riigid>\n",
         {{6, K::kTwice}}},
        {"CDATA in a name", list(group("<![CDATA[A & B]]>", "1,0", "1")), {{3, K::kNameMarkup}}},
        {"an indented end line with a country after it",
         "<riigid>\n" + kEesti + " </riigid>\n" + kLati,
         {{7, K::kListEnd}}},
        {"the end of a comment begun a line before: deleting it would swallow the country",
         "<riigid>\n" + kEesti +
             "<riik><!--\n-->\n<nimi>B</nimi>\n<rahvaarv>3</rahvaarv>\n<pindala>4</pindala>\n</riik>\n</riigid>\n",
         {{8, K::kLineTooManyMarkupEnd}}},
        {"another value's unit word", list(group("A", "1,0", "5 tuhat")), {{5, K::kWrongUnit}}},
        {"a table whose header is wider than a page",
         "nimi,rahvaarv,pindala," + std::string(5000, 'x') + "\nEesti,1365.9,45227,\n",
         {{1, K::kTable}}},
        {"a table whose lines end in CR alone", "nimi,rahvaarv,pindala\rEesti,1365.9,45227\r", {{1, K::kTable}}},
        {"a table whose header lacks a column, with rows enough to seem countries",
         "Country Name,Population,Area\n" +
             [] {
                 // Twelve rows, "R0,1000,100" to "R11,1000,100", built by a lambda called on the
                 // spot so that the case can stay in the table. The one finding expected is for
                 // the table as a whole, at its header, and none for a row.
                 std::string rows;
                 for (int i = 0; i < 12; ++i) rows += "R" + std::to_string(i) + ",1000,100\n";
                 return rows;
             }(),
         {{1, K::kTable}}},
        {"a table after a byte-order mark on a line of its own",
         "\xEF\xBB\xBF\n\nname;pop;area\nA;1;2\n",
         {{3, K::kTable}}},
        {"a title line with a comma, then the layout, which the report reads",
         "Riigid, 2023\n" + kEesti + "</riigid>\n",
         {}},
        {"the sample in UTF-16: one error, for the whole file", utf16(list(kEesti + kLeedu)), {{1, K::kNotUtf8}}},
        {"... in place of what its first line seemed to hold", "\xFE\xFF<riik>s<i", {{1, K::kNotUtf8}}},
        {"... though that line held loose values told while it was read",
         [] {
             std::string many = "<" + std::string(31, '\0');
             for (int i = 0; i < 12; ++i) many += "<riik>s";  // more than wait to be paired
             return many;
         }(),
         {{1, K::kNotUtf8}}},
        {"a table past a first line of 64 KiB is no table: the line's findings stand",
         "<riik>" + std::string(1 << 16, 'x') + "</riik>\nname,pop,area\n",
         {{1, K::kLoose}, {1, K::kUnreadLine1}}},
    };
    for (const Case& c : cases) expectFindings(c);
}

// Findings in file order, the same from a file read a few bytes at a time
// and when all but one wait in a scratch file, and the report's own count
// of countries.
TEST(CheckCountries, AgreesWithItselfAndTheReportOnRandomFiles) {
    // A fixed seed, so that a file that fails in one run comes up again in the same round of the
    // next, as long as randomFile draws on this generator alone.
    std::mt19937 random(16);
    for (int round = 0; round < 3000; ++round) {
        const std::string bytes = randomFile(random);
        const Checked got = check(bytes);
        // Asked before the comparisons below, which would agree about nothing if the input had not
        // been read.
        ASSERT_TRUE(got.result.read);
        // The totals count what the sink was told, less the note that points to --fix, which check
        // keeps apart.
        ASSERT_EQ(got.result.errors + got.result.warnings, got.findings.size());
        // Neighbours are compared, starting from the second. Equal lines are allowed, as one line
        // can have more than one finding.
        for (std::size_t i = 1; i < got.findings.size(); ++i)
            ASSERT_LE(got.findings[i - 1].line, got.findings[i].line) << bytes;
        // The same bytes with room for one finding in memory; the others wait in the scratch file
        // and must come back the same and in the same order. The default limit was used for the
        // first run, so a difference points to the way there and back.
        const Checked spilled = check(bytes, 1);
        // Comes before the sizes are compared, so that findings reported as lost fail under that
        // name and not as a shorter list.
        ASSERT_FALSE(spilled.result.lost);
        ASSERT_EQ(spilled.findings.size(), got.findings.size()) << bytes;
        for (std::size_t i = 0; i < got.findings.size(); ++i) {
            ASSERT_EQ(spilled.findings[i].kind, got.findings[i].kind) << bytes;
            ASSERT_EQ(spilled.findings[i].message, got.findings[i].message) << bytes;
        }

        TemporaryFile file;
        fill(file, bytes);
        // With no temporary file to be had, the test ends here without failing. The comparisons in
        // memory for this round are done by then, which is why the file comes last.
        if (file.file == nullptr) return;
        // Goes through the sizes 1 to 7 in turn: round 0 reads with 1, round 6 with 7, round 7
        // with 1 again. Sizes this small make tags, numbers and multi-byte characters fall across
        // the edge between two reads. The file is declared before the input and so outlives it.
        LineInput in = fileInput(file.file, 1 + round % 7);
        const Checked chunked = check(in);
        ASSERT_EQ(chunked.findings.size(), got.findings.size()) << bytes;
        for (std::size_t i = 0; i < got.findings.size(); ++i) {
            ASSERT_EQ(chunked.findings[i].line, got.findings[i].line);
            ASSERT_EQ(chunked.findings[i].message, got.findings[i].message);
        }
        // The count of countries is compared apart from the findings, since a country read without
        // a slip leaves no finding that would show it missing.
        ASSERT_EQ(chunked.result.countries, got.result.countries);
    }
}

// A name whose line streams past the reader's buffer is held by the check once, the report's reading of it
// by its start, length and hash: what it finds is what it finds with the name held whole.
TEST(CheckCountries, ANameOfALongLineIsComparedWhole) {
    // Both names are 150 bytes long and differ in the last byte alone. Start and length are the
    // same for the two, so it takes the hash, or the whole text, to tell them apart.
    const std::string a(150, 'a'), b = std::string(149, 'a') + "b";
    // The order matters: the checks at the end of the test pick files by index, so a file added in
    // the middle moves them. The one with two-byte letters has names of 302 bytes, with the letter
    // at offsets 150 and 151, to be kept whole wherever the reads happen to split it.
    const std::string files[] = {
        list(group(a, "1,0", "1") + group(a, "2,0", "2")),  // the same, listed twice
        list(group(a, "1,0", "1") + group(b, "2,0", "2")),  // the same start
        list("<riik>\n<nimi>" + a +
             "<![CDATA[x]]></nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n"
             "</riik>\n"),  // read shorter
        list("<riik>\n<nimi a=\">\">" + a + "</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n</riik>\n"),
        list(group(a, "1,0", "1") + "\n" + group(b, "2,0", "2") + group(a, "3,0", "3")),  // misread one late
        list(group(a + "\xC3\xA4" + a, "1,0", "1") + group(a + "\xC3\xA4" + b, "1,0", "1")),
        // The report reads a name as long as the file's, the same but for its last byte.
        list("<riik nimi=\"" + b + "\">\n<!-- <nimi>" + a +
             "</nimi> -->\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n</riik>\n"),
    };
    for (const std::string& bytes : files) {
        const Checked whole = check(bytes);
        TemporaryFile file;
        fill(file, bytes);
        if (file.file == nullptr) return;
        // 32 is far below the 150 bytes of the shortest name here, so the line cannot be held in
        // one piece, while the run on the string above serves as the measure for it.
        LineInput in = fileInput(file.file, 32);
        const Checked streamed = check(in);
        ASSERT_EQ(streamed.findings.size(), whole.findings.size()) << bytes;
        for (std::size_t i = 0; i < whole.findings.size(); ++i) {
            EXPECT_EQ(streamed.findings[i].line, whole.findings[i].line) << bytes;
            EXPECT_EQ(streamed.findings[i].message, whole.findings[i].message) << bytes;
        }
        // The totals and the count of countries are compared too, beyond the findings one by one.
        EXPECT_EQ(streamed.result.errors, whole.result.errors) << bytes;
        EXPECT_EQ(streamed.result.countries, whole.result.countries) << bytes;
    }
    // Agreement alone would also hold if both ways of reading were wrong alike, so three files are
    // pinned down. In files[1] the names differ in the last byte and nothing is misread: no error.
    // In files[2] the name holds CDATA, and in files[6] the name in the comment is not the one in
    // the attribute: both must give errors.
    EXPECT_EQ(check(files[1]).result.errors, 0u);
    EXPECT_GT(check(files[2]).result.errors, 0u);
    EXPECT_GT(check(files[6]).result.errors, 0u);
}

// A finding keeps no more of a name than its message quotes, however long the name: findings that wait
// to be told cost what their messages do.
TEST(CheckCountries, AFindingKeepsWhatItsMessageQuotes) {
    // Long enough that a finding keeping the whole name would go over the limits below by far.
    const std::string name(100000, 'a');
    const std::string bytes = list(group(" " + name, "1,0", "1") + group(" " + name, "1,0", "1") + "\n" +
                                   group(name + "<b>x</b>", "1,0", "1") + group(name, "1,0", "1"));
    LineInput in = memoryInput(bytes);
    std::size_t findings = 0;
    // Calls checkCountries itself, since check keeps just the described text and the limits here
    // are on the fields of the Finding. The context is the counter.
    checkCountries(in, 3, {&findings, [](void* count, const Finding& f) {
                               ++*static_cast<std::size_t*>(count);
                               // Goes over the fields by pointer, so the strings are measured
                               // where they are and not copied. The fix is measured apart, as it
                               // has a limit of its own.
                               for (const std::string* text : {&f.said, &f.read, &f.meant, &f.otherFix})
                                   EXPECT_LE(text->size(), kQuotedBytes + 4) << describe(f);
                               EXPECT_LE(f.fix.size(), kQuotedFixBytes + 20) << describe(f);
                               return true;
                           }});
    // The limits are tested inside the sink, so they would pass unseen if it were never called.
    // This makes sure that there was something to measure.
    EXPECT_GE(findings, 3u);
}

// A sink that refuses stops the check at once: nothing more is gathered.
TEST(CheckCountries, StopsWhenTheSinkRefuses) {
    std::string bytes = "<riigid>\n";
    // Each population is written with a point, the slip that the case with 1365.9 covers, so the
    // first country already gives the sink something to refuse and a thousand more chances to be
    // called follow.
    for (int i = 0; i < 1000; ++i) bytes += group("A", "1.5", "1");
    bytes += "</riigid>\n";
    LineInput in = memoryInput(bytes);
    int told = 0;
    const CheckResult result = checkCountries(in, 3, {&told, [](void* count, const Finding&) {
                                                          ++*static_cast<int*>(count);
                                                          // Refuses from the first call on. A second call
                                                          // would show as told being 2.
                                                          return false;
                                                      }});
    // One call, the flag that the run was cut short, and fewer countries than the file holds:
    // together they show that the reading stopped as well, and not just the telling.
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(result.stopped);
    EXPECT_LT(result.countries, 1000u);
}

}  // namespace

namespace {

// Lines of a file, and back.
std::vector<std::string> linesOf(const std::string& bytes) {
    // A last line without a line feed counts as a line, and a line feed at the very end does not
    // start another: "a\n\nb" gives "a", "" and "b", "a\n" gives "a" alone, and empty bytes give
    // no lines.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t lf = bytes.find('\n', at);
        // Where no line feed is left, lf is npos and the length asked for is far too large; substr
        // then cuts it to what there is, which is the last line.
        lines.push_back(bytes.substr(at, lf - at));
        at = lf == std::string::npos ? bytes.size() : lf + 1;
    }
    return lines;
}

// Undoes linesOf for bytes that end in a line feed. Bytes that do not end in one gain it here.
std::string joined(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\n";
    return bytes;
}

// The first error's advice, done as it says: false where it says nothing this can do.
bool follow(const Finding& f, std::vector<std::string>& lines, const std::string& missing) {
    // Findings count lines from 1, the vector from 0. The reference is good until a line is added
    // or taken out, which is why the steps below call this again after such a change.
    const auto at = [&](std::uint64_t n) -> std::string& { return lines[static_cast<std::size_t>(n - 1)]; };
    const auto split = [&](std::uint64_t n, const std::string& tag) {  // a line break before the tag
        // Looks from the second byte on, so that a tag opening the line is passed over and the
        // first part is never left empty. The tag must be there: without it where is npos and
        // substr throws. In "<pindala>45227</pindala></riik>" the tag "</riik>" is found at 24.
        const std::size_t where = at(n).find(tag, 1);
        // Index n is the place just after line n. The tail is copied before the insertion moves
        // the lines, and the line itself is cut only afterwards, through a fresh reference.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(n), at(n).substr(where));
        at(n).resize(where);
    };
    // Indexed by f.field: 0 for the name, 1 for the population, 2 for the area.
    static const char* const kTags[] = {"<nimi>", "<rahvaarv>", "<pindala>"};
    // The same numbering moved up by one, to make room for <riik> in front: f.other of 0 gives
    // "<nimi>", and 3 gives "</riik>".
    static const char* const kParts[] = {"<riik>", "<nimi>", "<rahvaarv>", "<pindala>", "</riik>"};
    switch (f.kind) {
        case FindingKind::kListLater:
        case FindingKind::kLinesTooMany:
        case FindingKind::kLineTooMany: {
            const std::uint64_t from = f.kind == FindingKind::kListLater ? 1 : f.lines[0];
            const std::uint64_t count = f.kind == FindingKind::kLineTooMany ? 1 : f.count;
            // The range is half open: for the three comment lines after the first country, from is
            // 7 and count 3, and indexes 6, 7 and 8 go.
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from - 1),
                        lines.begin() + static_cast<std::ptrdiff_t>(from - 1 + count));
            return true;
        }
        case FindingKind::kPopulationSlip:
        case FindingKind::kPopulationRound:
        case FindingKind::kAreaSlip:
        case FindingKind::kAreaSlipFraction:
        case FindingKind::kAmbiguous:  // its first reading: the thousands grouped
            // The fix takes the place of the whole line, so it has to carry the tags along with
            // the number.
            at(f.line) = f.fix;
            return true;
        // "<riik><nimi>Eesti</nimi>" is cut before "<nimi>", which leaves "<riik>" on its line and
        // puts the name on the next.
        case FindingKind::kValueEarly: split(f.line, kTags[f.field]); return true;
        case FindingKind::kTwoOnALine: split(f.line, kParts[f.other + 1]); return true;
        case FindingKind::kValueOrder: {  // the value read too early moves to just after the one before it
            const std::string moved = at(f.lines[0]);
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(f.lines[0] - 1));
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(f.line - 1), moved);
            return true;
        }
        // Takes off what stands before the tag, so "  </riigid>" loses its two blanks and the tag
        // starts the line. The next kind does the same on the line its finding names third.
        case FindingKind::kListEnd: at(f.line).erase(0, at(f.line).find('<')); return true;
        case FindingKind::kMadeUpListEnd: at(f.lines[2]).erase(0, at(f.lines[2]).find('<')); return true;
        case FindingKind::kMissingRead:  // added on a line of its own after the value before it
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(f.line + f.field), missing);
            return true;
        // The caller asserts on this, so a case whose first error has advice not handled here
        // fails, with the findings printed.
        default: return false;
    }
}

// A file with one slip, its first error's advice followed: the check then finds no error, and the report
// reads what the file means (what the advice settles, for a number the layout cannot hold).
TEST(CheckCountries, AdviceFollowedMakesTheFileRight) {
    // Two countries after the one with the slip, so that a shift that runs on past the slip has
    // something to spoil and the comparison of records can see it.
    const std::string b = group("B", "1883,0", "64589"), c = group("C", "2794,1", "65300");
    const std::string meant = list(kEesti + b + c);
    // In most cases the file should end up as meant. The exceptions carry their own text: 1365,95
    // has one decimal too many and is settled as 1366,0, and the lines after an indented end line
    // stay where they are. The last member has a default, so cases that leave out no line need not
    // name it.
    struct {
        const char* name;
        std::string bytes;
        std::string after;         // what the file means, in the layout
        std::string missing = {};  // a line the slip left out, which the advice says to add
    } const cases[] = {
        {"a declaration as line 1", "<?xml version=\"1.0\"?>\n" + meant, meant},
        {"a blank line between two countries", list(kEesti + "\n" + b + c), meant},
        {"three lines too many", list(kEesti + "<!--\nnote\n-->\n" + b + c), meant},
        {"a point in a population", list(group("Eesti", "1365.9", "45227") + b + c), meant},
        {"two decimals of thousands", list(group("Eesti", "1365,95", "45227") + b + c),
         list(group("Eesti", "1366,0", "45227") + b + c)},
        {"a grouped area", list(group("Eesti", "1365,9", "45 227") + b + c), meant},
        {"a thousands separator in an area", list(group("Eesti", "1365,9", "45,227") + b + c), meant},
        {"the population and area swapped",
         list("<riik>\n<nimi>Eesti</nimi>\n<pindala>45227</pindala>\n<rahvaarv>1365,9</rahvaarv>\n</riik>\n" + b + c),
         meant},
        {"the area and the country's end on one line",
         list("<riik>\n<nimi>Eesti</nimi>\n<rahvaarv>1365,9</rahvaarv>\n<pindala>45227</pindala></riik>\n" + b + c),
         meant},
        {"the country's start and its name on one line",
         list("<riik><nimi>Eesti</nimi>\n<rahvaarv>1365,9</rahvaarv>\n<pindala>45227</pindala>\n</riik>\n" + b + c),
         meant},
        {"a comment line in a country",
         list("<riik>\n<nimi>Eesti</nimi>\n<!-- 2024 -->\n<rahvaarv>1365,9</rahvaarv>\n<pindala>45227</pindala>\n"
              "</riik>\n" +
              b + c),
         meant},
        {"an indented end line with lines after it",
         "<riigid>\n" + kEesti + b + c + "  </riigid>\n<!--\n1\n2\n3\n-->\n", meant + "<!--\n1\n2\n3\n-->\n"},
        {"a missing area line", list("<riik>\n<nimi>Eesti</nimi>\n<rahvaarv>1365,9</rahvaarv>\n</riik>\n" + b + c),
         meant, "<pindala>45227</pindala>"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Checked before = check(k.bytes);
        // There must be an error whose advice can be followed; this also keeps first from going on
        // to follow as it was made.
        ASSERT_GT(before.result.errors, 0u);
        std::string all;
        // A new Finding has the kind kCount, which the sink below takes to mean that no error has
        // been kept yet.
        Finding first;
        LineInput in = memoryInput(k.bytes);
        // A second run over the same bytes, because check keeps the described text and follow
        // needs the fields: the lines, the count, the fix.
        checkCountries(in, 3, {&first, [](void* context, const Finding& f) {
                                   auto& kept = *static_cast<Finding*>(context);
                                   // Keeps the first error and passes over warnings before it.
                                   // Later errors are left alone, as they may be no more than the
                                   // effects of the first and go away with it.
                                   if (kept.kind == FindingKind::kCount && severityOf(f.kind) == Severity::kError)
                                       kept = f;
                                   return true;
                               }});
        for (const Found& f : before.findings) all += std::to_string(f.line) + ": " + f.message + "\n";
        std::vector<std::string> lines = linesOf(k.bytes);
        ASSERT_TRUE(follow(first, lines, k.missing)) << all;
        const std::string after = joined(lines);
        const Checked again = check(after);
        // Just errors are ruled out here; the warnings are not looked at.
        EXPECT_EQ(again.result.errors, 0u) << all << after;
        const auto records = [](const std::string& bytes) {
            // The reader collects into riigid, which is shared beyond this test, so it is emptied
            // before each reading; records left there would be counted in with the new ones. The
            // sums passed by the side are not compared.
            riigid.clear();
            LineInput file = memoryInput(bytes);
            float rahvas = 0;
            std::int64_t pind = 0;
            readCountries(file, rahvas, pind);
            // Moved out and not copied. What a moved-from vector holds is not laid down, so the
            // next call clears it first, and so does the end of each case.
            return std::move(riigid);
        };
        const std::vector<Riik> got = records(after), want = records(k.after);
        // The records are read the way the report reads them, from the mended file and from the
        // file as meant. The sizes must agree before the loop may index both.
        ASSERT_EQ(got.size(), want.size()) << after;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].nimi, want[i].nimi) << after;
            // An exact comparison is fair even for a fraction, as both numbers come out of the
            // same reader and should come from the same digits, such as 1366,0.
            EXPECT_EQ(got[i].rahvaarv, want[i].rahvaarv) << after;
            EXPECT_EQ(got[i].pindala, want[i].pindala) << after;
        }
        // Leaves the shared list empty for whatever runs next.
        riigid.clear();
    }
}

}  // namespace

namespace {

// A file in another layout gets a note first, naming --fix with the flags its numbers ask for; a table's
// and a UTF-16 file's one error names them too. A file in the layout, slips and all, gets none.
TEST(CheckCountries, PointsToFixFirst) {
    // Populations in people, 1365900 where the layout would have 1365,9, and tags other than the
    // layout's: the first calls for --people, the second for the note.
    const std::string rows =
        "<data>\n<row><country>Eesti</country><pop>1365900</pop><area>45227</area></row>\n"
        "<row><country>L\xC3\xA4ti</country><pop>1883000</pop><area>64589</area></row>\n</data>\n";
    const struct {
        const char* what;
        std::string bytes;
        std::string pointer;  // the note's command, or empty: none
        std::string error;    // the one error's words it holds, or empty
    } cases[] = {
        {"pandas' rows of people", rows, "tihedus-check --fix --people writes it in that layout", ""},
        {"... their areas with fractions, as pandas writes them",
         "<data>\n  <row>\n    <name>Eesti</name>\n    <population>1365884.0</population>\n    <area>45227.4</area>\n"
         "  </row>\n  <row>\n    <name>Monaco</name>\n    <population>38367.0</population>\n"
         "    <area>2.02</area>\n  </row>\n</data>\n",
         "tihedus-check --fix --people writes it in that layout", ""},
        {"all on one line, in thousands",
         "<riigid><riik><nimi>Eesti</nimi><rahvaarv>1365,9</rahvaarv><pindala>45227</pindala></riik></riigid>\n",
         "tihedus-check --fix writes it in that layout", ""},
        {"attributes, in millions",
         "<riigid>\n<riik nimi=\"Eesti\" rahvaarv=\"1.3659\" pindala=\"45227\"/>\n"
         "<riik nimi=\"L\xC3\xA4ti\" rahvaarv=\"1.883\" pindala=\"64589\"/>\n</riigid>\n",
         "tihedus-check --fix --millions writes it in that layout", ""},
        {"the layout with a slip", list(kEesti + kLati).insert(9, "\n"), "", ""},
        {"the layout", list(kEesti + kLati), "", ""},
        {"a table of people", "name,pop,area\nEesti,1365900,45227\n", "",
         "tihedus-check --fix --people writes its countries"},
        {"... an area with a fraction", "name,pop,area\nEesti,1365900,45227.4\n", "",
         "tihedus-check --fix --people writes its countries"},
        {"a table its header says is in people", "name,Population (people),area\nEesti,1365900,45227\n", "",
         "tihedus-check --fix writes its countries"},
        // Not UTF-8 from its first bytes, the table's numbers are not read: the unit flags are named.
        {"a table in Windows-1252", "name,pop,area\nC\xF4te d'Ivoire,28873,322463\n", "",
         "tihedus-check --fix --encoding windows-1252 (with --people or --millions if the populations count people "
         "or millions) writes"},
        {"... as LibreOffice saves it by default, km\xC2\xB2 in its header",
         "Country,Population,Area (km\xB2)\r\nChina,1410710000,9596961\r\nC\xF4te d'Ivoire,28873034,322463\r\n", "",
         "tihedus-check --fix --encoding windows-1252 (with --people or --millions if the populations count people "
         "or millions) writes"},
        {"... its first bytes UTF-8, its numbers read",
         "name,pop,area\nEesti,1365900,45227\nC\xF4te d'Ivoire,28873034,322463\n", "",
         "tihedus-check --fix --people --encoding windows-1252 writes"},
        {"a table lacking a name column", "est,pop,area\nEesti,1365.9,45227\n", "",
         "its header names no name column: give its heading with --name-column"},
        {"UTF-16 with its mark", "\xFF\xFE" + utf16(list(kEesti)), "",
         "tihedus-check --fix (with --people or --millions if the populations count people or millions) writes it "
         "in the layout"},
        {"... LibreOffice's Unicode text",
         "\xFF\xFE" + utf16("Country\tPopulation\tArea (km\xB2)\nChina\t1410710000\t9596961\n"), "",
         "tihedus-check --fix (with --people or --millions if the populations count people or millions) writes it "
         "in the layout"},
        {"UTF-16 without", utf16(list(kEesti)), "",
         "tihedus-check --fix --encoding utf-16le (with --people or --millions if the populations count people or "
         "millions) writes it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Checked got = check(c.bytes);
        // This decides the cases without a note: the search on the next line finds an empty text
        // in whatever it is given and so cannot fail for them.
        EXPECT_EQ(got.pointer.empty(), c.pointer.empty()) << got.pointer;
        EXPECT_NE(got.pointer.find(c.pointer), std::string::npos) << got.pointer;
        // Cases with no error text end here, so their findings are not counted; the layout with a
        // slip does have some.
        if (c.error.empty()) continue;
        // One error for the whole file, in place of one for each line that is not in the layout.
        // It also makes the index below good.
        ASSERT_EQ(got.findings.size(), 1u);
        EXPECT_NE(got.findings[0].message.find(c.error), std::string::npos) << got.findings[0].message;
    }
}

// The units a layout file's populations say are warned of both ways: over 10 000 and below 1 per km².
TEST(CheckCountries, UnitsWarnedOfBothWays) {
    // Populations are in thousands, so 1365900 means 1 365 900 000 people on 45227 km², about 30
    // 200 to each, which is far over 10 000 and looks like a count of people. The next, 1,4, is
    // 1400 people, about 0.03 per km², far below 1.
    EXPECT_EQ(check(list(group("A", "1365900", "45227"))).findings.back().kind, K::kPeople);
    EXPECT_EQ(check(list(group("A", "1,4", "45227"))).findings.back().kind, K::kFewPeople);
    // None per km² is below 1 as well, but a population of zero has a kind of its own, and that is
    // the one told last.
    EXPECT_TRUE(check(list(group("A", "0,0", "45227"))).findings.back().kind == K::kPopulationZero);
    // The real figures lie well between the two limits, at about 30 and 29 people per km², and get
    // no warning.
    EXPECT_TRUE(check(list(kEesti + kLati)).findings.empty());
}

}  // namespace
