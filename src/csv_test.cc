// The ranking as CSV: populations in plain digits that read back, fields quoted where they must be,
// and the table read back as RFC 4180 reads it.

#include "csv.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "country_files.h"
#include "format.h"
#include "report.h"
#include "riik.h"

#ifdef _WIN32
// The Windows C runtime spells this POSIX call with a leading underscore; csvOf needs it to get a
// descriptor from a FILE.
#define fileno _fileno
#endif

namespace {

// plainNumber adds no terminating null, so the string is built from the buffer and the returned
// length.
std::string plain(float value) {
    char text[kPlainNumberSize];
    return std::string(text, plainNumber(value, text));
}

// 16777217 is 2^24 + 1, which a float cannot hold: the literal itself is already 16777216, so that
// is the text expected.
TEST(PlainNumber, Table) {
    struct {
        float value;
        const char* text;
    } const cases[] = {
        {1411750000.0f, "1411750000"},  // the float is 1411750016: the shortest that reads back is rounder
        {1365900.0f, "1365900"},
        {5400.0f, "5400"},
        {700.0f, "700"},
        {0.0f, "0"},
        {-5000.0f, "-5000"},
        {16777217.0f, "16777216"},
        {2147483647000.0f, "2147483600000"},
        {-2147483648000.0f, "-2147483600000"},
        {3.4028235e38f, "340282350000000000000000000000000000000"},
        {0.5f, "0.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(plain(c.value), c.text) << c.value;
}

// How many significant digits the shortest text that reads back as the value has.
int shortestDigits(float value) {
    // Nine significant digits are enough for any finite float, so the loop ends by then. It has no
    // other bound: a NaN never equals itself and would keep it running.
    for (int digits = 1;; ++digits) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) return digits;
    }
}

int significantDigits(const std::string& text) {
    std::string digits;
    for (const char c : text)
        if (c >= '0' && c <= '9') digits += c;
    // Zeros before the first other digit only place the point: "0.00012" gives the digits 000012,
    // then 12, so 2.
    const std::size_t first = digits.find_first_not_of('0');
    // Zero has no other digit; it counts as 1, as shortestDigits finds for "0".
    if (first == std::string::npos) return 1;
    digits.erase(0, first);
    // Without a point, zeros at the end only fill places: "5400" counts 2. After a point they are
    // kept, so a needless zero, as in "0.50", counts and fails the comparison.
    if (text.find('.') == std::string::npos)
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return static_cast<int>(digits.size());
}

// Every population a file can give (an integer times 100, and any float at all): digits only, read back
// as the same float, no more digits than the shortest text has.
TEST(PlainNumber, ReadsBackInTheFewestDigits) {
    std::mt19937_64 random(37);
    for (int n = 0; n < 200000; ++n) {
        // Even rounds take an integer from -2^41 up to but not including 2^41, times 100. Odd
        // rounds take a bit pattern below 0x7F800000, the pattern of infinity, so the value is
        // finite and not negative, with zero and subnormals possible.
        const float value = n % 2 == 0
                                ? static_cast<float>(static_cast<std::int64_t>(random() % (std::uint64_t{1} << 42)) -
                                                     (std::int64_t{1} << 41)) *
                                      100
                                : std::bit_cast<float>(static_cast<std::uint32_t>(random() % 0x7F800000u));
        const std::string text = plain(value);
        // The set lacks the letter e, so an exponent fails here before strtof could accept it.
        ASSERT_EQ(text.find_first_not_of("-0123456789."), std::string::npos) << text;
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
        ASSERT_LE(significantDigits(text), shortestDigits(value)) << text;
    }
}

TEST(CsvField, QuotedWhereItMustBe) {
    struct {
        std::string text, field;
    } const cases[] = {
        {"Eesti", "Eesti"},
        {"Läti", "Läti"},
        {"", ""},
        {"  Uus Meremaa ", "  Uus Meremaa "},
        {"Korea, South", "\"Korea, South\""},
        {"Say \"hi\"", "\"Say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"a\nb", "\"a\nb\""},
        {"a\rb", "\"a\rb\""},
        {"x;y\tz", "x;y\tz"},
    };
    for (const auto& c : cases) EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

// A table read as RFC 4180 has it: rows of fields, quoted ones unquoted.
std::vector<std::vector<std::string>> readCsv(const std::string& bytes) {
    // One row with one empty field stands ready from the start, so there is a field to append to
    // at each byte.
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Taken anew for each byte, because adding a field or a row can move the strings.
        std::string& field = rows.back().back();
        // Inside quotes, commas and line ends are plain text. Two double quotes give one and the
        // second is skipped; a single one closes the quoted part.
        if (quoted) {
            if (c != '"')
                field += c;
            else if (i + 1 < bytes.size() && bytes[i + 1] == '"')
                field += bytes[++i];
            else
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        } else if (c == '\n') {
            // A CR right before the LF was passed over by the empty branch, so both CR LF and a
            // bare LF end a row. A CR elsewhere outside quotes stays in the field.
            rows.emplace_back(1);
        } else {
            field += c;
        }
    }
    // The line end after the last row has opened one more, empty row, which is no record.
    if (rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
    return rows;
}

std::string csvOf(int digits = 3) {
    TemporaryFile t;
    fill(t, "");
    // EXPECT, not ASSERT, since ASSERT returns without a value and so cannot stand in a function
    // that returns a string.
    EXPECT_TRUE(writeCsv(fileno(t.file), digits));
    // The writing went through the descriptor and left its position at the end; reading has to
    // begin at the start.
    std::rewind(t.file);
    std::string bytes;
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, t.file)) > 0;) bytes.append(buffer, got);
    return bytes;
}

// Formats as writeCsv does, through formatNumber, so comparisons with it check that the text
// arrives in its column, not the number format itself.
std::string number(float value, int digits) {
    char text[kNumberTextSize];
    return std::string(text, formatNumber(value, digits, text));
}

TEST(WriteCsv, TheSampleLines) {
    riigid = {{"Ukraina", 37000000.0f, 603550, 61.304f, 1.62226f},
              {"Korea, \"South\"", 51712600.0f, 100210, 516.042f, 453.116f}};
    const std::string lineEnd = kLineEnd;
    EXPECT_EQ(csvOf(), "rank,name,population,area,density,difference" + lineEnd +
                           "1,Ukraina,37000000,603550,61.304,1.62226" + lineEnd +
                           "2,\"Korea, \"\"South\"\"\",51712600,100210,516.042,453.116" + lineEnd);
    riigid = {{"Null", 0.0f, 0, std::nanf(""), std::nanf("")}, {"Tiny", 700.0f, 2147483647, 3.2596e-7f, 62.9262f}};
    EXPECT_EQ(csvOf(2), "rank,name,population,area,density,difference" + lineEnd + "1,Null,0,0,nan,nan" + lineEnd +
                            "2,Tiny,700,2147483647,3.2596e-07,62.9262" + lineEnd);
    // With no records the header row is still written.
    riigid.clear();
    EXPECT_EQ(csvOf(), "rank,name,population,area,density,difference" + lineEnd);
}

// Names around 64 KiB, the size of the buffer the table is written through: each row whole.
TEST(WriteCsv, NamesAroundTheBuffer) {
    namesAroundSixtyFourKiB();
    const auto rows = readCsv(csvOf());
    // Checked before the loop, which indexes rows by record.
    ASSERT_EQ(rows.size(), riigid.size() + 1);
    for (std::size_t i = 0; i < riigid.size(); ++i) {
        ASSERT_EQ(rows[i + 1].size(), 6u) << i;
        // Compared inside EXPECT_TRUE so that a failure does not print two names of some 64 KiB.
        EXPECT_TRUE(rows[i + 1][1] == riigid[i].nimi) << i;
        EXPECT_EQ(rows[i + 1][5], number(riigid[i].erinevus, 3)) << i;
    }
    // riigid is shared by the tests, so each one that fills it empties it again.
    riigid.clear();
}

// Random records, hostile names among them, and a name far longer than the buffer: read back, every row
// gives the record's name, numbers and place.
TEST(WriteCsv, ReadsBackAsTheRecords) {
    std::mt19937_64 random(4180);
    // An array without a terminator, so sizeof counts exactly the pieces, the null byte among
    // them. The two bytes of "ä" are drawn separately, so names may be broken UTF-8.
    const char pieces[] = {'a', ',', '"', '\n', '\r', ' ', ';', '\t', '\xC3', '\xA4', '\0', '<'};
    riigid.clear();
    for (int n = 0; n < 3000; ++n) {
        Riik riik{};
        for (std::uint64_t k = random() % 12; k > 0; --k) riik.nimi += pieces[random() % sizeof pieces];
        riik.rahvaarv = static_cast<float>(static_cast<std::int64_t>(random() % 20000000000) - 1000000000) * 100;
        // The subtraction may wrap in unsigned arithmetic; the cast brings it back, so the area
        // covers the full 32-bit range.
        riik.pindala = static_cast<std::int32_t>(random() % 4294967296 - 2147483648);
        // Any bit pattern, so NaN and the infinities occur too.
        riik.tihedus = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        riik.erinevus = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        riigid.push_back(riik);
    }
    // The quotes double to 400000 bytes, so with the comma, the x's and the enclosing quotes the
    // field takes 500003 bytes, more than seven buffers of 65536.
    riigid[1234].nimi = std::string(200000, '"') + "," + std::string(100000, 'x');
    const auto rows = readCsv(csvOf());
    ASSERT_EQ(rows.size(), riigid.size() + 1);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"rank", "name", "population", "area", "density", "difference"}));
    for (std::size_t i = 0; i < riigid.size(); ++i) {
        const Riik& r = riigid[i];
        const auto& row = rows[i + 1];
        ASSERT_EQ(row.size(), 6u) << i;
        EXPECT_EQ(row[0], std::to_string(i + 1));
        ASSERT_EQ(row[1], r.nimi) << i;
        // Compared as a float, because the text holds the shortest digits, not the exact value.
        EXPECT_EQ(std::strtof(row[2].c_str(), nullptr), r.rahvaarv) << row[2];
        EXPECT_EQ(row[3], std::to_string(r.pindala));
        // Compared as text, because a NaN would not equal itself as a number.
        EXPECT_EQ(row[4], number(r.tihedus, 3));
        EXPECT_EQ(row[5], number(r.erinevus, 3));
    }
    riigid.clear();
}

}  // namespace
