// The reader: parseValue, the number texts, line ends, where the list ends,
// the totals, and the streamed reading against the literal one.

#include "reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "country_files.h"
#include "quotient.h"
#include "riik.h"

namespace {

using namespace std::string_literals;

// The value runs from after the first '>', or from the line's start where there is none, to the
// next '<' or the line's end. In "a>b>c<d<e" it starts after the first '>' and stops at the first
// '<' behind it, which gives "b>c"; in "<a><b>x</b></a>" a '<' follows at once, so it is empty.
TEST(ParseValue, Table) {
    struct {
        // These are std::string rather than const char* so that a row can hold a NUL byte and the
        // bytes after it.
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

// The value is a new text: the caller's line, which a function taking it by
// reference could cut down to its value, stays as it was.
TEST(ParseValue, LeavesTheLineAlone) {
    std::string line = "<nimi>Eesti</nimi>";
    EXPECT_EQ(parseValue(line), "Eesti");
    EXPECT_EQ(line, "<nimi>Eesti</nimi>");
}

// Leading white space is skipped, then one sign is taken, then digits up to the first other
// character. Without a digit right there the result is 0, as in "- 7" and "+-7". Numbers out of
// range stop at the nearer 32-bit limit instead of wrapping.
TEST(DecimalToInt, Table) {
    struct {
        const char* text;
        // The smallest value is spelled -2147483647 - 1 because 2147483648, before its minus is
        // applied, does not fit a 32-bit int.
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
    // The NUL ends the number, though the text goes on to "34". The literal is in two pieces
    // because "\034" in one would be a single octal escape.
    EXPECT_EQ(decimalToInt("12\0"s + "34"), 12);
}

// Numbers of every length, with what may come before and after them, at
// every distance from the text's end.
TEST(DecimalToInt, AgreesWithStrtolOnRandomTexts) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(3);
    // The order matters: the first four characters, white space and signs, are the ones drawn to
    // stand before a number. '/' and ':' are the neighbours of '0' and '9' in ASCII, which catches
    // a digit test that is off by one.
    const std::string around = " \t+-0123456789x<,/:\x80\xff";
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        const int before = static_cast<int>(random() % 4);
        for (int i = 0; i < before; ++i) text += around[random() % 4];
        // Up to 23 digits go past the 64-bit range as well as the 32-bit one; none at all is drawn
        // too.
        const int digits = static_cast<int>(random() % 24);
        for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + random() % 10);
        const int after = static_cast<int>(random() % 12);
        for (int i = 0; i < after; ++i) text += around[random() % around.size()];
        const long long reference = std::strtoll(text.c_str(), nullptr, 10);
        // strtoll stops at the 64-bit limits, so clamping its result still gives the right 32-bit
        // limit for longer numbers.
        const auto expected = static_cast<std::int32_t>(std::clamp<long long>(
            reference, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        ASSERT_EQ(decimalToInt(text), expected) << text;
    }
}

// The text is cut at the first comma, both sides are read as whole numbers t and k, and the value
// is t * 1000 + k * 100. The right side is no decimal fraction: "1,23" is 1000 + 2300 = 3300.
// Without a comma k is 0.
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

// Every line read as a name line: a line without '<' and '>' is its own value.
std::vector<std::string> linesOf(LineInput& in) {
    std::vector<std::string> lines;
    std::string line;
    while (readNameLine(in, line)) {
        lines.push_back(line);
        // push_back has copied the line; emptying it keeps its text out of the next one.
        line.clear();
    }
    return lines;
}

std::vector<std::string> linesOf(const std::string& bytes) {
    LineInput in = memoryInput(bytes);
    return linesOf(in);
}

// LF ends a line and takes one CR just before it along; a CR elsewhere, or at the end of a text
// without a final LF, belongs to the line. A final LF opens no further line, so "" has no lines
// and "\n" has one empty line.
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
        {"\r", {"\r"}},
        {"\r\n\r\n", {"", ""}},
        {"x\0y\n"s, {"x\0y"s}},
        {"\n\n\n", {"", "", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines);
}

TEST(ReadLine, FromAFileAcrossBufferRefills) {
    using Lines = std::vector<std::string>;
    // Longer than three reads of 65536 bytes, so one line has to be put together across several
    // refills.
    const std::string longLine(200000, 'x');
    const std::string first(65535, 'x');  // its CR ends one 64 KiB read, its LF starts the next
    // A CR that is the last byte of a read can be judged only by what follows: LF drops it, while
    // 'y' or the end of the file keeps it.
    struct {
        std::string bytes;
        Lines lines;
    } const cases[] = {
        {longLine + "\r\n" + "b\n" + longLine, {longLine, "b", longLine}},
        {first + "\r\n" + "y\r\n", {first, "y"}},
        {first + "\r" + "y\r\n", {first + "\r" + "y"}},
        {first + "\r", {first + "\r"}},
    };
    for (const auto& c : cases) {
        TemporaryFile file;
        fill(file, c.bytes);
        if (file.file == nullptr) return;
        LineInput in = fileInput(file.file);
        EXPECT_EQ(linesOf(in), c.lines);
        // The lines alone would not show a read error after the last of them.
        EXPECT_FALSE(in.failed);
    }
}

using Names = std::vector<std::string>;

TEST(ReadCountries, Records) {
    const Read r =
        readAll("<riigid>\n" + group(" Eesti ", "1365,9", "45227 km") + group("Läti", "5, 4", "2") + "</riigid>\n");
    EXPECT_EQ(r.names, (Names{" Eesti ", "Läti"}));
    // Stops here on a wrong count, since the lines below index riigid.
    ASSERT_EQ(riigid.size(), 2u);
    EXPECT_EQ(riigid[0].rahvaarv, 1365900.0f);
    EXPECT_EQ(riigid[0].pindala, 45227);
    // Both operands are below 2^24 and exact as floats, so the quotient is rounded once and can be
    // compared exactly.
    EXPECT_EQ(riigid[0].tihedus, 1365900.0f / 45227.0f);
    EXPECT_EQ(riigid[1].rahvaarv, 5400.0f);
    EXPECT_EQ(riigid[1].pindala, 2);
    EXPECT_EQ(riigid[1].tihedus, 2700.0f);
    EXPECT_EQ(r.rahvas, 1365900.0f + 5400.0f);
    EXPECT_EQ(r.pind, 45227 + 2);
}

TEST(ReadCountries, WhereTheListEnds) {
    // The cases below cut these texts by position: substr(7) drops "<riik>\n", so that another
    // opening line can take its place, and size() - 1 drops the final LF.
    const std::string a = group("A", "1,0", "10"), b = group("B", "3,0", "30");
    // The first line is skipped and groups of five lines follow; an opening line with '/' at index
    // 1 ends the list. After " </riigid>", whose index 1 is '<', the "<riik>" of B is taken as the
    // name line and gives "", and the "</riik>" of B then falls on an opening position and ends
    // the list.
    struct {
        std::string bytes;
        Names names;
    } const cases[] = {
        {"", {}},
        {"<riigid>", {}},
        {"<riigid>\n</riigid>\n", {}},
        {"<riigid>\n" + a + b + "</riigid>\n", {"A", "B"}},
        {"<riigid>\n" + a + b, {"A", "B"}},                          // no end line
        {"<riigid>\n" + a + b.substr(0, b.size() - 1), {"A", "B"}},  // nor a final LF
        {"<riigid>\n" + a + "</riigid>\n" + b, {"A"}},               // nothing after the end is read
        {"<riigid>\n" + a + "x/\n" + b, {"A"}},                      // only index 1 counts
        // Not the end: it opens a group whose lines are then taken by position.
        {"<riigid>\n" + a + " </riigid>\n" + b, {"A", ""}},
        {"<riigid>\n" + a + "\n" + b.substr(7), {"A", "B"}},   // an empty opening line
        {"<riigid>\n" + a + "/\n" + b.substr(7), {"A", "B"}},  // a one-character one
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
    // The "h" stands for the first line, which is skipped whatever it says.
    Read r = readAll("h\n" + group("A", "1,0", "10") + group("B", "3,0", "30"));
    EXPECT_EQ(r.rahvas, 4000.0f);
    EXPECT_EQ(r.pind, 40);

    // The population total is rounded to float after every addition:
    // 1e9 + 100 + 100 gives 1000000256, where one rounding of the sum gives 1000000192.
    r = readAll("h\n" + group("A", "1000000,0", "1") + group("B", "0,1", "1") + group("C", "0,1", "1"));
    // Floats are 64 apart near 1e9: the first 100 rounds to 128 above it, and 228 then rounds to
    // 256. The sum taken at once, 200 above, rounds to 192.
    EXPECT_EQ(r.rahvas, 1000000256.0f);
    EXPECT_NE(r.rahvas, static_cast<float>(1e9 + 200));

    // The area total does not wrap at 32 bits.
    r = readAll("h\n" + group("A", "1,0", "2000000000") + group("B", "1,0", "2000000000"));
    EXPECT_EQ(r.pind, 4000000000);
    r = readAll("h\n" + group("A", "1,0", "-99999999999") + group("B", "1,0", "-2147483648"));
    // Each area is first held to the 32-bit range, so -99999999999 counts as -2147483648, and the
    // total is twice that.
    EXPECT_EQ(r.pind, -4294967296);
}

TEST(ReadCountries, ZeroAreas) {
    readAll("h\n" + group("A", "5,0", "0") + group("B", "0,0", "0") + group("C", "-5,0", "0") +
            group("D", "0,0", "-5"));
    ASSERT_EQ(riigid.size(), 4u);
    EXPECT_EQ(riigid[0].tihedus, std::numeric_limits<float>::infinity());
    // NaN is unequal even to itself, so an equality check could not pass.
    EXPECT_TRUE(std::isnan(riigid[1].tihedus));
    EXPECT_EQ(riigid[2].tihedus, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(riigid[3].tihedus, 0.0f);
    // -0.0f == 0.0f holds, so the sign that the negative area gives to zero needs its own check.
    EXPECT_TRUE(std::signbit(riigid[3].tihedus));
}

TEST(ReadCountries, ReadErrorIsReported) {
    // A directory opens on some systems, but cannot be read.
    std::FILE* dir = std::fopen(".", "rb");
    if (dir == nullptr) GTEST_SKIP() << "a directory does not open here";
    // readCountries is called directly here, and riigid is shared by the tests, so records of an
    // earlier one must go first.
    riigid.clear();
    LineInput in = fileInput(dir);
    float rahvas = 0;
    std::int64_t pind = 0;
    EXPECT_FALSE(readCountries(in, rahvas, pind));
    EXPECT_TRUE(riigid.empty());
    std::fclose(dir);
}

// The file layout read literally, on whole lines held in memory, with
// parseValue: the reference for the streamed reading.
struct Reference {
    // The vectors run in step: index i is the same country in each.
    Names names;
    std::vector<float> rahvaarv;
    std::vector<std::int32_t> pindala;
    std::vector<float> tihedus;
    // A float, not a double, so that it rounds after each addition as the tested total does.
    float rahvas = 0;
    std::int64_t pind = 0;
};

// The result is within 32 bits but returned in 64, so that the caller's t * 1000 cannot overflow.
std::int64_t referenceAtoi(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);  // saturates at the 64-bit range
    return std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
}

Reference referenceRead(const std::string& bytes) {
    std::vector<std::string> lines;
    // The loop ends once at reaches the size, so a final LF adds no empty line.
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t lf = bytes.find('\n', at);
        std::string line = bytes.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
        // Only a line that LF ended loses its CR; an unfinished last line keeps it.
        if (lf != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = lf == std::string::npos ? bytes.size() : lf + 1;
    }
    Reference r;
    // Starts at 1 to skip the first line. The size is checked before index 1 is read, so empty and
    // one-character opening lines do not end the list.
    for (std::size_t i = 1; i < lines.size() && !(lines[i].size() > 1 && lines[i][1] == '/'); i += 5) {
        // i + 3 is the area line: a group cut before it gives no record, while a missing closing
        // line does no harm.
        if (i + 3 >= lines.size()) break;
        const std::string nimi = parseValue(lines[i + 1]);
        const std::string population = parseValue(lines[i + 2]);
        const std::size_t comma = population.find(',');
        // Without a comma, substr(0, npos) is the whole text.
        const std::int64_t t = referenceAtoi(population.substr(0, comma));
        const std::int64_t k = comma == std::string::npos ? 0 : referenceAtoi(population.substr(comma + 1));
        // The sum stays below 2.4e12 in size, so the double holds it exactly and the cast to float
        // is the only rounding.
        const auto rahvaarv = static_cast<float>(static_cast<double>(t * 1000 + k * 100));
        const auto pindala = static_cast<std::int32_t>(referenceAtoi(parseValue(lines[i + 3])));
        r.names.push_back(nimi);
        r.rahvaarv.push_back(rahvaarv);
        r.pindala.push_back(pindala);
        r.tihedus.push_back(exactQuotient(rahvaarv, pindala));
        r.rahvas += rahvaarv;
        r.pind += pindala;
    }
    return r;
}

void expectSame(const Reference& want, const Read& got, const std::string& bytes) {
    EXPECT_EQ(got.names, want.names) << bytes;
    // riigid holds the records of the latest read, so this has to run before the next one. A wrong
    // count leaves only this function, before the loop can index past an end.
    ASSERT_EQ(riigid.size(), want.tihedus.size()) << bytes;
    // Comparing bits lets a NaN match the same NaN and tells -0 from 0, which == would not.
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    for (std::size_t i = 0; i < riigid.size(); ++i) {
        EXPECT_EQ(bits(riigid[i].rahvaarv), bits(want.rahvaarv[i])) << bytes;
        EXPECT_EQ(riigid[i].pindala, want.pindala[i]) << bytes;
        EXPECT_EQ(bits(riigid[i].tihedus), bits(want.tihedus[i])) << bytes;
    }
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got.rahvas), std::bit_cast<std::uint32_t>(want.rahvas)) << bytes;
    EXPECT_EQ(got.pind, want.pind) << bytes;
}

// The sample's line ends are scaled up to the whole size and divided by five lines a country; a
// sixteenth and 16 more are added as room. For the first row, 287 / 5 is 57, 57 / 16 is 3, and the
// result is 76.
TEST(LikelyCountries, Table) {
    // With this size, size * lineEnds does not fit the type, so the last row fails if the scaling
    // wraps.
    constexpr std::uintmax_t kMost = std::numeric_limits<std::uintmax_t>::max();
    struct {
        const char* what;
        std::uintmax_t size, sampled, lineEnds, countries;
    } const cases[] = {
        {"the sample file, read whole", 5242, 5242, 287, 57 + 3 + 16},
        {"a thousand times its first 64 KiB", 65536000, 65536, 4096, 819200 + 51200 + 16},
        {"lines that do not divide the file evenly", 1000000007, 65536, 3000, 9727493},
        {"a name of 400 MB: few lines in the sample", 400000100, 65536, 2, 2609},
        {"no line end in the sample", 400000100, 65536, 0, 16},
        {"every byte a line end, the largest size", kMost, 65536, 65536, kMost / 5 + kMost / 5 / 16 + 16},
    };
    for (const auto& c : cases) EXPECT_EQ(likelyCountries(c.size, c.sampled, c.lineEnds), c.countries) << c.what;
}

TEST(ReadCountries, AgreesWithTheLiteralReadingInMemoryAndInSmallReads) {
    std::mt19937 random(8);
    for (int round = 0; round < 3000; ++round) {
        const std::string bytes = randomFile(random);
        const Reference want = referenceRead(bytes);
        // Compared before the file is read again, because the second reading uses the same riigid.
        expectSame(want, readAll(bytes), bytes);

        TemporaryFile file;
        fill(file, bytes);
        if (file.file == nullptr) return;
        // Reads of 1 to 8 bytes in turn make tags, numbers and CR LF pairs fall across refills at
        // many places.
        LineInput in = fileInput(file.file, 1 + round % 8);
        const Read got = readAll(in);
        expectSame(want, got, bytes);
        // Stops at the first file that differs, rather than printing thousands.
        if (testing::Test::HasFailure()) return;
    }
}

// Files of usual groups, some of them a byte off: a byte put in, taken out
// or changed, in any line, numbers of 0 to 10 digits, names of any length,
// LF or CR LF, sometimes cut short. Where a group is usual and where it is
// not, and where it runs past the buffer, lies anywhere. Counts the groups
// made usual in `usual` (a byte off may leave one so).
std::string usualishFile(std::mt19937& random, int& usual) {
    const auto digits = [&] {
        const unsigned count = random() % 8 == 0 ? random() % 11 : 1 + random() % 8;
        std::string text;
        for (unsigned i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
        return text;
    };
    const auto name = [&] {
        if (random() % 200 == 0) return std::string(70000 + random() % 70000, 'n');  // past a 64 KiB buffer
        std::string text;
        const unsigned size = random() % 4 == 0 ? random() % 40 : 3 + random() % 12;
        for (unsigned i = 0; i < size; ++i) text += static_cast<char>('a' + random() % 26);
        return text;
    };
    static const char kBytes[] = "<>/,\n\r -+09x";
    const bool crlf = random() % 8 == 0;
    std::string bytes = random() % 2 == 0 ? "<riigid>" : "<?xml version=\"1.0\"?>";
    bytes += crlf ? "\r\n" : "\n";
    for (unsigned n = random() % 40; n > 0; --n) {
        std::string lines[5] = {"<riik>", "<nimi>" + name() + "</nimi>",
                                "<rahvaarv>" + digits() + "," + digits() + "</rahvaarv>",
                                "<pindala>" + digits() + "</pindala>", "</riik>"};
        const auto usualNumber = [](const std::string& line, std::size_t at, char next) {
            const std::size_t end = line.find(next, at);
            return end > at && end <= at + 8;
        };
        bool made = lines[1].find('<', 6) == lines[1].size() - 7 && usualNumber(lines[2], 10, ',') &&
                    usualNumber(lines[2], lines[2].find(',') + 1, '<') && usualNumber(lines[3], 9, '<');
        if (random() % 4 == 0) {
            made = false;
            std::string& line = lines[random() % 5];
            const std::size_t at = random() % (line.size() + 1);
            const char c = kBytes[random() % (sizeof kBytes - 1)];
            switch (random() % 3) {
                case 0: line.insert(at, 1, c); break;
                case 1:
                    if (at < line.size()) line.erase(at, 1);
                    break;
                default:
                    if (at < line.size()) line[at] = c;
            }
        }
        for (const std::string& line : lines) {
            const bool cr = crlf || random() % 50 == 0;
            bytes += line + (cr ? "\r\n" : "\n");
            made = made && !cr;
        }
        usual += made;
    }
    if (random() % 2 == 0) bytes += "</riigid>\n";
    if (random() % 4 == 0) bytes.resize(random() % (bytes.size() + 1));
    return bytes;
}

// Everything a reading shows its watcher, in order: the pieces, the lines'
// roles and the records handed over.
struct WatchLog {
    std::string events;
    LineWatch watch{this,
                    [](void* log, const char* text, std::size_t size) {
                        auto& events = static_cast<WatchLog*>(log)->events;
                        events += "piece " + std::to_string(size) + ':';
                        events.append(text, size);
                        events += '\n';
                    },
                    [](void* log, LineRole role) {
                        static_cast<WatchLog*>(log)->events += "line " + std::to_string(static_cast<int>(role)) + '\n';
                    },
                    [](void* log, Riik&& uus) {
                        static_cast<WatchLog*>(log)->events +=
                            "record " + std::to_string(uus.nimi.size()) + ':' + uus.nimi + ' ' +
                            std::to_string(std::bit_cast<std::uint32_t>(uus.rahvaarv)) + ' ' +
                            std::to_string(uus.pindala) + ' ' +
                            std::to_string(std::bit_cast<std::uint32_t>(uus.tihedus)) + '\n';
                    }};
};

// One reading of bytes, from memory (bufferSize 0) or from a file read
// bufferSize bytes at a time, with or without a watcher: the records, the
// totals and what the watcher was shown.
struct Reading {
    std::vector<Riik> riigid;
    std::uint32_t rahvas = 0;
    std::int64_t pind = 0;
    std::string events;
    bool read = false;
};

Reading readWith(bool (*read)(LineInput&, float&, std::int64_t&), const std::string& bytes, std::size_t bufferSize,
                 bool watched) {
    TemporaryFile file;
    LineInput in = memoryInput(bytes);
    if (bufferSize > 0) {
        fill(file, bytes);
        in = fileInput(file.file, bufferSize);
    }
    WatchLog log;
    if (watched) in.watch = &log.watch;
    riigid.clear();
    Reading r;
    float rahvas = 0;
    r.read = read(in, rahvas, r.pind);
    r.rahvas = std::bit_cast<std::uint32_t>(rahvas);
    r.riigid.swap(riigid);
    r.events = log.events;
    return r;
}

void expectSame(const Reading& want, const Reading& got, const std::string& bytes) {
    EXPECT_EQ(got.read, want.read);
    EXPECT_EQ(got.rahvas, want.rahvas) << bytes;
    EXPECT_EQ(got.pind, want.pind) << bytes;
    EXPECT_EQ(got.events, want.events) << bytes;
    ASSERT_EQ(got.riigid.size(), want.riigid.size()) << bytes;
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    for (std::size_t i = 0; i < got.riigid.size(); ++i) {
        EXPECT_EQ(got.riigid[i].nimi, want.riigid[i].nimi) << bytes;
        EXPECT_EQ(bits(got.riigid[i].rahvaarv), bits(want.riigid[i].rahvaarv)) << bytes;
        EXPECT_EQ(got.riigid[i].pindala, want.riigid[i].pindala) << bytes;
        EXPECT_EQ(bits(got.riigid[i].tihedus), bits(want.riigid[i].tihedus)) << bytes;
    }
}

// The usual group read at once gives what its lines read one by one give:
// the same records and totals, and to a watcher the same pieces, roles and
// records, in the same order; from memory, and from files read in buffers
// of every size, where groups lie across a refill.
TEST(ReadCountries, UsualGroupsReadAtOnceAsLineByLine) {
    std::mt19937 random(40);
    int usual = 0;
    for (int round = 0; round < 1500; ++round) {
        const std::string bytes = usualishFile(random, usual);
        const std::size_t sizes[] = {0, 1 + random() % 8, 90 + random() % 200, std::size_t{1} << 16};
        for (const std::size_t bufferSize : sizes) {
            for (const bool watched : {false, true}) {
                const Reading want = readWith(readCountriesLineByLine, bytes, bufferSize, watched);
                const Reading got = readWith(readCountries, bytes, bufferSize, watched);
                expectSame(want, got, bytes);
                if (testing::Test::HasFailure()) return;
            }
        }
        const Reference literal = referenceRead(bytes);
        riigid.clear();
        expectSame(literal, readAll(bytes), bytes);
    }

    EXPECT_GT(usual, 10000);  // the files hold many usual groups, beside those that are not
}

}  // namespace
