#include "reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "riik.h"

namespace {

using namespace std::string_literals;

TEST(ParseValue, Table) {
    struct {
        std::string line, value;
    } const cases[] = {
        {"<nimi>Eesti</nimi>", "Eesti"},
        {"<nimi>  Uus  Meremaa </nimi>", "  Uus  Meremaa "},
        {"<nimi lang=\"et\">Läti</nimi>", "Läti"},
        {"  <pindala>45227</pindala>  ", "45227"},
        {"no tags at all", "no tags at all"},
        {"value</nimi", "value"},
        {"<nimi>", ""},
        {"<nimi>open", "open"},
        {"", ""},
        {">", ""},
        {"<", ""},
        {"a>b>c<d<e", "b>c"},
        {"<a><b>x</b></a>", ""},
        {"<nimi>\0x\r</nimi>"s, "\0x\r"s},
    };
    for (const auto& c : cases) EXPECT_EQ(parseValue(c.line), c.value) << c.line;
}

TEST(ParseValue, LeavesTheLineAlone) {
    const std::string line = "<nimi>Eesti</nimi>";
    EXPECT_EQ(parseValue(line), "Eesti");
    EXPECT_EQ(line, "<nimi>Eesti</nimi>");
}

TEST(DecimalToInt, Table) {
    struct {
        const char* text;
        std::int32_t value;
    } const cases[] = {
        {"45227", 45227},
        {"45227 km", 45227},
        {"  \t\n\v\f\r12", 12},
        {"+7", 7},
        {"-7", -7},
        {"- 7", 0},
        {"+-7", 0},
        {"", 0},
        {"km", 0},
        {"0012", 12},
        {"12.9", 12},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", -2147483647 - 1},
        {"-99999999999999999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(decimalToInt(c.text), c.value) << c.text;
    EXPECT_EQ(decimalToInt("12\0" "34"s), 12);
}

TEST(PopulationValue, Table) {
    struct {
        const char* text;
        float value;
    } const cases[] = {
        {"5,4", 5400},
        {"0,7", 700},
        {"5, 4", 5400},
        {"1365,9", 1365900},
        {"5", 5000},
        {"", 0},
        {",", 0},
        {"0,0", 0},
        {"-3,5", -2500},  // each side converts on its own
        {"5,4,3", 5400},
        {"1,23", 3300},
        // t * 1000 and k * 100 beyond 32 bits are exact before the one rounding.
        {"2147483647,0", 2147483647000.0f},
        {"0,2147483647", 214748364700.0f},
        {"99999999999,99999999999", 2147483647000.0f + 214748364700.0f},
        {"-99999999999,-99999999999", -2147483648000.0f - 214748364800.0f},
        {"16777,217", 16798700},
    };
    for (const auto& c : cases) EXPECT_EQ(populationValue(c.text), c.value) << c.text;
    // One rounding of the exact sum. Rounding t * 1000 to float first would
    // give 16777217024, and then 16777216524 would round up to it again.
    EXPECT_EQ(populationValue("16777217,-5"), 16777216000.0f);
}

std::vector<std::string> linesOf(const std::string& bytes, std::size_t keep = std::string::npos) {
    LineInput in = memoryInput(bytes);
    std::vector<std::string> lines;
    std::string_view line;
    while (readLine(in, line, keep)) lines.emplace_back(line);
    return lines;
}

TEST(ReadLine, LineEnds) {
    using Lines = std::vector<std::string>;
    struct {
        std::string bytes;
        Lines lines;
    } const cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\r\n", {"a\r"}},
        {"a\rb\n", {"a\rb"}},
        {"a\r", {"a\r"}},
        {"\r\n\r\n", {"", ""}},
        {"x\0y\n"s, {"x\0y"s}},
        {"\n\n\n", {"", "", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines);
    EXPECT_EQ(linesOf("abc\r\nd\r\n\r\nxy\r", 2), (Lines{"ab", "d", "", "xy"}));
    EXPECT_EQ(linesOf("a\r\nbc\r\n", 0), (Lines{"", ""}));
    EXPECT_EQ(linesOf("a\r\n", 2), (Lines{"a"}));
}

// Reads bytes from a real file: a line per entry of keeps, then checks that
// no line is left.
std::vector<std::string> fileLinesOf(const std::string& bytes, const std::vector<std::size_t>& keeps) {
    std::vector<std::string> lines;
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return lines;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    LineInput in = fileInput(file);
    std::string_view line;
    for (const std::size_t keep : keeps)
        if (readLine(in, line, keep)) lines.emplace_back(line);
    EXPECT_FALSE(readLine(in, line));
    EXPECT_FALSE(in.failed);
    std::fclose(file);
    return lines;
}

TEST(ReadLine, FromAFileAcrossBufferRefills) {
    using Lines = std::vector<std::string>;
    const std::size_t all = std::string::npos;
    // Lines longer than the buffer, kept whole, not at all, or in part.
    const std::string longLine(200000, 'x');
    EXPECT_EQ(fileLinesOf(longLine + "\r\n" + "b\n" + longLine, {all, 0, 10}),
              (Lines{longLine, "", longLine.substr(0, 10)}));
    // The file is read 64 KiB at a time: the CR ends one read, its LF starts the next.
    const std::string first(65535, 'x');
    EXPECT_EQ(fileLinesOf(first + "\r\n" + "y\r\n", {all, all}), (Lines{first, "y"}));
}

std::string group(const std::string& name, const std::string& population, const std::string& area) {
    return "<riik>\n<nimi>" + name + "</nimi>\n<rahvaarv>" + population + "</rahvaarv>\n<pindala>" + area +
           "</pindala>\n</riik>\n";
}

struct Read {
    std::vector<std::string> names;
    float rahvas = 0;
    std::int64_t pind = 0;
};

Read readAll(const std::string& bytes) {
    riigid.clear();
    LineInput in = memoryInput(bytes);
    Read r;
    EXPECT_TRUE(readCountries(in, r.rahvas, r.pind));
    for (const Riik& riik : riigid) r.names.push_back(riik.nimi);
    return r;
}

using Names = std::vector<std::string>;

TEST(ReadCountries, Records) {
    readAll("<riigid>\n" + group(" Eesti ", "1365,9", "45227 km") + group("Läti", "5, 4", "2") + "</riigid>\n");
    ASSERT_EQ(riigid.size(), 2u);
    EXPECT_EQ(riigid[0].nimi, " Eesti ");
    EXPECT_EQ(riigid[0].rahvaarv, 1365900.0f);
    EXPECT_EQ(riigid[0].pindala, 45227);
    EXPECT_EQ(riigid[0].tihedus, 1365900.0f / 45227.0f);
    EXPECT_EQ(riigid[1].nimi, "Läti");
    EXPECT_EQ(riigid[1].tihedus, 2700.0f);
}

TEST(ReadCountries, WhereTheListEnds) {
    const std::string a = group("A", "1,0", "10"), b = group("B", "3,0", "30");
    struct {
        std::string bytes;
        Names names;
    } const cases[] = {
        {"", {}},
        {"<riigid>", {}},
        {"<riigid>\n</riigid>\n", {}},
        {"<riigid>\n" + a + b + "</riigid>\n", {"A", "B"}},
        {"<riigid>\n" + a + b, {"A", "B"}},                           // no end line
        {"<riigid>\n" + a + b.substr(0, b.size() - 1), {"A", "B"}},   // nor a final LF
        {"<riigid>\n" + a + "</riigid>\n" + b, {"A"}},                // nothing after the end is read
        {"<riigid>\n" + a + "x/\n" + b, {"A"}},                        // only index 1 counts
        // Not the end: it opens a group whose lines are then taken by position.
        {"<riigid>\n" + a + " </riigid>\n" + b, {"A", ""}},
        {"<riigid>\n" + a + "\n" + b.substr(7), {"A", "B"}},           // an empty opening line
        {"<riigid>\n" + a + "/\n" + b.substr(7), {"A", "B"}},          // a one-character one
        {"<riigid>\r\n<riik>\r\n<nimi>A</nimi>\r\n<rahvaarv>1,0</rahvaarv>\r\n<pindala>1</pindala>\r\n"
         "</riik>\r\n</riigid>\r\n",
         {"A"}},
        // Cut inside a group: a record once its area line is read.
        {"<riigid>\n" + a + "<riik>\n<nimi>B</nimi>\n<rahvaarv>3,0</rahvaarv>\n<pindala>30</pindala>", {"A", "B"}},
        {"<riigid>\n" + a + "<riik>\n<nimi>B</nimi>\n<rahvaarv>3,0</rahvaarv>\n", {"A"}},
        {"<riigid>\n" + a + "<riik>\n<nimi>B</nimi>\n", {"A"}},
        {"<riigid>\n" + a + "<riik>\n", {"A"}},
    };
    for (const auto& c : cases) EXPECT_EQ(readAll(c.bytes).names, c.names) << c.bytes;
}

TEST(ReadCountries, Totals) {
    Read r = readAll("h\n" + group("A", "1,0", "10") + group("B", "3,0", "30"));
    EXPECT_EQ(r.rahvas, 4000.0f);
    EXPECT_EQ(r.pind, 40);

    // The population total is rounded to float after every addition:
    // 1e9 + 100 + 100 gives 1000000256, where one rounding of the sum gives 1000000192.
    r = readAll("h\n" + group("A", "1000000,0", "1") + group("B", "0,1", "1") + group("C", "0,1", "1"));
    EXPECT_EQ(r.rahvas, 1000000256.0f);
    EXPECT_NE(r.rahvas, static_cast<float>(1e9 + 200));

    // The area total does not wrap at 32 bits.
    r = readAll("h\n" + group("A", "1,0", "2000000000") + group("B", "1,0", "2000000000"));
    EXPECT_EQ(r.pind, 4000000000);
    r = readAll("h\n" + group("A", "1,0", "-99999999999") + group("B", "1,0", "-2147483648"));
    EXPECT_EQ(r.pind, -4294967296);
}

TEST(ReadCountries, ZeroAreas) {
    readAll("h\n" + group("A", "5,0", "0") + group("B", "0,0", "0") + group("C", "-5,0", "0") +
            group("D", "0,0", "-5"));
    ASSERT_EQ(riigid.size(), 4u);
    EXPECT_EQ(riigid[0].tihedus, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(riigid[1].tihedus));
    EXPECT_EQ(riigid[2].tihedus, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(riigid[3].tihedus, 0.0f);
    EXPECT_TRUE(std::signbit(riigid[3].tihedus));
}

TEST(ReadCountries, ReadErrorIsReported) {
    // A directory opens on some systems, but cannot be read.
    std::FILE* dir = std::fopen(".", "rb");
    if (dir == nullptr) GTEST_SKIP() << "a directory does not open here";
    riigid.clear();
    LineInput in = fileInput(dir);
    float rahvas = 0;
    std::int64_t pind = 0;
    EXPECT_FALSE(readCountries(in, rahvas, pind));
    EXPECT_TRUE(riigid.empty());
    std::fclose(dir);
}

}  // namespace
