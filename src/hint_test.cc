// The report's hint: what looks amiss, what tihedus-check's reading then says, and that no file it
// passes ever gets a hint; from the first bytes alone, only what they decide of the whole file.

#include "hint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "country_files.h"
#include "country_layouts.h"

namespace {

using namespace std::string_literals;

// The hint for bytes as the report's run finds it: from the first bytes and the records in file order;
// then the whole input read again, or only its first bytes.
Hint hintFor(const std::string& bytes, bool onlyFirstBytes = false) {
    FirstBytes first;
    first.bytes = bytes.substr(0, kFirstBytes);
    first.total = bytes.size();
    if (!looksAmiss(first.bytes, country_layouts::reportReads(bytes))) return {};
    LineInput in = memoryInput(onlyFirstBytes ? first.bytes : bytes);
    return hintOf(in, !onlyFirstBytes, first);
}

const std::string kSample =
    "<riigid>\n" + group("Eesti", "1365,9", "45227") + group("Läti", "1883,0", "64589") + "</riigid>\n";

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

TEST(Hint, WhatEachFileGets) {
    const std::string pandas =
        "<?xml version='1.0' encoding='utf-8'?>\n<data>\n  <row>\n    <index>0</index>\n    <name>Estonia</name>\n"
        "    <population>1365884</population>\n    <area>45227.0</area>\n  </row>\n  <row>\n    <index>1</index>\n"
        "    <name>Latvia</name>\n    <population>1883008</population>\n    <area>64589.0</area>\n  </row>\n"
        "</data>";
    const std::string englishTags =
        "<countries>\n<country>\n<name>Eesti</name>\n<population>1365,9</population>\n<area>45227</area>\n"
        "</country>\n</countries>\n";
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
        // Read as the file says: tihedus-check passes them (the last three look amiss, and are checked).
        {"English tags read as they say", englishTags, HintKind::kNone, 0},
        {"no country", "<riigid>\n</riigid>\n", HintKind::kNone, 0},
        {"an empty file", "", HintKind::kNone, 0},
        {"a country with no name", "<riigid>\n" + group("", "1,0", "10") + "</riigid>\n", HintKind::kNone, 0},
    };
    for (const auto& c : cases) {
        const Hint hint = hintFor(c.bytes);
        EXPECT_EQ(hint.kind, c.kind) << c.name;
        EXPECT_EQ(hint.line, c.line) << c.name;
    }
    EXPECT_EQ(hintFor(utf16(kSample)).looks, "UTF-16, little-endian");
}

TEST(HintLine, NamesWhatToRun) {
    Hint h;
    h.kind = HintKind::kTable;
    h.line = 1;
    EXPECT_EQ(hintLine(h, "countries.csv", "countries.csv"),
              "countries.csv: this is a table, which the report does not read: tihedus-check --fix countries.csv "
              "writes its countries in the layout the report reads");
    h.kind = HintKind::kNoLayoutLine;
    EXPECT_EQ(hintLine(h, "my data.xml", "my data.xml"),
              "my data.xml: no line of the file is in the layout the report reads, and it is misread: tihedus-check "
              "'my data.xml' finds an error on line 1; tihedus-check --fix 'my data.xml' writes the file in the "
              "layout");
    h.wholeFile = false;
    EXPECT_NE(hintLine(h, "-", "-").find("no line of the file's first 128 KiB"), std::string::npos);
    h.kind = HintKind::kMisread;
    h.line = 7;
    EXPECT_EQ(hintLine(h, "standard input", "-"),
              "standard input: the report misreads this file: tihedus-check - finds an error on line 7, and says why");
    h.kind = HintKind::kNotUtf8;
    h.looks = "UTF-16, big-endian";
    EXPECT_EQ(hintLine(h, "u.xml", "u.xml"),
              "u.xml: the file looks like UTF-16, big-endian, which the report does not read: save it as UTF-8 (see "
              "tihedus-check u.xml)");
    EXPECT_EQ(hintLine(Hint{}, "x", "x"), "");
}

TEST(ShellWord, Table) {
    struct {
        std::string word, shell;
    } const cases[] = {
        {"countries.csv", "countries.csv"},
        {"../data/Läti.xml", "../data/Läti.xml"},
        {"-", "-"},
        {"-v.xml", "-- -v.xml"},
        {"my data.xml", "'my data.xml'"},
        {"it's.xml", "'it'\\''s.xml'"},
        {"$HOME;x", "'$HOME;x'"},
        {"", "''"},
    };
    for (const auto& c : cases) EXPECT_EQ(shellWord(c.word), c.shell) << c.word;
}

// The line of the first error among the findings; 0: none.
std::uint64_t firstErrorLine(const country_layouts::Checked& checked) {
    for (const country_layouts::Told& t : checked.findings)
        if (t.severity == Severity::kError) return t.line;
    return 0;
}

// No file that tihedus-check passes gets a hint, and every hint is said with an error of it: files
// written in many layouts, and edited at random.
TEST(Hint, NeverForAFileTheCheckPasses) {
    using namespace country_layouts;
    Random random(37);
    int hinted = 0;
    for (int round = 0; round < 6000; ++round) {
        const File file = round % 2 == 0 ? randomFile(random) : editFile(random, randomFile(random));
        const Hint hint = hintFor(file.bytes);
        if (hint.kind == HintKind::kNone) continue;
        ++hinted;
        const Checked checked = checkBytes(file.bytes);
        ASSERT_GT(checked.result.errors, 0u) << file.how << "\n" << literal(file.bytes);
        ASSERT_EQ(hint.line, firstErrorLine(checked)) << literal(file.bytes);
    }
    EXPECT_GT(hinted, 100);  // the test sees hints at all
}

// From the first bytes alone (standard input past them is gone), a hint is said exactly where
// tihedus-check says first that the whole file is a table or in another encoding: they decide it.
TEST(Hint, FromTheFirstBytesOnlyWhatTheyDecide) {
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
                                  "<riik nimi=\"Eesti\"/>\n"};
    for (int round = 0; round < 300; ++round) {
        std::string bytes = pick(random, fronts);
        const std::string& body = pick(random, bodies);
        while (bytes.size() <= kFirstBytes + 100) bytes += body;
        FirstBytes first;
        first.bytes = bytes.substr(0, kFirstBytes);
        first.total = bytes.size();
        LineInput in = memoryInput(first.bytes);
        const Hint fromFirst = hintOf(in, false, first);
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
        ASSERT_EQ(fromFirst.kind, decided) << literal(bytes.substr(0, 200));
    }
}

}  // namespace
