// Tests of numbers as people write them: readTagNumber's rules, and the numbers the layout makes of them.
#include "number.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// One row of the table: a text and the reading expected of it. The defaults describe a plain whole
// number with no sign, grouping or unit, so a row spells out its fields just up to the last one
// that differs.
struct NumberCase {
    const char* text;
    bool number;
    // Without separators or leading zeros, so zero itself is the empty string: "0" expects "", and
    // "0,05" expects "5" with two decimals.
    const char* digits = "";
    // How many places the value of `digits` is moved down: "1365,9" is 13659 with 1. It can exceed
    // the number of digits, as in "1e-400", which is "1" with 400.
    int decimals = 0;
    // `sign` says a sign was written, `negative` that it was a minus: "+5" sets the first alone,
    // while "-0,0" sets both though its value is zero.
    bool negative = false, sign = false, grouped = false;
    // In lower case, with the spelling otherwise kept: "KM²" expects "km²", but "km2" stays "km2".
    const char* unit = "";
};

TEST(ReadTagNumber, Table) {
    // An exponent moves the decimals: "1.4e+07" has one decimal less seven, so six zeros are
    // appended to 14, and "0.00014e4" has five less four, leaving 14 with 1. It does not combine
    // with grouping, so "1 234e5" is refused. A fraction long enough to be a printed binary64
    // value is read as its shortest decimal, 71.59999999999999 as 71.6, where a whole number keeps
    // its digits as written.
    const NumberCase cases[] = {
        {"1365,9", true, "13659", 1},
        {" 1365.9 ", true, "13659", 1},
        {"\t\r\n1365,9\xC2\xA0\xE2\x80\x89\xE2\x80\xAF", true, "13659", 1},
        {"+5", true, "5", 0, false, true},
        {"-0,0", true, "", 1, true, true},
        {"0", true, ""},
        {"007", true, "7"},
        {"0,05", true, "5", 2},
        {"1365,90", true, "136590", 2},
        {"45 227", true, "45227", 0, false, false, true},
        {"45\xC2\xA0"
         "227",
         true, "45227", 0, false, false, true},
        {"45\xE2\x80\x89"
         "227",
         true, "45227", 0, false, false, true},
        {"6\xE2\x80\xAF"
         "678\xE2\x80\xAF"
         "845",
         true, "6678845", 0, false, false, true},
        {"1.365,9", true, "13659", 1, false, false, true},
        {"1,365.9", true, "13659", 1, false, false, true},
        {"1.365.900", true, "1365900", 0, false, false, true},
        {"1,365,900", true, "1365900", 0, false, false, true},
        {"1.365.900,25", true, "136590025", 2, false, false, true},
        {"1,365", true, "1365", 3},
        {"1.365", true, "1365", 3},
        {"1 365,9", true, "13659", 1, false, false, true},
        {"-1 365.9", true, "13659", 1, true, true, true},
        {"45227 km²", true, "45227", 0, false, false, false, "km\xC2\xB2"},
        {"45227km2", true, "45227", 0, false, false, false, "km2"},
        {"45 227 KM²", true, "45227", 0, false, false, true, "km\xC2\xB2"},
        {"1365,9 tuhat", true, "13659", 1, false, false, false, "tuhat"},
        {"1365,9\ttuh", true, "13659", 1, false, false, false, "tuh"},
        {"5 Tuhat ", true, "5", 0, false, false, false, "tuhat"},
        {"1 2345", false},
        {"1234 567", false},
        {"1 23", false},
        {"1,2,3.4.5", false},
        {"1.2,3.4", false},
        {"1.234,567.8", false},
        {"1,234.5,6", false},
        {"1,5 000", false},
        {"1,2345", true, "12345", 4},
        {"1.234.5", false},
        {"1  234", false},
        {"1\t234", false},
        {"abc", false},
        {"", false},
        {"  ", false},
        {"12a", false},
        {"1..2", false},
        {".5", false},
        {"5.", false},
        {",5", false},
        {"+", false},
        {"+-5", false},
        {"--5", false},
        {"- 5", false},
        {"5-", false},
        {"5 km² 2", false},
        {"5 km", false},
        {"5 tuhatkm2", false},
        {"5 km³", false},
        {"５", false},
        {"1e5", true, "100000"},
        {"1.4e+07", true, "14000000"},
        {"9.59696E+06", true, "9596960"},
        {"1.3659e6", true, "1365900"},
        {"1,4e+07", true, "14000000"},
        {"5e-01", true, "5", 1},
        {"1.234e3", true, "1234"},
        {"0.00014e4", true, "14", 1},
        {"-2.5E0", true, "25", 1, true, true},
        {"1e-400", true, "1", 400},
        {"1.4e+07 km\xC2\xB2", true, "14000000", 0, false, false, false, "km\xC2\xB2"},
        {"1e0007", true, "10000000"},
        {"1 234e5", false},
        {"1,234,567e2", false},
        {"1e1000", false},
        {"1e", false},
        {"1e+", false},
        {"1e 5", false},
        {"e5", false},
        {"1.e5", false},
        {"71.59999999999999", true, "716", 1},
        {"1365.9000000000001", true, "13659", 1},
        {"1365.8999999999999", true, "13658999999999999", 13},
        {"21578332238630309", true, "21578332238630309"},
        {"33706367039915008", true, "33706367039915008"},  // whole: as written, though 3.370636703991501e16 reads alike
        {"215783322386303.09", true, "2157833223863031", 1},
        {"7.159999999999999e+01", true, "716", 1},
        {"0.30000000000000004", true, "30000000000000004", 17},
        {"12345678901234567", true, "12345678901234567"},
        {"0.100000000000000", true, "100000000000000", 15},
        {"71,599 999 999 999 99", false},
    };
    for (const NumberCase& c : cases) {
        const TagNumber n = readTagNumber(c.text);
        EXPECT_EQ(n.number, c.number) << c.text;
        // For a refused text the other fields are left unchecked, so a row needs no more than
        // `false`.
        if (!c.number) continue;
        EXPECT_EQ(n.digits, c.digits) << c.text;
        EXPECT_EQ(n.decimals, c.decimals) << c.text;
        EXPECT_EQ(n.negative, c.negative) << c.text;
        EXPECT_EQ(n.sign, c.sign) << c.text;
        EXPECT_EQ(n.grouped, c.grouped) << c.text;
        EXPECT_EQ(n.unit, c.unit) << c.text;
    }
}

// Numbers written every way a person writes them read back as what was written.
TEST(ReadTagNumber, WrittenAnyWay) {
    // The blanks that may stand between groups. Tab and line ends are missing because they are
    // accepted around a number but not inside it.
    static const char* const kBlanks[] = {" ", "\xC2\xA0", "\xE2\x80\x89", "\xE2\x80\xAF"};
    static const char* const kAround[] = {"", " ", "\t", "\xC2\xA0", " \r\n "};
    static const char* const kUnits[] = {"km²", "km2", "tuhat", "tuh", "KM²", "Tuh"};
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937_64 random(1);
    for (int round = 0; round < 20000; ++round) {
        // The shift by 0 to 63 bits spreads the lengths from one digit to twenty; unshifted values
        // would nearly all have 19 or 20.
        std::string whole = std::to_string(random() >> (random() % 64));
        // The first one to four digits of a number below 100000, or fewer where it is shorter.
        // Half of the texts get no fraction.
        const std::string fraction = random() % 2 ? std::to_string(random() % 100000).substr(0, 1 + random() % 4) : "";
        const char decimalMark = random() % 2 ? ',' : '.';
        // Grouping: none, blanks, or the other mark, which needs two of it to group when no decimals follow.
        std::string grouping;
        const int how = static_cast<int>(random() % 3);
        if (how == 1) grouping = kBlanks[random() % 4];
        // A lone mark would be read as the decimal one, so without a fraction the whole part needs
        // seven digits or more: 1234567 gives 1.234.567 with two marks, but 123.456 would read as
        // a fraction. With a fraction the two marks differ, and one for grouping is enough.
        if (how == 2 && (!fraction.empty() || whole.size() > 6)) grouping = decimalMark == ',' ? "." : ",";
        std::string text;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            // A separator goes where the digits left are a multiple of three: for 45227 that is at
            // i = 2, giving "45 227". The test of i keeps one from leading 365.
            if (i > 0 && !grouping.empty() && (whole.size() - i) % 3 == 0) text += grouping;
            text += whole[i];
        }
        if (!fraction.empty()) text += decimalMark + fraction;
        const int sign = static_cast<int>(random() % 3);
        if (sign > 0) text = (sign == 1 ? "+" : "-") + text;
        std::string unit;
        if (random() % 3 == 0) {
            unit = kUnits[random() % std::size(kUnits)];
            text += (random() % 2 ? " " : "") + unit;
        }
        text = kAround[random() % 5] + text + kAround[random() % 5];

        const TagNumber n = readTagNumber(text);
        ASSERT_TRUE(n.number) << text;
        std::string digits = whole + fraction;
        // For all zeros the search returns npos, which the minimum turns into the full length, so
        // zero becomes the empty string as readTagNumber gives it.
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        if (n.shortened) {  // 15 to 17 digits that print a binary64 value, read as its shortest decimal
            ASSERT_TRUE(digits.size() >= 15 && digits.size() <= 17 && grouping.empty() && !fraction.empty()) << text;
            // Turns digits and decimals back into a double through an exponent: "716" with 1
            // becomes "716e-1", that is 71.6.
            const auto value = [](const std::string& d, int decimals) {
                return std::strtod((d + "e" + std::to_string(-decimals)).c_str(), nullptr);
            };
            // Shortening may change the digits but not the binary64 value they stand for, so the
            // doubles are compared exactly.
            EXPECT_EQ(value(n.digits, n.decimals), value(digits, static_cast<int>(fraction.size()))) << text;
            EXPECT_LT(n.digits.size(), digits.size()) << text;
            // The comparisons below expect the digits as written, which a shortened number no
            // longer has.
            continue;
        }
        EXPECT_EQ(n.digits, digits) << text;
        EXPECT_EQ(n.decimals, static_cast<int>(fraction.size())) << text;
        // A whole part of three digits or fewer received no separator, even when one was chosen.
        EXPECT_EQ(n.grouped, !grouping.empty() && whole.size() > 3) << text;
        EXPECT_EQ(n.sign, sign > 0) << text;
        EXPECT_EQ(n.negative, sign == 2) << text;
        // Changes ASCII letters alone, so the two bytes of "²" pass through untouched.
        for (char& c : unit) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        EXPECT_EQ(n.unit, unit) << text;
    }
}

// The rules for numbers as they are stated, on the list of digit runs and what separates them.
TagNumber numberByTheRules(std::string_view text) {
    static const std::string_view kBlanks[] = {" ", "\t", "\r", "\n", "\xC2\xA0", "\xE2\x80\x89", "\xE2\x80\xAF"};
    // Separators allowed between digits. Tab and line ends are left out, so "1\t234" ends its
    // first run at the tab and is then refused as having an unknown unit.
    static const std::string_view kGrouping[] = {" ", "\xC2\xA0", "\xE2\x80\x89", "\xE2\x80\xAF", ".", ","};
    const auto blankAt = [&](std::string_view s, std::size_t from) -> std::size_t {
        for (const std::string_view b : kBlanks)
            if (s.substr(from, b.size()) == b) return b.size();
        // Zero means no blank here, which also ends the loop that skips the blanks before the
        // unit.
        return 0;
    };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    bool trimmed = false;
    // Taking off one kind of blank can uncover another, so passes repeat until one removes
    // nothing.
    while (!trimmed) {
        trimmed = true;
        for (const std::string_view b : kBlanks) {
            if (text.size() >= b.size() && text.substr(0, b.size()) == b) text.remove_prefix(b.size()), trimmed = false;
            if (text.size() >= b.size() && text.substr(text.size() - b.size()) == b)
                text.remove_suffix(b.size()), trimmed = false;
        }
    }
    TagNumber n;
    std::size_t i = 0;
    // Takes one sign at most, and digits must follow directly: "+-5" and "- 5" both fail on an
    // empty first run.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) n.sign = true, n.negative = text[i++] == '-';
    // There is always one run more than separators: "1.365,9" gives the runs 1, 365, 9 and the
    // separators '.' and ','.
    std::vector<std::string> runs, separators;
    for (;;) {
        std::string run;
        while (i < text.size() && isDigit(text[i])) run += text[i++];
        // Can happen for the first run only, since a later separator is accepted just when a digit
        // follows it. This refuses ".5", "+" and "abc".
        if (run.empty()) return {};
        runs.push_back(run);
        std::string_view separator;
        // A separator must have a digit right after it. The blank in "45227 km2" is therefore left
        // for the unit, and the dot of "5." remains as an unknown unit.
        for (const std::string_view g : kGrouping)
            if (text.substr(i, g.size()) == g && i + g.size() < text.size() && isDigit(text[i + g.size()]))
                separator = g;
        if (separator.empty()) break;
        separators.emplace_back(separator);
        i += separator.size();
    }
    // The number of separators serves as the index for "none", here and for `decimal` below.
    std::size_t dots = 0, commas = 0, lastMark = separators.size();
    for (std::size_t k = 0; k < separators.size(); ++k) {
        if (separators[k] == ".") ++dots, lastMark = k;
        if (separators[k] == ",") ++commas, lastMark = k;
    }
    std::size_t decimal = separators.size();  // none
    if (dots > 0 && commas > 0) {
        // With both marks present the last one is decimal and may occur once: "1.365.900,25"
        // passes, while "1,234.5,6" has two commas and is refused.
        if ((separators[lastMark] == "." ? dots : commas) != 1) return {};
        decimal = lastMark;
    } else if (dots + commas == 1) {
        // A single mark is decimal even before three digits, so "1,365" has three decimals.
        // Several of one kind leave `decimal` at none and count as grouping.
        decimal = lastMark;
    }
    // Nothing may separate digits after the decimal mark: in "1,5 000" the comma is the first of
    // two separators, so the text is refused. The first condition also keeps the subtraction from
    // wrapping when there are no separators.
    if (decimal != separators.size() && decimal != separators.size() - 1) return {};
    // The run after a decimal mark is the fraction and is not held to the group sizes.
    const std::size_t groups = decimal == separators.size() ? runs.size() : runs.size() - 1;
    n.grouped = groups > 1;
    // The first group has one to three digits and the others exactly three, which refuses "1234
    // 567" and "1 23".
    for (std::size_t k = 0; n.grouped && k < groups; ++k)
        if (k == 0 ? runs[k].size() > 3 : runs[k].size() != 3) return {};
    for (const std::string& run : runs) n.digits += run;
    n.digits.erase(0, std::min(n.digits.find_first_not_of('0'), n.digits.size()));
    // Counted from the run itself, as the leading zeros are already gone from the digits: "0,05"
    // keeps "5" but still has two decimals.
    if (decimal != separators.size()) n.decimals = static_cast<int>(runs.back().size());
    while (std::size_t b = blankAt(text, i)) i += b;
    std::string unit(text.substr(i));
    for (char& c : unit) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // The whole remainder must match, so "tuhatkm2" is not taken for "tuhat".
    for (const std::string_view known : {"km\xC2\xB2", "km2", "tuhat", "tuh"})
        if (unit == known) n.unit = known;
    // Anything left over that is no known unit refuses the whole text, not just its tail.
    if (!unit.empty() && n.unit.empty()) return {};
    n.number = true;
    return n;
}

// Texts made of the pieces numbers are written with, at random: read as the rules say.
TEST(ReadTagNumber, AsTheRulesSay) {
    // Pieces given twice come up more often. None contains an "e", because numberByTheRules knows
    // no exponents; the lone "\xC2" is the first byte of a two-byte character, to try texts cut in
    // the middle of one.
    static const char* const kPieces[] = {
        "0",  "1", "5",        "12",  "123", "123", "1234", " ",   " ",   "\xC2\xA0", "\xE2\x80\x89", "\xE2\x80\xAF",
        ".",  ".", ",",        ",",   "+",   "-",   "km²",  "km2", "tuh", "tuhat",    "KM2",          "\t",
        "\n", "a", "\xC2\xB2", "\xC2"};
    std::mt19937 random(3);
    int numbers = 0;
    for (int round = 0; round < 100000; ++round) {
        std::string text;
        // One to eight pieces, as the count runs down to zero inclusive.
        for (int k = static_cast<int>(random() % 8); k >= 0; --k) text += kPieces[random() % std::size(kPieces)];
        const TagNumber got = readTagNumber(text), want = numberByTheRules(text);
        ASSERT_EQ(got.number, want.number) << quoted(text);
        if (!want.number) continue;
        ++numbers;
        ASSERT_EQ(got.digits, want.digits) << quoted(text);
        ASSERT_EQ(got.decimals, want.decimals) << quoted(text);
        ASSERT_EQ(got.grouped, want.grouped) << quoted(text);
        ASSERT_EQ(got.sign, want.sign) << quoted(text);
        ASSERT_EQ(got.negative, want.negative) << quoted(text);
        ASSERT_EQ(got.unit, want.unit) << quoted(text);
    }
    EXPECT_GT(numbers, 10000);  // the texts reach the numbers, not only the rest
}

}  // namespace

// The usual form, digits with at most one separator, is read at once; a
// blank before it sends the same text through the rules, which must agree.
TEST(ReadTagNumber, TheUsualFormReadsAsTheRulesSay) {
    std::mt19937 random(7);
    // Zero stands four times in the list, so leading zeros and runs of them are frequent.
    const char kBytes[] = "0000123456789,.";
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 12);
        // The size less one leaves out the terminating null byte.
        for (int i = 0; i < length; ++i) text += kBytes[random() % (sizeof kBytes - 1)];
        const TagNumber fast = readTagNumber(text), rules = readTagNumber(" " + text);
        ASSERT_EQ(fast.number, rules.number) << text;
        ASSERT_EQ(fast.digits, rules.digits) << text;
        ASSERT_EQ(fast.decimals, rules.decimals) << text;
        ASSERT_EQ(fast.grouped, rules.grouped) << text;
        ASSERT_EQ(fast.negative, rules.negative) << text;
        ASSERT_EQ(fast.sign, rules.sign) << text;
        ASSERT_EQ(fast.unit, rules.unit) << text;
    }
}

namespace {

// A lone '.' or ',' before exactly three digits, after one to three not led by 0, reads two ways; what
// a number shows of its file's decimal separator.
TEST(ReadTagNumber, WhatReadsTwoWaysAndWhatShowsTheDecimalMark) {
    struct {
        const char* text;
        // True where the mark could as well group: "103,000" is, but "1033,000" is not, as four
        // digits cannot be a first group, nor is "0,500" with its leading 0.
        bool ambiguous;
        // `mark` is the decimal mark as read, 0 where there is none. `shows` is the decimal mark
        // the number gives evidence of: in "1,365,900" the commas group, so it shows '.', while an
        // ambiguous number shows nothing.
        char mark, shows;
    } const cases[] = {
        {"45,227", true, ',', 0},      {"1.365", true, '.', 0},       {"-1,365", true, ',', 0},
        {"45,227 km2", true, ',', 0},  {"45,2270", false, ',', ','},  {"4522,7", false, ',', ','},
        {"1365,9", false, ',', ','},   {"1234,567", false, ',', ','}, {"0,500", false, ',', ','},
        {"045,227", false, ',', ','},  {"1,365,900", false, 0, '.'},  {"1.365.900", false, 0, ','},
        {"1,365.9", false, '.', '.'},  {"1.365,9", false, ',', ','},  {"1 365,900", false, ',', ','},
        {"45227", false, 0, 0},        {"103,000", true, ',', 0},     {"103.000", true, '.', 0},
        {"1033,000", false, ',', ','},
    };
    for (const auto& c : cases) {
        const TagNumber n = readTagNumber(c.text);
        ASSERT_TRUE(n.number) << c.text;
        EXPECT_EQ(n.ambiguous, c.ambiguous) << c.text;
        EXPECT_EQ(n.mark, c.mark) << c.text;
        EXPECT_EQ(n.shows, c.shows) << c.text;
    }
    // Switches to the other reading: "45,227" is first 45227 with three decimals, and as grouped
    // the same digits with none, after which no doubt remains.
    const TagNumber grouped = asGrouped(readTagNumber("45,227"));
    EXPECT_EQ(grouped.digits, "45227");
    EXPECT_EQ(grouped.decimals, 0);
    EXPECT_FALSE(grouped.ambiguous);
}

// Rounding a half up, with the carry, and the digits a rounding would drop.
TEST(RoundedTo, Table) {
    struct {
        const char* text;
        int keep;
        // `whole` is "0" rather than empty for values below one, and `fraction` has exactly `keep`
        // digits: "1365" kept to one decimal gives "0", and keeping none gives an empty string.
        const char *whole, *fraction;
        bool beyond;  // digits other than 0 past `keep` decimals
    } const cases[] = {
        {"1365,95", 1, "1366", "0", true}, {"1365,94", 1, "1365", "9", true},  {"0,05", 1, "0", "1", true},
        {"0,04", 1, "0", "0", true},       {"9,99", 1, "10", "0", true},       {"999,95", 1, "1000", "0", true},
        {"1365", 1, "1365", "0", false},   {"1365,90", 1, "1365", "9", false}, {"2,5", 0, "3", "", true},
        {"2,49", 0, "2", "", true},        {"0", 0, "0", "", false},           {"007,0", 0, "7", "", false},
    };
    for (const auto& c : cases) {
        const TagNumber n = readTagNumber(c.text);
        // The carry can lengthen the whole part: "9,99" to one decimal is 99 tenths with a 9
        // dropped, so 100 tenths, read as "10" and "0".
        const Rounded r = roundedTo(n, c.keep);
        EXPECT_EQ(r.whole, c.whole) << c.text;
        EXPECT_EQ(r.fraction, c.fraction) << c.text;
        // Dropping zeros loses nothing, so "1365,90" to one decimal is not beyond, while "1365,94"
        // is, though both round to 1365,9.
        EXPECT_EQ(hasDigitsBeyond(n, c.keep), c.beyond) << c.text;
    }
    // People as thousands: 71 550 is 71,6 thousand, a half up.
    const Rounded people = roundedTo(scaledDown(readTagNumber("71550"), 3), 1);
    EXPECT_EQ(people.whole + "," + people.fraction, "71,6");
}

// Two numbers say the same value however they are written: trailing zeros of a fraction and the sign of
// zero aside, but not a decimal's place.
TEST(SayTheSame, Table) {
    EXPECT_TRUE(sayTheSame(readTagNumber("1,0"), readTagNumber("1,00 ")));
    EXPECT_TRUE(sayTheSame(readTagNumber("1"), readTagNumber("01")));
    EXPECT_TRUE(sayTheSame(readTagNumber("-0"), readTagNumber("0,0")));
    // Both have the digits "15"; the decimals alone tell them apart.
    EXPECT_FALSE(sayTheSame(readTagNumber("1,5"), readTagNumber("15")));
    EXPECT_FALSE(sayTheSame(readTagNumber("-1"), readTagNumber("1")));
    // A text that is no number equals nothing, not even the same text.
    EXPECT_FALSE(sayTheSame(readTagNumber("x"), readTagNumber("x")));
    // An area unit leaves the value as it is, whereas "tuhat" below makes it a different one.
    EXPECT_TRUE(sayTheSame(readTagNumber("45227"), readTagNumber("45227 km2")));
    EXPECT_FALSE(sayTheSame(readTagNumber("1365,9"), readTagNumber("1365,9 tuhat")));
}

}  // namespace
