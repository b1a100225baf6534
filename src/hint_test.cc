// The report's hint: what looks amiss, what tihedus-check's reading of the first bytes then says, and
// that no file it passes ever gets a hint, the start of a longer file as little as a whole one.

#include "hint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "country_files.h"
#include "country_layouts.h"

namespace {

using namespace std::string_literals;

// The hint for bytes as the report's run finds it: from the first bytes and the records in file order.
Hint hintFor(const std::string& bytes) {
    FirstBytes first;
    first.bytes = bytes.substr(0, kFirstBytes);
    first.total = bytes.size();
    first.ended = true;
    if (!looksAmiss(first.bytes, country_layouts::reportReads(bytes))) return {};
    return hintOf(first);
}

const std::string kSample =
    "<riigid>\n" + group("Eesti", "1365,9", "45227") + group("Läti", "1883,0", "64589") + "</riigid>\n";

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

std::string utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (const char c : ascii) out += c, out += '\0';
    return out;
}

TEST(NoValueLine, Table) {
    EXPECT_FALSE(noValueLine(kSample));
    EXPECT_FALSE(noValueLine("<data>\n    <pindala>45227.0</pindala>\n"));
    EXPECT_FALSE(noValueLine("<nimi lang=\"et\">Eesti</nimi>"));
    EXPECT_FALSE(noValueLine("\t<rahvaarv>1</rahvaarv>\r\n"));
    EXPECT_FALSE(noValueLine("<data>\n  <row>\n    <name>Eesti</name>\n  </row>\n</data>\n"));
    EXPECT_TRUE(noValueLine(""));
    EXPECT_TRUE(noValueLine("name,population,area\nEesti,1365900,45227\n"));
    EXPECT_TRUE(noValueLine("<riigid><riik><nimi>Eesti</nimi><rahvaarv>1365,9</rahvaarv></riik></riigid>"));
    EXPECT_TRUE(noValueLine("<riigid>\n<riik nimi=\"Eesti\" rahvaarv=\"1365,9\" pindala=\"45227\"/>\n</riigid>\n"));
    EXPECT_TRUE(noValueLine("<nimi></nimi>\n<a>b<c>d</c></a>\n<x>y\n"));
    EXPECT_TRUE(noValueLine("Riigid <nimi>, 2023\n"));
    EXPECT_TRUE(noValueLine(utf16(kSample)));
}

TEST(NoLayoutLine, Table) {
    EXPECT_FALSE(noLayoutLine(kSample));
    EXPECT_FALSE(noLayoutLine("<data>\n    <pindala>45227.0</pindala>\n"));
    EXPECT_FALSE(noLayoutLine("<nimi lang=\"et\">Eesti</nimi>"));
    EXPECT_FALSE(noLayoutLine("\t<rahvaarv>1</rahvaarv>\r\n"));
    EXPECT_TRUE(noLayoutLine("<data>\n  <row>\n    <name>Eesti</name>\n  </row>\n</data>\n"));
    EXPECT_TRUE(noLayoutLine("<riigid><riik><nimi>Eesti</nimi></riik></riigid>"));
    EXPECT_TRUE(noLayoutLine("<nimetus>x</nimetus>\n<pindalad>1</pindalad>\n"));
    EXPECT_TRUE(noLayoutLine(utf16(kSample)));
}

// Countries as ElementTree writes them indented (ET.indent, then write: no declaration), and lxml's
// pretty print the same; Monaco's area has a fraction, which the report cuts.
std::string indented(const char* list, const char* item, int countries) {
    std::string bytes = std::string("<") + list + ">\n";
    const char* const rows[][3] = {{"Estonia", "1365884", "45227"}, {"Monaco", "38367", "2.02"}};
    for (int i = 0; i < countries; ++i) {
        const auto& row = rows[i == 1 ? 1 : 0];
        bytes += std::string("  <") + item + ">\n    <name>" + row[0] + "</name>\n    <population>" + row[1] +
                 "</population>\n    <area>" + row[2] + "</area>\n  </" + item + ">\n";
    }
    return bytes + "</" + list + ">\n";
}

TEST(Hint, WhatEachFileGets) {
    const std::string pandas =
        "<?xml version='1.0' encoding='utf-8'?>\n<data>\n  <row>\n    <index>0</index>\n    <name>Estonia</name>\n"
        "    <population>1365884</population>\n    <area>45227.0</area>\n  </row>\n  <row>\n    <index>1</index>\n"
        "    <name>Latvia</name>\n    <population>1883008</population>\n    <area>64589.0</area>\n  </row>\n"
        "</data>";
    const std::string englishCountry =
        "<country>\n<name>Eesti</name>\n<population>1365,9</population>\n<area>45227</area>\n</country>\n";
    const std::string englishTags = "<countries>\n" + englishCountry + "</countries>\n";
    const std::string bigSample = "<riigid>\n" + repeated(group("Eesti", "1365,9", "45227"), 3000) + "</riigid>\n";
    const std::string bigTable = repeated("Estonia,1365884,45227\n", 10000);
    struct {
        std::string name, bytes;
        HintKind kind;
        std::uint64_t line;
    } const cases[] = {
        {"the sample", kSample, HintKind::kNone, 0},
        {"a table", "name,population,area\nEstonia,1365884,45227\nLatvia,1883008,64589\n", HintKind::kTable, 1},
        {"a table after blank lines", "\n\nname;population;area\nEstonia;1365884;45227\n", HintKind::kTable, 3},
        {"pandas' to_xml", pandas, HintKind::kNoLayoutLine, 1},
        {"ElementTree on one line",
         "<countries><country><name>Estonia</name><population>1365884</population><area>45227</area></country>"
         "</countries>",
         HintKind::kNoLayoutLine, 1},
        {"UTF-16", utf16(kSample), HintKind::kNotUtf8, 1},
        {"an XML declaration as line 1", "<?xml version=\"1.0\"?>\n" + kSample, HintKind::kMisread, 1},
        {"ElementTree indented, no declaration", indented("countries", "country", 3), HintKind::kNoLayoutLine, 10},
        {"pandas' to_xml without a declaration or index", indented("data", "row", 3), HintKind::kNoLayoutLine, 10},
        // Longer than the first bytes: the hint from their whole lines.
        {"ElementTree indented, longer", indented("countries", "country", 3000), HintKind::kNoLayoutLine, 10},
        {"an XML declaration, longer", "<?xml version=\"1.0\"?>\n" + bigSample, HintKind::kMisread, 1},
        {"a table, longer", "name,population,area\n" + bigTable, HintKind::kTable, 1},
        // Read as the file says: tihedus-check passes them (the last three look amiss, and are checked).
        {"English tags read as they say", englishTags, HintKind::kNone, 0},
        {"no country", "<riigid>\n</riigid>\n", HintKind::kNone, 0},
        {"an empty file", "", HintKind::kNone, 0},
        {"a country with no name", "<riigid>\n" + group("", "1,0", "10") + "</riigid>\n", HintKind::kNone, 0},
        // They look amiss, and are longer than the first bytes: only those are checked, and pass.
        {"English tags, longer", "<countries>\n" + repeated(englishCountry, 3000) + "</countries>\n", HintKind::kNone,
         0},
        {"a first country with no name, longer", "<riigid>\n" + group("", "1,0", "10") + bigSample.substr(9),
         HintKind::kNone, 0},
        {"a first country of 0 people on 0 km², longer", "<riigid>\n" + group("A", "0,0", "0") + bigSample.substr(9),
         HintKind::kNone, 0},
        {"a first name of 200 KiB",
         "<riigid>\n" + group(std::string(200 << 10, 'x'), "1,0", "10") + bigSample.substr(9), HintKind::kNone, 0},
    };
    for (const auto& c : cases) {
        const Hint hint = hintFor(c.bytes);
        EXPECT_EQ(hint.kind, c.kind) << c.name;
        EXPECT_EQ(hint.line, c.line) << c.name;
        if (hint.kind == HintKind::kNoLayoutLine) {
            EXPECT_EQ(hint.wholeFile, c.bytes.size() <= kFirstBytes) << c.name;
        }
    }
    EXPECT_EQ(hintFor(utf16(kSample)).looks, "UTF-16, little-endian");
}

// Each line names tihedus-check FILE, which says what the file needs, and promises no --fix.
TEST(HintLine, NamesWhatToRun) {
    Hint h;
    h.kind = HintKind::kTable;
    h.line = 1;
    EXPECT_EQ(hintLine(h, "countries.csv", "countries.csv"),
              "countries.csv: this looks like a table, which the report does not read: tihedus-check countries.csv "
              "says what to do");
    h.kind = HintKind::kNoLayoutLine;
    bool pastes = true;
    EXPECT_EQ(hintLine(h, "my data.xml", "my data.xml"),
              "my data.xml: no line of the file is in the layout the report reads, and it is misread: tihedus-check " +
                  shellWord("my data.xml", pastes) + " finds an error on line 1 and says what to do");
    h.wholeFile = false;
    h.looked = kFirstBytes;
    EXPECT_NE(hintLine(h, "-", "-").find("no line of the file's first 128 KiB"), std::string::npos);
    h.kind = HintKind::kMisread;
    h.line = 7;
    EXPECT_EQ(hintLine(h, "standard input", "-"),
              "standard input: the report misreads this file: tihedus-check - finds an error on line 7 and says what "
              "to do");
    h.kind = HintKind::kNotUtf8;
    h.looks = "UTF-16, big-endian";
    EXPECT_EQ(hintLine(h, "u.xml", "u.xml"),
              "u.xml: the file looks like UTF-16, big-endian, which the report does not read: tihedus-check u.xml says "
              "what to do");
    // A name a terminal would not show as it is stays escaped, and the line says the command does not paste.
    EXPECT_EQ(hintLine(h, "t\\x09ab.xml", "t\tab.xml"),
              "t\\x09ab.xml: the file looks like UTF-16, big-endian, which the report does not read: tihedus-check "
              "t\\x09ab.xml says what to do (its name is shown with escapes: the command does not paste as it stands)");
    EXPECT_EQ(hintLine(Hint{}, "x", "x"), "");
    for (const HintKind kind : {HintKind::kTable, HintKind::kNotUtf8, HintKind::kNoLayoutLine, HintKind::kMisread}) {
        h.kind = kind;
        EXPECT_EQ(hintLine(h, "x", "x").find("--fix"), std::string::npos);
    }
}

// A FILE a shell takes back as it stands: a POSIX shell's single quotes, or Windows' double quotes.
TEST(ShellWord, Table) {
    struct {
        std::string word, posix, windows;
        bool pastes = true;
    } const cases[] = {
        {"countries.csv", "countries.csv", "countries.csv"},
        {"../data/Läti.xml", "../data/Läti.xml", "../data/Läti.xml"},
        {"C:\\data\\x.csv", "'C:\\data\\x.csv'", "C:\\data\\x.csv"},
        {"-", "-", "-"},
        {"-v.xml", "-- -v.xml", "-- -v.xml"},
        {"my data.xml", "'my data.xml'", "\"my data.xml\""},
        {"it's.xml", "'it'\\''s.xml'", "\"it's.xml\""},
        {"$HOME;x", "'$HOME;x'", "\"$HOME;x\""},
        {"a,b.csv", "a,b.csv", "\"a,b.csv\""},
        {"", "''", "\"\""},
        {"t\tab.csv", "t\\x09ab.csv", "t\\x09ab.csv", false},
        {"lat\xE9.csv", "lat\\xE9.csv", "lat\\xE9.csv", false},
        {"-\x1B[2J", "-- -\\x1B[2J", "-- -\\x1B[2J", false},
    };
    for (const auto& c : cases) {
        bool pastes = !c.pastes;
#ifdef _WIN32
        EXPECT_EQ(shellWord(c.word, pastes), c.windows) << c.word;
#else
        EXPECT_EQ(shellWord(c.word, pastes), c.posix) << c.word;
#endif
        EXPECT_EQ(pastes, c.pastes) << c.word;
    }
}

// The line of the first error among the findings; 0: none.
std::uint64_t firstErrorLine(const country_layouts::Checked& checked) {
    for (const country_layouts::Told& t : checked.findings)
        if (t.severity == Severity::kError) return t.line;
    return 0;
}

// Whether the findings hold an error on the line.
bool errorOn(const country_layouts::Checked& checked, std::uint64_t line) {
    for (const country_layouts::Told& t : checked.findings)
        if (t.severity == Severity::kError && t.line == line) return true;
    return false;
}

// No file that tihedus-check passes gets a hint, and every hint is said with an error of it: files
// written in many layouts, and edited at random; the hint of a whole file names the check's first error,
// the hint of a file longer than the first bytes an error the check tells on that line.
TEST(Hint, NeverForAFileTheCheckPasses) {
    using namespace country_layouts;
    Random random(37);
    int hinted = 0, hintedLonger = 0;
    for (int round = 0; round < 6100; ++round) {
        const bool longer = round >= 6000;
        File file = randomFile(random);
        if (longer) {  // past the first bytes
            std::vector<Country> countries(1500 + below(random, 1500));
            for (Country& c : countries) c = randomCountry(random);
            file = writeFile(random, countries, randomStyle(random));
        }
        if (round % 2 == 1) file = editFile(random, file);
        const Hint hint = hintFor(file.bytes);
        if (hint.kind == HintKind::kNone) continue;
        ++(file.bytes.size() > kFirstBytes ? hintedLonger : hinted);
        const Checked checked = checkBytes(file.bytes);
        ASSERT_GT(checked.result.errors, 0u) << file.how << "\n" << literal(file.bytes.substr(0, 2000));
        if (file.bytes.size() <= kFirstBytes) {
            ASSERT_EQ(hint.line, firstErrorLine(checked)) << literal(file.bytes);
        } else {
            ASSERT_TRUE(errorOn(checked, hint.line)) << hint.line << "\n" << literal(file.bytes.substr(0, 2000));
        }
    }
    EXPECT_GT(hinted, 100);  // the test sees hints at all
    EXPECT_GT(hintedLonger, 20);
}

// From the first bytes of a longer input, a table or another encoding is told exactly where
// tihedus-check says first that the whole file is one: the first bytes decide it. Any other hint is an
// error the whole file's check tells on its line.
TEST(Hint, FromTheFirstBytesWhatTheWholeFileGets) {
    using namespace country_layouts;
    Random random(38);
    const std::string fronts[] = {
        "name,population,area\n",
        "\xEF\xBB\xBFnimi;rahvaarv;pindala\r\n",
        "sep=;\nnimi;rahvaarv;pindala\n",
        "Riigid, 2023\n",
        "Riigid, 2023\nname,pop,area\n",
        "\n \t\nname\tpopulation\tarea\n",
        "name,population\n",
        "<riigid>\n",
        "<?xml version=\"1.0\"?>\n<riigid>\n",
        std::string(70000, ',') + "\n",
        std::string(66000, 'x') + ",y\n",
        "\n" + std::string(65534, ' ') + "\nname,population,area\n",
        utf16("<riigid>\n"),
        "\xFE\xFF\0<\0r"s,
    };
    const std::string bodies[] = {"Estonia,1365884,45227\n", "Eesti;1365,9;45227\n", group("Eesti", "1365,9", "45227"),
                                  "<riik nimi=\"Eesti\"/>\n", group("", "1365.9", "45227")};
    int hinted = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = pick(random, fronts);
        const std::string& body = pick(random, bodies);
        while (bytes.size() <= kFirstBytes + 100) bytes += body;
        FirstBytes first;
        first.bytes = bytes.substr(0, kFirstBytes);
        first.total = bytes.size();
        const Hint fromFirst = hintOf(first);
        const Checked whole = checkBytes(bytes);
        FindingKind firstError = FindingKind::kCount;
        for (const country_layouts::Told& t : whole.findings)
            if (t.severity == Severity::kError) {
                firstError = t.kind;
                break;
            }
        const HintKind decided = firstError == FindingKind::kTable     ? HintKind::kTable
                                 : firstError == FindingKind::kNotUtf8 ? HintKind::kNotUtf8
                                                                       : HintKind::kNone;
        const bool fileKind = fromFirst.kind == HintKind::kTable || fromFirst.kind == HintKind::kNotUtf8;
        if (fileKind || decided != HintKind::kNone) {
            ASSERT_EQ(fromFirst.kind, decided) << literal(bytes.substr(0, 200));
        }
        if (fromFirst.kind != HintKind::kNone) {
            ++hinted;
            ASSERT_TRUE(errorOn(whole, fromFirst.line)) << literal(bytes.substr(0, 200));
        }
    }
    EXPECT_GT(hinted, 100);
}

}  // namespace
