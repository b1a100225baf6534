// Tests of --fix on what common tools write by default, written here as each tool is documented to write
// it; of the units checked both ways; of encodings; and of the same countries written any way a tool
// writes them, against the same countries written plainly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "country_files.h"
#include "fix.h"
#include "number.h"
#include "utf8.h"

namespace {

using K = FindingKind;
using namespace std::string_literals;

// One country as the layout prints it, kept as text so that comparisons are of exact characters
// and not of numbers. The population is in thousands with one decimal after a comma ("1365,9"),
// the area a whole number. The tests fill it by position, so the order name, population, area must
// stay.
struct Country {
    std::string name, population, area;  // the layout's lines
};

// Builds the whole expected file, so a test compares the output byte for byte, its first and last
// lines included. An empty list gives the two outer tags alone.
std::string layout(const std::vector<Country>& countries) {
    std::string text = "<riigid>\n";
    for (const Country& c : countries) text += group(c.name, c.population, c.area);
    return text + "</riigid>\n";
}

// Sets at most one of the three unit switches. An empty flag leaves all of them false, which is
// how a case says that no unit was given, and so would a misspelt one. The callers pass string
// literals, so the flag's text outlives the options.
FixOptions with(std::string_view flag = "", Encoding encoding = Encoding::kUnknown) {
    FixOptions options;
    options.units.people = flag == "--people";
    options.units.thousands = flag == "--thousands";
    options.units.millions = flag == "--millions";
    options.unitsSaidBy = flag;
    options.encoding = encoding;
    return options;
}

// One line for each finding, in the order found, as "line: description". It serves as the message
// of a failed check, and some tests also search it for words that a description must or must not
// hold.
std::string told(const Fixed& f) {
    std::string all;
    for (const Finding& finding : f.findings) all += std::to_string(finding.line) + ": " + describe(finding) + "\n";
    return all;
}

std::vector<std::pair<std::uint64_t, K>> errorsOf(const Fixed& f) {
    std::vector<std::pair<std::uint64_t, K>> errors;
    for (const Finding& finding : f.findings)
        if (severityOf(finding.kind) == Severity::kError) errors.emplace_back(finding.line, finding.kind);
    return errors;
}

// UTF-8 text in UTF-16, little- or big-endian, with its byte-order mark or without.
std::string utf16(std::string_view text, bool big = false, bool mark = true) {
    std::string out;
    // Appends one 16-bit unit as two bytes, low byte first unless big is set. A value above 0xFFFF
    // would lose its upper bits here, so characters beyond that are split before the call.
    const auto unit = [&](std::uint32_t u) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        out += big ? std::string{high, low} : std::string{low, high};
    };
    // Written through the same lambda, so the mark has the byte order of the text: FF FE for
    // little-endian, FE FF for big-endian.
    if (mark) unit(0xFEFF);
    // Goes from character to character by the length that readUtf8 reports. The loop has no step
    // of its own, so it ends only because that length is above 0.
    for (std::size_t at = 0; at < text.size();) {
        const Utf8 u = readUtf8(text, at);
        at += u.length;
        // A point below 0x10000 is one unit; a higher one becomes a surrogate pair. U+1F600 less
        // 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D, and its lower ten, 0x200, give
        // DE00.
        if (u.point < 0x10000) {
            unit(u.point);
        } else {
            unit(0xD800 + ((u.point - 0x10000) >> 10));
            unit(0xDC00 + ((u.point - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// Six real countries, the small ones with their areas' fractions, as the layout holds them: people in
// thousands rounded to the hundred, areas rounded to whole km², both a half up.
const std::vector<Country> kSix = {{"Estonia", "1365,9", "45339"},
                                   {"Monaco", "38,4", "2"},
                                   {"Singapore", "5917,6", "729"},
                                   {"Bahrain", "1485,5", "787"},
                                   {"C\xC3\xB4te d'Ivoire", "28873,0", "322463"},
                                   {"Antarctica", "1,0", "14000000"}};

// What each tool writes of them with its defaults, and the flags it needs.
TEST(FixTools, WhatEachToolWritesGivesTheLayout) {
    // The cases state the same countries with different precision, and all must round to kSix.
    // 1365884 people are 1365.884 thousand, so "1365,9"; the six digits of 1.36588e+06 give
    // 1365.88 and the same text. Bahrain's 786.5 km² goes up to 787, and Monaco's 2.02 down to 2.
    const struct {
        const char* tool;
        // The file's bytes in the tool's own encoding, which need not be UTF-8: the ô of Côte is
        // C3 B4 in UTF-8 but the single byte F4 in the Windows-1252 and ISO-8859-1 cases.
        std::string bytes;
        // A plain with() marks the cases whose heading names the unit itself, as in "Population
        // (millions)"; the others need --people.
        FixOptions options;
    } cases[] = {
        {"R write.csv: quoted texts, row names, 1.4e+07",
         "\"\",\"Country\",\"Population\",\"Area\"\n\"1\",\"Estonia\",1365884,45339\n\"2\",\"Monaco\",38367,2.02\n"
         "\"3\",\"Singapore\",5917600,728.6\n\"4\",\"Bahrain\",1485509,786.5\n\"5\",\"C\xC3\xB4te d'Ivoire\","
         "28873034,322463\n\"6\",\"Antarctica\",1000,1.4e+07\n",
         with("--people")},
        {"R write.csv2: semicolons, decimal commas, 1,4e+07",
         "\"\";\"Country\";\"Population\";\"Area\"\n\"1\";\"Estonia\";1365884;45339\n\"2\";\"Monaco\";38367;2,02\n"
         "\"3\";\"Singapore\";5917600;728,6\n\"4\";\"Bahrain\";1485509;786,5\n\"5\";\"C\xC3\xB4te d'Ivoire\";"
         "28873034;322463\n\"6\";\"Antarctica\";1000;1,4e+07\n",
         with("--people")},
        {"R write.csv of millions, the header saying so",
         "\"Country\",\"Population (millions)\",\"Area (km\xC2\xB2)\"\n\"Estonia\",1.365884,45339\n\"Monaco\",0.038367,"
         "2.02\n\"Singapore\",5.917648,728.6\n\"Bahrain\",1.485509,786.5\n\"C\xC3\xB4te d'Ivoire\",28.873034,322463\n"
         "\"Antarctica\",0.001,1.4e+07\n",
         with()},
        {"pandas to_csv: an index column, float areas",
         ",Country,Population,Area\n0,Estonia,1365884,45339.0\n1,Monaco,38367,2.02\n2,Singapore,5917600,728.6\n"
         "3,Bahrain,1485509,786.5\n4,C\xC3\xB4te d'Ivoire,28873034,322463.0\n5,Antarctica,1000,14000000.0\n",
         with("--people")},
        {"pandas to_xml",
         "<?xml version='1.0' encoding='utf-8'?>\n<data>\n  <row>\n    <index>0</index>\n    "
         "<Country>Estonia</Country>\n"
         "    <Population>1365884</Population>\n    <Area>45339.0</Area>\n  </row>\n  <row>\n    <index>1</index>\n"
         "    <Country>Monaco</Country>\n    <Population>38367</Population>\n    <Area>2.02</Area>\n  </row>\n  <row>\n"
         "    <index>2</index>\n    <Country>Singapore</Country>\n    <Population>5917600</Population>\n"
         "    <Area>728.6</Area>\n  </row>\n  <row>\n    <index>3</index>\n    <Country>Bahrain</Country>\n"
         "    <Population>1485509</Population>\n    <Area>786.5</Area>\n  </row>\n  <row>\n    <index>4</index>\n"
         "    <Country>C\xC3\xB4te d'Ivoire</Country>\n    <Population>28873034</Population>\n"
         "    <Area>322463.0</Area>\n  </row>\n  <row>\n    <index>5</index>\n    <Country>Antarctica</Country>\n"
         "    <Population>1000</Population>\n    <Area>14000000.0</Area>\n  </row>\n</data>\n",
         with("--people")},
        {"Ruby REXML's pretty printer: each text on a line of its own, between blanks",
         [] {
             // Built by a lambda called on the spot, since the same three tags repeat for every
             // country. The apostrophe is written as &apos; below, so the entity must be decoded
             // for the name to match kSix.
             std::string xml = "<?xml version='1.0' encoding='UTF-8'?>\n<riigid>\n";
             const char* const rows[][3] = {{"Estonia", "1365884", "45339"},
                                            {"Monaco", "38367", "2.02"},
                                            {"Singapore", "5917600", "728.6"},
                                            {"Bahrain", "1485509", "786.5"},
                                            {"C\xC3\xB4te d&apos;Ivoire", "28873034", "322463"},
                                            {"Antarctica", "1000", "14000000"}};
             for (const auto& r : rows) {
                 xml += "  <riik>\n";
                 const char* const tags[] = {"nimi", "rahvaarv", "pindala"};
                 // Puts each text on its own line with six blanks before it, so the output matches
                 // only if the blanks around a text are dropped. The s suffix makes the first
                 // operand a std::string; a literal and a pointer cannot be added.
                 for (int i = 0; i < 3; ++i)
                     xml += "    <"s + tags[i] + ">\n      " + r[i] + "\n    </" + tags[i] + ">\n";
                 xml += "  </riik>\n";
             }
             // The file ends right at the closing tag, with no line break after it.
             return xml + "</riigid>";
         }(),
         with("--people")},
        {"LibreOffice's CSV: Windows-1252",
         "Country,Population,Area\nEstonia,1365884,45339\nMonaco,38367,2.02\nSingapore,5917600,728.6\nBahrain,1485509,"
         "786.5\nC\xF4te d'Ivoire,28873034,322463\nAntarctica,1000,14000000\n",
         with("--people", Encoding::kWindows1252)},
        {"a spreadsheet's Unicode text: UTF-16 with its mark, tabs, CR LF",
         utf16("Country\tPopulation\tArea\r\nEstonia\t1365884\t45339\r\nMonaco\t38367\t2.02\r\nSingapore\t5917600\t"
               "728.6\r\nBahrain\t1485509\t786.5\r\nC\xC3\xB4te d'Ivoire\t28873034\t322463\r\nAntarctica\t1000\t"
               "14000000\r\n"),
         with("--people")},
        {"ElementTree in UTF-16: attributes, one line",
         utf16("<?xml version='1.0' encoding='UTF-16'?>\n<riigid><riik nimi=\"Estonia\" rahvaarv=\"1365884\" "
               "pindala=\"45339\" /><riik nimi=\"Monaco\" rahvaarv=\"38367\" pindala=\"2.02\" /><riik "
               "nimi=\"Singapore\" rahvaarv=\"5917600\" pindala=\"728.6\" /><riik nimi=\"Bahrain\" "
               "rahvaarv=\"1485509\" pindala=\"786.5\" /><riik nimi=\"C\xC3\xB4te d'Ivoire\" rahvaarv=\"28873034\" "
               "pindala=\"322463\" /><riik nimi=\"Antarctica\" rahvaarv=\"1000\" pindala=\"14000000\" /></riigid>"),
         with("--people")},
        {"lxml in ISO-8859-1, as its declaration says; %g numbers",
         "<?xml version='1.0' encoding='ISO-8859-1'?>\n<countries>\n  <country>\n    <name>Estonia</name>\n"
         "    <population>1.36588e+06</population>\n    <area>45339</area>\n  </country>\n  <country>\n"
         "    <name>Monaco</name>\n    <population>38367</population>\n    <area>2.02</area>\n  </country>\n"
         "  <country>\n    <name>Singapore</name>\n    <population>5.9176e+06</population>\n    <area>728.6</area>\n"
         "  </country>\n  <country>\n    <name>Bahrain</name>\n    <population>1.48551e+06</population>\n"
         "    <area>786.5</area>\n  </country>\n  <country>\n    <name>C\xF4te d'Ivoire</name>\n"
         "    <population>2.8873e+07</population>\n    <area>322463</area>\n  </country>\n  <country>\n"
         "    <name>Antarctica</name>\n    <population>1000</population>\n    <area>1.4e+07</area>\n"
         "  </country>\n</countries>\n",
         with("--people")},
        {"a spreadsheet's float noise, headings with units",
         "name,Population (thousands),area [km2]\nEstonia,1365.9000000000001,45339\nMonaco,38.399999999999999,"
         "2.0200000000000000\nSingapore,5917.6000000000004,728.60000000000002\nBahrain,1485.5,786.5\n"
         "C\xC3\xB4te d'Ivoire,28873,322463\nAntarctica,1,14000000\n",
         with()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        const Fixed got = fixBytes(c.bytes, c.options);
        // ASSERT leaves the test function, so the first tool whose file is refused ends the run
        // and the cases after it are not tried. A text that differs is only an EXPECT, and the
        // loop goes on.
        ASSERT_TRUE(got.written) << told(got);
        EXPECT_EQ(got.text, layout(kSix)) << told(got);
        // Reads the output back as an input of its own. Only the number of names is compared here,
        // because the text has already been compared in full.
        const Read read = readAll(got.text);  // the report reads the six, as they are
        EXPECT_EQ(read.names.size(), kSix.size());
    }
}

// lxml's %g keeps six digits: what it writes is read exactly as written, not as the population was.
TEST(FixTools, PowersOfTenAreReadExactly) {
    const Fixed got =
        fixBytes("name,pop,area\nChina,1.41071e+09,9.59696e+06\nIndia,1428627663,3287263\n", with("--people"));
    // 1.41071e+09 people are exactly 1410710000, so "1410710,0", and 9.59696e+06 km² are 9596960.
    // India, written in full beside it, shows the usual rounding: 1428627.663 thousand becomes
    // "1428627,7".
    EXPECT_EQ(got.text, layout({{"China", "1410710,0", "9596960"}, {"India", "1428627,7", "3287263"}})) << told(got);
}

// The units are checked both ways: a wrong flag, or none, is refused or told, never written silently.
TEST(FixTools, UnitsCheckedBothWays) {
    const std::string sample = layout({{"Eesti", "1365,9", "45227"}, {"L\xC3\xA4ti", "1883,0", "64589"}});
    // Thousands without fractions, so no single number betrays the unit. Read as people, 3249 of
    // them share 109816 km², about 0.03 per km², and a doubt about the units is all that can be
    // told.
    const std::string wholeThousands = "name,pop,area\nEesti,1366,45227\nL\xC3\xA4ti,1883,64589\n";
    const struct {
        const char* what;
        std::string bytes;
        FixOptions options;
        // The complete list of errors, in order. An empty list asserts more than silence: the file
        // must then have been written.
        std::vector<std::pair<std::uint64_t, K>> errors;  // empty: written
        // The default lets a case leave this out, which means that no such finding is expected,
        // not that it goes unchecked.
        std::vector<K> others = {};                       // the warnings and notes
    } cases[] = {
        {"the sample given --people: 1883,0 people are whole, 1365,9 are not",
         sample,
         with("--people"),
         {{4, K::kFixPeopleFraction}},
         {K::kFixRoundedPeople, K::kFixUnitsDoubt}},
        {"a thousands table given --people",
         "name,pop,area\nEesti,1365.9,45227\n",
         with("--people"),
         {{2, K::kFixPeopleFraction}},
         {K::kFixUnitsDoubt}},
        {"... its populations whole: written, and told",
         wholeThousands,
         with("--people"),
         {},
         {K::kFixRoundedPeople, K::kFixUnitsDoubt}},
        {"pandas' people with a fraction of nothing", "name,pop,area\nEesti,1365900.0,45227\n", with("--people"), {}},
        {"people given no unit", "name,pop,area\nEesti,1365900,45227\n", with(), {{2, K::kFixPeople}}},
        {"millions given no unit: told so after the countries, and 1.883 reads two ways",
         "name,pop,area\nEesti,1.3659,45227\nL\xC3\xA4ti,1.883,64589\n",
         with(),
         {{2, K::kFixPopulationDecimals}, {3, K::kFixMillions}, {3, K::kFixAmbiguous}}},
        {"millions given --millions",
         "name,pop,area\nEesti,1.36594,45227\nL\xC3\xA4ti,1.883,64589\n",
         with("--millions"),
         {},
         {K::kFixRoundedPeople}},
        {"people given --thousands: written, and told",
         "name,pop,area\nEesti,1365900,45227\n",
         with("--thousands"),
         {},
         {K::kFixUnitsDoubt}},
        {"the header's unit against the flag: told once, not again at every row",
         "name,Population (millions),area\nEesti,1.3659,45227\nL\xC3\xA4ti,1.883,64589\n",
         with("--people"),
         {{1, K::kFixUnitsAgainstHeader}},
         {K::kFixRoundedPeople, K::kFixUnitsDoubt}},
        {"thousands as UN WPP gives them, three decimals: rounded to the hundred, told once",
         "name,Population (thousands),area\nEesti,1365.884,45227\nL\xC3\xA4ti,1883.008,64589\n",
         with(),
         {},
         {K::kFixRoundedPeople}},
        {"... given --thousands; under 50 people written 0,0, told at its row",
         "name,pop,area\nEesti,1365.884,45227\nPitcairn,0.047,47\n",
         with("--thousands"),
         {},
         {K::kFixRoundedPeople, K::kFixPopulationRoundsToZero}},
        {"the header's unit, and the same flag",
         "name,Population (people),area\nEesti,1365900,45227\n",
         with("--people"),
         {}},
        {"populations of 0 say nothing of units", "name,pop,area\nA,0,45227\n", with(), {}, {K::kPopulationZero}},
        {"XML: an area's unit attribute of another unit",
         "<l>\n<c><name>Eesti</name><pop>1365884</pop><area unit=\"sq mi\">17462</area></c>\n</l>\n",
         with("--people"),
         {{2, K::kFixAreaUnit}}},
        {"... of km²",
         "<l>\n<c><name>Eesti</name><pop>1365,9</pop><area units='km\xC2\xB2'>45227</area></c>\n</l>\n",
         with(),
         {}},
        {"... a population's, as a heading's: millions",
         "<l>\n<c><name>Eesti</name><pop unit=\"millions\">1.365884</pop><area>45227</area></c>\n"
         "<c><name>L\xC3\xA4ti</name><pop unit=\"millions\">1.883008</pop><area>64589</area></c>\n</l>\n",
         with(),
         {},
         {K::kFixRoundedPeople}},
        {"... against the flag",
         "<l>\n<c><name>Eesti</name><pop unit=\"people\">1365884</pop><area>45227</area></c>\n</l>\n",
         with("--thousands"),
         {{2, K::kFixPopulationUnit}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Fixed got = fixBytes(c.bytes, c.options);
        EXPECT_EQ(errorsOf(got), c.errors) << told(got);
        // Ties the two results together: a file is written exactly when there are no errors, so
        // warnings and notes must not hold it back, and one error is enough to refuse it.
        EXPECT_EQ(got.written, c.errors.empty());
        std::vector<K> others;
        // Gathers what is not an error, in order, to compare it with the case's others.
        // kTableWarning is left out, so a case may raise one without listing it; any other warning
        // or note has to be listed.
        for (const Finding& f : got.findings)
            if (severityOf(f.kind) != Severity::kError && f.kind != K::kTableWarning) others.push_back(f.kind);
        EXPECT_EQ(others, c.others) << told(got);
    }
}

// A doubt of the units said names what set it off: the average, or a country of more people than any has.
TEST(FixTools, AUnitsDoubtNamesItsCause) {
    // The second country is there to keep the average ordinary. 2500001 thousand people on
    // 109596961 km² are about 23 per km², so only the size of the first country can raise the
    // doubt.
    const Fixed country = fixBytes("name,pop,area\nHiina,2500000,9596961\nB,1,100000000\n", with("--thousands"));
    // An ASSERT because the next line indexes the first finding, which is undefined for an empty
    // vector. Exactly one finding also means that the two causes are not both told.
    ASSERT_EQ(country.findings.size(), 1u) << told(country);
    EXPECT_EQ(country.findings[0].kind, K::kFixUnitsDoubt);
    EXPECT_NE(told(country).find("a country has 2500000 thousand people"), std::string::npos) << told(country);
    // The description must not blame the average as well, or the reader would look for the fault
    // in the wrong place.
    EXPECT_EQ(told(country).find("average"), std::string::npos) << told(country);
    // Here the single country is below the size that raised the doubt above, but 1365900 thousand
    // people on 45227 km² come to 30201 per km², the figure that the message must show.
    const Fixed average = fixBytes("name,pop,area\nEesti,1365900,45227\n", with("--thousands"));
    ASSERT_EQ(average.findings.size(), 1u) << told(average);
    EXPECT_NE(told(average).find("an average density of 30201 people"), std::string::npos) << told(average);
}

// Real countries in people, a fifth of them territories of a few thousand: never refused nor doubted. The
// same in whole thousands given --people is told of, dense ones too (Monaco's 39 thousand: 19 per km² as
// people), by what most countries have: more than 10000 people.
TEST(FixTools, ThousandsGivenAsPeopleAreToldOfAndRealPeopleAreNot) {
    // Kept as text, so that the table in people holds the numbers exactly as they stand here. The
    // columns are name, people and area in km².
    const char* const real[][3] = {
        {"China", "1392730000", "9572900"},
        {"India", "1352617328", "3287263"},
        {"United States", "326687501", "9363520"},
        {"Indonesia", "267663435", "1904569"},
        {"Pakistan", "212215030", "796095"},
        {"Nigeria", "195874740", "923768"},
        {"Brazil", "209469333", "8547403"},
        {"Bangladesh", "161356039", "143998"},
        {"Russia", "146150789", "17098246"},
        {"Japan", "126529100", "377829"},
        {"Ethiopia", "109224559", "1104300"},
        {"Egypt", "98423595", "1001449"},
        {"Germany", "82905782", "357022"},
        {"France", "66977107", "551500"},
        {"Kenya", "51393010", "580367"},
        {"Argentina", "44494502", "2780400"},
        {"Canada", "37057765", "9970610"},
        {"Australia", "24982688", "7741220"},
        {"Mongolia", "3170208", "1566500"},
        {"Iceland", "352721", "103000"},
        {"Estonia", "1321977", "45227"},
        {"Latvia", "1927174", "64589"},
        {"Luxembourg", "607950", "2586"},
        {"Malta", "484630", "316"},
        {"Singapore", "5638676", "618"},
        {"Bahrain", "1569439", "694"},
        {"Monaco", "38682", "2.02"},
        {"San Marino", "33785", "61"},
        {"Liechtenstein", "37910", "160"},
        {"Nauru", "12704", "21"},
        {"Tuvalu", "11508", "26"},
        {"Palau", "17907", "459"},
        {"Greenland", "56025", "2166090"},
        {"Falkland Islands", "2840", "12173"},
        {"Montserrat", "5900", "102"},
        {"Niue", "1624", "260"},
        {"Tokelau", "1411", "12"},
        {"Pitcairn", "67", "49"},
        {"Norfolk Island", "2169", "36"},
        {"Christmas Island", "1402", "135"},
        {"Saint Helena", "6600", "314"},
        {"Cocos Islands", "596", "14"},
        {"Namibia", "2448255", "824292"},
        {"Chad", "15477751", "1284000"},
        {"Bhutan", "754394", "47000"},
        {"Fiji", "883483", "18274"},
        {"Qatar", "2781677", "11000"},
        {"Maldives", "515696", "298"},
        {"Barbados", "286641", "430"},
        {"Seychelles", "96762", "455"},
    };
    // Writes the list as a table, in people or in whole thousands, and either all of it or only
    // the dense countries. Both tables of a pair come from the same rows, so only the unit differs
    // between them.
    const auto table = [&](bool thousands, bool dense) {
        std::string text = "country,population,area\n";
        for (const auto& r : real) {
            const double people = std::strtod(r[1], nullptr), area = std::strtod(r[2], nullptr);
            // Dense means at least 1000 people per km², reckoned from the real people even when
            // thousands are written. Bangladesh with about 1120 stays, and Barbados with about 667
            // is left out.
            if (dense && people / area < 1000) continue;
            // Adding 0.5 before the cast, which cuts off the fraction, rounds a half up: Monaco's
            // 38682 people are written 39. A very small territory comes out as 0, as Pitcairn's 67
            // do, so the table in thousands also holds a population of nothing.
            text += std::string(r[0]) + "," +
                    (thousands ? std::to_string(static_cast<long long>(people / 1000 + 0.5)) : r[1]) + "," + r[2] +
                    "\n";
        }
        return text;
    };
    // Keeps only the kinds that keptWhenQuiet accepts and lets the rest pass, so other notes on
    // single rows do not fail the comparison.
    const auto kinds = [](const Fixed& got) {
        std::vector<K> doubts;
        for (const Finding& f : got.findings)
            if (keptWhenQuiet(f.kind)) doubts.push_back(f.kind);
        return doubts;
    };
    for (const bool dense : {false, true}) {
        SCOPED_TRACE(dense ? "the dense ones" : "all");
        const Fixed people = fixBytes(table(false, dense), with("--people"));
        EXPECT_TRUE(people.written) << told(people);
        // Real populations must raise none of these kinds, whichever rows are taken: this is the
        // guard against false alarms when the limits for a doubt are changed.
        EXPECT_EQ(kinds(people), std::vector<K>{}) << told(people);
        // All rows in thousands read as people average about 0.06 per km², which density alone
        // gives away. The dense ones still average about 1.2, which density does not, so another
        // kind is expected: of these only Bangladesh, with 161356, stays above 10000 people.
        const Fixed thousands = fixBytes(table(true, dense), with("--people"));
        EXPECT_EQ(kinds(thousands), std::vector<K>{dense ? K::kFixFewPeople : K::kFixUnitsDoubt}) << told(thousands);
    }
    // One that is told by the header: its advice is the header's, which no flag overrules.
    const Fixed header = fixBytes("name,Population (people),area\nMonaco,39,2\nSingapore,5639,618\n");
    EXPECT_NE(told(header).find("head the column \"Population (thousands)\""), std::string::npos) << told(header);
    // A population that rounds to 0,0 is told where it stands.
    const Fixed pitcairn = fixBytes("name,pop,area\nPitcairn,47,47\nEstonia,1321977,45227\n", with("--people"));
    ASSERT_TRUE(pitcairn.written);
    ASSERT_FALSE(pitcairn.findings.empty());
    EXPECT_EQ(pitcairn.findings[0].kind, K::kFixPopulationRoundsToZero);
    EXPECT_EQ(pitcairn.findings[0].line, 2u);
}

// Millions that read two ways ("1,412": China's 1412 million, or 1.412 million) are settled by the file's
// decimal mark, either way, or refused; grouped, 10 000 million or more would be more people than there are.
TEST(FixTools, PopulationsReadTwoWaysAsTheFilesDecimalMarkSays) {
    // Shared by two cases. The number is quoted because its comma is also the separator of these
    // tables; unquoted, the row would have a field too many.
    const std::string china = "Hiina,\"1,412\",9596961\n";
    // Each case turns on one reading that changes a population a thousandfold. "1,412" million
    // grouped is 1412 million, written 1412000,0; as a fraction it is 1.412 million, written
    // 1412,0. In thousands, 660.809 is either 660809,0 or 660,8. What differs between the cases is
    // which other numbers stand in the file, and whether they come before or after.
    const struct {
        const char* what;
        std::string bytes;
        FixOptions options;
        std::vector<std::string> populations;                  // as written, in file order
        // Left out, it means that the file must raise no error. Where errors are listed,
        // populations stays empty and is not compared.
        std::vector<std::pair<std::uint64_t, K>> errors = {};  // or the refusal
    } cases[] = {
        {"the header says millions, the other numbers a decimal point",
         "name,Population (millions),Area (km\xC2\xB2)\nEesti,1.37,45227\n" + china +
             "India,\"1,428.6\",3287263\nMonaco,0.04,2\n",
         with(),
         {"1370,0", "1412000,0", "1428600,0", "40,0"}},
        {"--millions, the decimal point shown only after it",
         "name,pop,area\n" + china + "Eesti,1.37,45227\n",
         with("--millions"),
         {"1412000,0", "1370,0"}},
        {"decimal commas: 1.412 groups",
         "name;pop;area\nEesti;1,37;45227\nHiina;1.412;9596961\n",
         with("--millions"),
         {"1370,0", "1412000,0"}},
        {"... and 1,412 is a fraction",
         "name;pop;area\nEesti;1,37;45227\nL\xC3\xA4ti;1,883;64589\n",
         with("--millions"),
         {"1370,0", "1883,0"}},
        {"a decimal point: 1.883 is a fraction",
         "name,pop,area\nEesti,1.37,45227\nL\xC3\xA4ti,1.883,64589\n",
         with("--millions"),
         {"1370,0", "1883,0"}},
        {"XML: 1,412 before 1.37",
         "<l><c><name>Hiina</name><population>1,412</population><area>9596961</area></c>\n<c><name>E</name>"
         "<population>1.37</population><area>45227</area></c></l>\n",
         with("--millions"),
         {"1412000,0", "1370,0"}},
        {"45.227 million grouped would be more than the world's",
         "name,pop,area\nA,45.227,45227\n",
         with("--millions"),
         {"45227,0"}},
        {"nothing tells which",
         "name,pop,area\nHiina,\"1,412\",9596961\nL\xC3\xA4ti,1.883,64589\n",
         with("--millions"),
         {},
         {{2, K::kFixAmbiguous}, {3, K::kFixAmbiguous}}},
        {"the file shows both marks",
         "name,pop,area\nEesti,1.37,45227\nHiina,\"1,412\",9596961\nL,\"1,5\",1\n",
         with("--millions"),
         {},
         {{3, K::kFixAmbiguous}}},
        // Thousands as UN WPP gives them: the file's decimal mark says which, as for millions.
        {"thousands, the other numbers a decimal point: 660.809 is a fraction",
         "Country,Population (thousands),Area\nJapan,124516.65,377975\nLuxembourg,660.809,2586\n",
         with(),
         {"124516,7", "660,8"}},
        {"... shown only after it",
         "Country,pop,Area\nLuxembourg,660.809,2586\nIceland,393.6,103000\n",
         with("--thousands"),
         {"660,8", "393,6"}},
        {"thousands, decimal commas: 660,809 is a fraction",
         "nimi;rahvaarv;pindala\nIsland;393,6;103000\nLuxembourg;660,809;2586\n",
         with("--thousands"),
         {"393,6", "660,8"}},
        {"... and 660.809 groups",
         "nimi;rahvaarv;pindala\nIsland;393,6;103000\nLuxembourg;660.809;2586\n",
         with(),
         {"393,6", "660809,0"}},
        {"units not said: a file read as the layout, whose decimal comma settles nothing",
         "nimi;rahvaarv;pindala\nIsland;393,6;103000\nLuxembourg;660,809;2586\n",
         with(),
         {},
         {{3, K::kFixAmbiguous}}},
        {"thousands, nothing tells which",
         "Country,Population (thousands),Area\nLuxembourg,660.809,2586\nMalta,542.051,316\n",
         with(),
         {},
         {{2, K::kFixAmbiguous}, {3, K::kFixAmbiguous}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Fixed got = fixBytes(c.bytes, c.options, true);
        EXPECT_EQ(errorsOf(got), c.errors) << told(got);
        std::vector<std::string> populations;
        // Collects the text of each population from the output. The tag is ten characters long, so
        // the number starts at at + 10 and runs to the next '<'. The step of 10 then moves past
        // this tag; without it, find would return the same place for ever.
        for (std::size_t at = 0; (at = got.text.find("<rahvaarv>", at)) != std::string::npos; at += 10)
            populations.push_back(got.text.substr(at + 10, got.text.find('<', at + 10) - at - 10));
        // The populations are compared only when no error is expected; a refused file is judged by
        // its errors alone.
        if (c.errors.empty()) {
            EXPECT_EQ(populations, c.populations) << told(got);
        }
    }
}

// Encodings: by --encoding, by a byte-order mark, by a declaration; and what is refused.
TEST(FixTools, Encodings) {
    // The one country that every readable case must give, whatever its bytes. Its ô is the only
    // character outside ASCII, so a wrongly decoded file shows up in the name.
    const std::vector<Country> cote = {{"C\xC3\xB4te d'Ivoire", "28873,0", "322463"}};
    const std::string table = "name,pop,area\nC\xC3\xB4te d'Ivoire,28873,322463\n";
    // The same table with ô as the single byte F4, which both 8-bit encodings use for it. In UTF-8
    // that byte opens a sequence of four, and the t after it cannot continue one, so these bytes
    // are an error when nothing names their encoding.
    const std::string latin1 = "name,pop,area\nC\xF4te d'Ivoire,28873,322463\n";
    // The same country as XML in an 8-bit encoding, without a declaration. The cases put different
    // ones in front of it, so the declaration is all that changes between them.
    const std::string tags =
        "<riigid><riik><nimi>C\xF4te d'Ivoire</nimi><rahvaarv>28873</rahvaarv><pindala>322463"
        "</pindala></riik></riigid>\n";
    const struct {
        const char* what;
        std::string bytes;
        Encoding encoding;
        std::vector<std::pair<std::uint64_t, K>> errors;  // empty: written as cote
    } cases[] = {
        {"windows-1252, given", latin1, Encoding::kWindows1252, {}},
        {"iso-8859-1, given", latin1, Encoding::kIso8859_1, {}},
        {"utf-8, given", table, Encoding::kUtf8, {}},
        {"utf-16le, given, without a mark", utf16(table, false, false), Encoding::kUtf16Le, {}},
        {"utf-16be, given, with its mark", utf16(table, true), Encoding::kUtf16Be, {}},
        {"utf-16, by its mark", utf16(table, true), Encoding::kUtf16, {}},
        {"UTF-16 by its mark, not given", utf16(table), Encoding::kUnknown, {}},
        {"ISO-8859-1 by the declaration",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + tags,
         Encoding::kUnknown,
         {}},
        {"windows-1252 by the declaration",
         "<?xml version='1.0' encoding='windows-1252'?>" + tags,
         Encoding::kUnknown,
         {}},
        {"UTF-16 by a declaration without a mark",
         utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<riigid><riik><nimi>C\xC3\xB4te d'Ivoire</nimi>"
               "<rahvaarv>28873</rahvaarv><pindala>322463</pindala></riik></riigid>",
               true, false),
         Encoding::kUnknown,
         {}},
        {"not UTF-8, and nothing says what", latin1, Encoding::kUnknown, {{2, K::kTableError}}},
        {"UTF-16 without a mark, not given", utf16(table, false, false), Encoding::kUnknown, {{1, K::kTableError}}},
        {"a byte windows-1252 has no character for",
         "name,pop,area\nC\x81te,28873,322463\n",
         Encoding::kWindows1252,
         {{2, K::kFixUndecodable}}},
        {"a C1 control from ISO-8859-1, as declared: the name holds it, and the encoding is told",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<riigid><riik><nimi>\x93Q\x94</nimi><rahvaarv>1</rahvaarv>"
         "<pindala>100</pindala></riik></riigid>\n",
         Encoding::kUnknown,
         {{2, K::kFixNameControl}, {2, K::kFixUndecodable}}},
        {"utf-16 given, and no mark", utf16(table, false, false), Encoding::kUtf16, {{1, K::kFixUndecodable}}},
        {"utf-16be given, and the other order's mark",
         utf16(table),
         Encoding::kUtf16Be,
         {{1, K::kFixMarkAgainstEncoding}}},
        {"windows-1252 given, and UTF-8's mark",
         "\xEF\xBB\xBF" + table,
         Encoding::kWindows1252,
         {{1, K::kFixMarkAgainstEncoding}}},
        {"utf-8 given, and UTF-16's mark", utf16(table), Encoding::kUtf8, {{1, K::kFixMarkAgainstEncoding}}},
        {"half a surrogate pair in a name",
         [&] {
             // In little-endian order ô is F4 00; it is replaced by 00 D8, the unit D800, the
             // first half of a pair. The next unit is a plain t, so the second half is not there.
             // The s suffixes are needed because both texts hold a zero byte, at which an ordinary
             // literal would be cut off.
             std::string bad = utf16(table);
             return bad.replace(bad.find("\xF4\0"s), 2, "\0\xD8"s);
         }(),
         Encoding::kUnknown,
         {{2, K::kFixUndecodable}}},
        {"a declaration --fix reads, after UTF-8's byte-order mark",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + tags,
         Encoding::kUnknown,
         {{1, K::kFixDeclarationUnread}}},
        {"UTF-16 declared in bytes of 8 bits",
         "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + tags,
         Encoding::kUnknown,
         {{1, K::kFixDeclarationUnread}}},
        {"an encoding --fix does not read",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n" + tags,
         Encoding::kUnknown,
         {{1, K::kFixEncoding}}},
        {"ISO-8859-1 by the declaration, and the bytes UTF-8",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<riigid><riik><nimi>C\xC3\xB4te d'Ivoire</nimi><rahvaarv>"
         "28873</rahvaarv><pindala>322463</pindala></riik></riigid>\n",
         Encoding::kUnknown,
         {{1, K::kFixUtf8AsDeclared}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // --thousands is given throughout, so that 28873 is read as 28873,0 and the unit adds no
        // error to those about the encoding.
        const Fixed got = fixBytes(c.bytes, with("--thousands", c.encoding));
        EXPECT_EQ(errorsOf(got), c.errors) << told(got);
        // Only a case without errors has a text to compare; for the others the list of errors is
        // the whole check.
        if (c.errors.empty()) {
            EXPECT_EQ(got.text, layout(cote)) << told(got);
        }
    }
}

// What --encoding says is taken at its word, with a warning where the bytes are UTF-8 as well.
TEST(FixTools, AnEncodingGivenAgainstUtf8Bytes) {
    const Fixed got =
        fixBytes("name,pop,area\nC\xC3\xB4te,28873,322463\n", with("--thousands", Encoding::kWindows1252));
    ASSERT_TRUE(got.written);
    EXPECT_EQ(got.findings.size(), 1u) << told(got);
    // The row's bytes are good UTF-8, so the flag is obeyed and the finding only tells of it; the
    // file was still written, as the ASSERT above requires.
    EXPECT_EQ(got.findings[0].kind, K::kFixUtf8AsGiven);
    // C3 and B4 are taken as two characters, Ã and ´, and each is then written in UTF-8 as two
    // bytes of its own: C3 83 and C2 B4.
    EXPECT_EQ(got.text, layout({{"C\xC3\x83\xC2\xB4te", "28873,0", "322463"}}));  // as asked
    // The other side of the check: a lone F4 before a t is not UTF-8, so the same flag must raise
    // no finding at all.
    EXPECT_TRUE(fixBytes("name,pop,area\nC\xF4te,28873,322463\n", with("--thousands", Encoding::kWindows1252))
                    .findings.empty());
}

// A column, a tag or an attribute chosen by its name; a heading naming another area unit refused.
TEST(FixTools, Columns) {
    FixOptions est = with("--people");
    // The entries stand in the order name, population, area, as the three set together further
    // down show. One left empty is still found by its usual words.
    est.columns[0] = "Country name";
    EXPECT_EQ(fixBytes("Country name,Population,Area\nEesti,1365900,45227\n", est).text,
              layout({{"Eesti", "1365,9", "45227"}}));
    FixOptions tags = with("--thousands");
    tags.columns = {"est", "pop2023", "size"};
    // The names chosen replace the words: <name> is read past, <pop2023> is the population.
    const Fixed got = fixBytes(
        "<data><row><est>Eesti</est><name>x</name><pop2023>1365,9</pop2023><size>45227</size></row>"
        "<row est=\"Läti\" pop2023=\"1883\" size=\"64589\"/></data>\n",
        tags);
    // The two rows hold the same fields in different forms, one as child elements and one as
    // attributes, so a chosen name must be found in both within one file.
    EXPECT_EQ(got.text, layout({{"Eesti", "1365,9", "45227"}, {"Läti", "1883,0", "64589"}})) << told(got);
    const Fixed miles = fixBytes("name,pop,Area (sq mi)\nEesti,1365.9,17462\n");
    EXPECT_EQ(errorsOf(miles), (std::vector<std::pair<std::uint64_t, K>>{{1, K::kTableError}})) << told(miles);
    // A heading given for one column is no other's by its word.
    FixOptions pop = with("--thousands");
    // "pop" would by itself head a population. Taken here for the name, it must leave that part to
    // "Population", so the country is called x, the text of that column, and "Country" is not
    // used.
    pop.columns[0] = "pop";
    EXPECT_EQ(fixBytes("Country,pop,Population,area\nEesti,x,1365.9,45227\n", pop).text,
              layout({{"x", "1365,9", "45227"}}));
    const Fixed missing = fixBytes("est,pop,area\nEesti,1365.9,45227\n");
    ASSERT_FALSE(missing.written);
    // "est" is not a word known for a name, as the refusal shows. The message must lead the reader
    // to the option that would settle it.
    EXPECT_NE(told(missing).find("--name-column"), std::string::npos) << told(missing);
    // A name given and not found is named, in a table and in XML; a tag's name is given without its prefix or
    // with it.
    FixOptions nimi2 = with("--people");
    nimi2.columns[0] = "nimi2";
    // One input is a table and the other XML, because the two look for their columns in different
    // places; both must be refused and both must name what was sought.
    for (const std::string& bytes : {"name,pop,area\nEesti,1365900,45227\n"s,
                                     "<l><c><name>Eesti</name><pop>1365900</pop><area>45227</area></c></l>\n"s}) {
        const Fixed notThere = fixBytes(bytes, nimi2);
        ASSERT_FALSE(notThere.written);
        EXPECT_NE(told(notThere).find("\"nimi2\""), std::string::npos) << told(notThere);
    }
    FixOptions prefixed = with("--people");
    // The prefix is part of the name asked for. As "est" is no known word for a name, the country
    // can only have been found through this option.
    prefixed.columns[0] = "ns:est";
    EXPECT_EQ(
        fixBytes("<l xmlns:ns=\"u\"><c><ns:est>Eesti</ns:est><pop>1365900</pop><area>45227</area></c></l>\n", prefixed)
            .text,
        layout({{"Eesti", "1365,9", "45227"}}));
}

}  // namespace

namespace {

// A text in an 8-bit encoding: each character's byte (the test's names hold only those these have).
std::string eightBit(std::string_view text, bool windows) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8 u = readUtf8(text, at);
        at += u.length;
        const std::uint32_t p = u.point;
        // Below 256 a character's point is its byte in ISO-8859-1, and so it is in Windows-1252
        // for the letters used here. Only € (0x80) and Œ (0x8C) need a mapping. Another character
        // above 255 would silently be cut to its low byte, so a new name with one needs its own
        // entry.
        out += static_cast<char>(windows && p == 0x20AC ? 0x80 : windows && p == 0x0152 ? 0x8C : p);
    }
    return out;
}

// The same countries, written plainly and any way a tool writes them, give the same layout: tables and
// XML of random countries, numbers in powers of ten, with float noise, in people, thousands or millions
// (said by a flag or a header), areas with fractions that round to them, blanks around names, and each
// encoding.
TEST(FixTools, TheSameCountriesWrittenAnyWayGiveTheSameLayout) {
    // The seed is fixed, so a failure comes back on the next run of the same build. An added or
    // removed call of below shifts every later choice and so gives other files.
    std::mt19937 random(36);
    // A number from 0 to n - 1; n must not be 0. The slight bias of the remainder does not matter
    // for choosing cases.
    const auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    // Every character here fits in both 8-bit encodings, so these names may go with any file. The
    // one with a comma makes quoting necessary in tables separated by commas. The name split into
    // two literals has to be: the letter a is also a hex digit and would be read as part of the
    // escape before it.
    static const char* const kLatin[] = {"Estonia",
                                         "C\xC3\xB4te d'Ivoire",
                                         ("Cura\xC3\xA7"
                                          "ao"),
                                         "\xC3\x85land",
                                         "T\xC3\xBCrkiye",
                                         "Bosnia, Herzegovina",
                                         "S\xC3\xA3o Tom\xC3\xA9"};
    // The order matters to the choice below. The first name fits only the Unicode encodings; the
    // other two also fit Windows-1252, and none of them ISO-8859-1.
    static const char* const kWide[] = {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE2\x82\xACuro", "\xC5\x92resund"};
    // Counted so that the end of the test can show that both kinds of file really were tried.
    int tables = 0, xml = 0;
    for (int round = 0; round < 600; ++round) {
        const unsigned encoding = below(6);  // utf-8, windows-1252, iso-8859-1, utf-16le, utf-16be, by a mark
        const bool utf = encoding == 0 || encoding >= 3;
        const bool table = below(2) == 0;
        const unsigned units = below(3);  // people, thousands, millions
        // A decimal comma is tried in tables only; XML has the point. The next line then takes a
        // semicolon as separator, so that a number's comma does not split a field.
        const char decimal = table && below(2) == 0 ? ',' : '.';
        const char separator = decimal == ',' ? ';' : ",\t"[below(2)];
        // What is expected, and beside it what is written. The two are filled together, so the
        // same index is the same country in both.
        std::vector<Country> plain;
        std::vector<std::array<std::string, 3>> written;
        // Millions as a table prints them: a fraction's trailing zeros left out, the thousands of millions
        // grouped by the other mark ("1,412", "1.412" read two ways); a first country shows the decimal mark.
        const bool groupedMillions = units == 2 && below(2) == 0;
        // 1.5 million is 1500,0 thousand. It has a single decimal, so it cannot be taken for a
        // group of three, and it settles how the numbers after it are read. Without it a file with
        // nothing but "1,412" would be refused as ambiguous.
        if (groupedMillions) {
            plain.push_back({"Marker", "1500,0", "45227"});
            written.push_back({"Marker", decimal == ',' ? "1,5" : "1.5", "45227"});
        }
        for (unsigned n = 1 + below(8); n > 0; --n) {
            // One name in four is taken from kWide where the encoding can hold it. The Unicode
            // encodings choose among all three; Windows-1252 starts from the second, and so cannot
            // get the one that it has no bytes for.
            std::string name = (utf || encoding == 1) && below(4) == 0 ? kWide[below(utf ? 3 : 2) + (utf ? 0 : 1)]
                                                                       : kLatin[below(std::size(kLatin))];
            const std::uint32_t area = 1 + below(20000000);
            // People in hundreds: a density of 1 to 1000 per km², so that the average is plausible.
            std::uint64_t hundreds = std::max<std::uint64_t>(1, std::uint64_t{area} * (1 + below(1000)) / 100);
            if (groupedMillions && below(2) == 0) {  // whole thousands, or whole millions
                // Counted in hundreds of people, 10 is a thousand and 10000 a million. Adding half
                // a step rounds to the nearest: 28873 becomes 28870, or 2.887 million, in steps of
                // 10, and 30000, or 3 million, in steps of 10000. The result is at least one step,
                // so that a small country does not become 0.
                const std::uint64_t step = below(2) == 0 ? 10 : 10000;
                hundreds = std::max(step, (hundreds + step / 2) / step * step);
            }
            if (hundreds > 20000000000u || (groupedMillions && hundreds >= 100000000)) continue;  // grouped,
            // 10 000 million or more would be more people than there are, and are read as a fraction
            plain.push_back(
                {name, std::to_string(hundreds / 10) + "," + std::to_string(hundreds % 10), std::to_string(area)});
            // The population in its units, as a decimal text; then as tools print it.
            std::string population = units == 0   ? std::to_string(hundreds * 100)
                                     : units == 1 ? std::to_string(hundreds / 10) + "." + std::to_string(hundreds % 10)
                                                  : [&] {
                                                        // Millions are hundreds divided by 10000, so the
                                                        // point goes before the last four digits. The zeros
                                                        // in front make at least five digits, which leaves
                                                        // one before the point: 384 becomes 00384 and then
                                                        // 0.0384. Working on the text keeps the value exact.
                                                        std::string d = std::to_string(hundreds);
                                                        d.insert(0, d.size() < 5 ? 5 - d.size() : 0, '0');
                                                        return d.insert(d.size() - 4, ".");
                                                    }();
            std::string areaText = std::to_string(area);
            // Population and area each draw a form of their own, so one row may mix them. Form 0
            // leaves the number as it is written, and form 3 changes only the area.
            for (std::string* number : {&population, &areaText}) {
                const double value = std::strtod(number->c_str(), nullptr);
                char text[64];
                const unsigned form = below(4);
                // Seventeen digits show what a double really holds, for example 1365.9000000000001
                // for 1365.9. The noise must vanish when the number is rounded.
                if (form == 1) std::snprintf(text, sizeof text, "%.17g", value);  // float noise
                // Keeps seven significant digits. 1365900 becomes 1.365900e+06, which is the same
                // number, but 12345678 would become 12345680, so the result is compared with the
                // value below before it is used.
                if (form == 2) std::snprintf(text, sizeof text, "%.6e", value);   // a power of ten, exact here?
                // Gives the area a fraction that rounds back to it: 45227 is printed as 45226.7,
                // and the smallest area, 1, as 0.7.
                if (form == 3 && number == &areaText) std::snprintf(text, sizeof text, "%.1f", value - 0.3);
                if (form == 0 && groupedMillions && number == &population) {
                    while (population.back() == '0') population.pop_back();
                    // The zeros are taken off only as far as the point, so 1500.0000 becomes 1500
                    // and not 15. A point left at the end is then taken off as well.
                    if (population.back() == '.') population.pop_back();
                    // Marks the thousands from the right, starting at the point or, where there is
                    // none, at the end: 1412 gets a mark after its 1. The mark is a character
                    // found in no number, because a real comma or point would be confused with the
                    // decimal mark in the replacement below.
                    for (std::size_t at = std::min(population.find('.'), population.size()); at > 3; at -= 3)
                        population.insert(at - 3, 1, '\x01');  // grouped, by the mark the file does not use
                }
                // For these forms nothing was printed, so text has no content yet and must not be
                // read.
                if (form == 0 || (form == 3 && number != &areaText)) continue;
                const std::string printed = text;
                // An inexact power of ten would be another number, and the expected layout would
                // be wrong. The number then stays as it was.
                if (form == 2 && std::strtod(printed.c_str(), nullptr) != value) continue;  // not exact: as written
                *number = printed;
            }
            if (decimal == ',')
                for (std::string* number : {&population, &areaText})
                    std::replace(number->begin(), number->end(), '.', ',');
            // Comes after the decimal points have been replaced. Done earlier, a group's point
            // would have been turned into a comma with them, and 1.412 would have become a
            // fraction.
            std::replace(population.begin(), population.end(), '\x01', decimal == ',' ? '.' : ',');
            // Only the written name gets the blanks; the expected one was stored before. Some of
            // them hold line breaks, which make a field that needs quotes in a table.
            if (below(3) == 0) name = (below(2) ? " " : "  \n    ") + name + (below(2) ? " " : "\n  ");
            written.push_back({name, population, areaText});
        }
        // Each of the round's countries may have been passed over above. A file without countries
        // is no part of this comparison, so the round is dropped and counted in neither total.
        if (plain.empty()) continue;
        // The file, and how it says its units: a flag, or a table's header.
        static const char* const kFlags[] = {"--people", "--thousands", "--millions"};
        static const char* const kHeadings[] = {"Population (people)", "Population (thousands)",
                                                "Population (millions)"};
        // The unit is said in one place only. With a heading that names it no flag is given, and
        // XML, which has no heading here, takes the flag.
        const bool header = table && below(2) == 0;
        std::string text;
        if (table) {
            ++tables;
            // Quotes what must be quoted, and one field in four that need not be, numbers and
            // headings included. None of the names holds a quotation mark, so none has to be
            // doubled.
            const auto field = [&](const std::string& f) {
                return f.find_first_of("\",;\t\n") != std::string::npos || below(4) == 0 ? "\"" + f + "\"" : f;
            };
            // The heading ends in CR LF and the rows in LF alone, so each table also mixes both
            // line ends.
            text = "Country" + std::string(1, separator) + field(header ? kHeadings[units] : "Population") + separator +
                   field(below(2) ? "Area (km\xC2\xB2)" : "area") + "\r\n";
            for (const auto& w : written)
                text += field(w[0]) + separator + field(w[1]) + separator + field(w[2]) + "\n";
        } else {
            ++xml;
            text = "<data>\n";
            for (const auto& w : written) {
                // About a third of the rows become attributes, so both forms stand side by side in
                // one file. The name must not hold the quotation mark that encloses it; none of
                // the names needs any other escape.
                if (w[0].find('"') == std::string::npos && below(3) == 0) {
                    text += "  <row name=\"" + w[0] + "\" population=\"" + w[1] + "\" area=\"" + w[2] + "\"/>\n";
                    continue;
                }
                // The population stands on a line of its own between blanks, and the tag of the
                // area names its unit.
                text += "  <country>\n    <name>" + w[0] + "</name>\n    <pop>\n      " + w[1] +
                        "\n    </pop>\n    <area_km2>" + w[2] + "</area_km2>\n  </country>\n";
            }
            text += "</data>\n";
        }
        // In its encoding, said by a flag, a mark or a declaration.
        FixOptions options = with(header ? "" : kFlags[units]);
        std::string bytes;
        if (encoding == 0) bytes = (below(2) ? "\xEF\xBB\xBF" : "") + text;
        if (encoding == 1 || encoding == 2) {
            // Only XML can carry a declaration. A table in an 8-bit encoding, or XML left without
            // one, needs the option set below, or its bytes would be taken for bad UTF-8.
            const bool declared = !table && below(2) == 0;
            bytes = (declared ? std::string("<?xml version=\"1.0\" encoding=\"") +
                                    (encoding == 1 ? "windows-1252" : "ISO-8859-1") + "\"?>\n"
                              : "") +
                    eightBit(text, encoding == 1);
            if (!declared) options.encoding = encoding == 1 ? Encoding::kWindows1252 : Encoding::kIso8859_1;
        }
        if (encoding >= 3) {
            // The last encoding is told by its mark alone, so it has to have one. For the other
            // two the mark is left out half the time, and the option then names the byte order. A
            // marked file gets no option, which leaves the mark to be recognised.
            const bool mark = encoding == 5 || below(2) == 0;
            bytes = utf16(text, encoding == 4, mark);
            if (!mark) options.encoding = encoding == 3 ? Encoding::kUtf16Le : Encoding::kUtf16Be;
        }
        for (Country& c : plain) c.name = std::string(withoutBlanks(c.name));
        const Fixed got = fixBytes(bytes, options);
        // Stops at the first file that differs and shows it as it was before encoding, together
        // with the findings. Since every random choice is already in that text, the case can be
        // copied from the message.
        ASSERT_EQ(got.text, layout(plain)) << text << told(got);
    }
    // About half of the 600 rounds are tables and half XML. These limits lie well below that, and
    // fail if a change to the choices above leaves one kind hardly tried.
    EXPECT_GT(tables, 200);
    EXPECT_GT(xml, 200);
}

}  // namespace

// A column a tool writes by default, pandas' index or R's row names under an empty first heading, is
// skipped with a note; any other column skipped is warned of.
TEST(FixTools, AToolsIndexColumnIsANote) {
    // Returns the kinds of all findings, errors too, so each check below also proves that nothing
    // else was said. No unit is given, and 1365.9 is read as the layout's thousands.
    const auto kinds = [](const std::string& bytes) {
        std::vector<K> kinds;
        for (const Finding& f : fixBytes(bytes, with()).findings) kinds.push_back(f.kind);
        return kinds;
    };
    EXPECT_EQ(kinds(",name,pop,area\n0,Eesti,1365.9,45227\n"), std::vector<K>{K::kTableNote});
    EXPECT_EQ(kinds("\"\",\"name\",\"pop\",\"area\"\n\"1\",\"Eesti\",1365.9,45227\n"), std::vector<K>{K::kTableNote});
    // Here the contents are an index as before, but the column has a heading, so skipping it earns
    // a warning: the heading decides, not the numbers below it.
    EXPECT_EQ(kinds("id,name,pop,area\n0,Eesti,1365.9,45227\n"), std::vector<K>{K::kTableWarning});
    // An empty heading is a tool's index only in the first place; in the second it is a warning.
    EXPECT_EQ(kinds("name,,pop,area\nEesti,0,1365.9,45227\n"), std::vector<K>{K::kTableWarning});
    // Two empty headings are not what the note is meant for, even though one is first. The columns
    // skipped are told of in one warning, without a note beside it.
    EXPECT_EQ(kinds(",,name,pop,area\n0,1,Eesti,1365.9,45227\n"), std::vector<K>{K::kTableWarning});
}
