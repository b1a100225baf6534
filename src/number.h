// Numbers as people write them: a value's text read as a number, and the numbers the layout makes of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The blanks around a number, of any mix: space, U+00A0, U+2009 and U+202F, which group its digits too,
// then tab, CR and LF.
constexpr std::string_view kNumberBlanks[] = {" ", "\xC2\xA0", "\xE2\x80\x89", "\xE2\x80\xAF", "\t", "\r", "\n"};
constexpr std::size_t kGroupingBlanks = 4;

// A value's text read as a number, the way a person reads it.
struct TagNumber {
    bool number = false;  // false: not a number (letters, nothing, a form below not met)
    bool negative = false;
    bool sign = false;       // an explicit + or - was written
    bool grouped = false;    // digits were grouped (by a blank, a no-break or thin space, or . or ,)
    std::string digits;      // all digits, separators left out, leading zeros dropped ("" for zero)
    int decimals = 0;        // how many of the written digits came after the decimal separator
                             // ("1365,9": "13659", 1; "0,05": "5", 2; "1365,90": "136590", 2)
    char mark = 0;           // the decimal separator, '.' or ',', when there is one
    bool ambiguous = false;  // one '.' or ',' between 1 to 3 digits (not led by 0) and exactly three: read
                             // here as a decimal separator, but a thousands separator as well ("45,227")
    char shows = 0;          // the decimal separator this number shows its file to use, where it can only
                             // be that one ('.' in 1365.9 and 1,365,900), 0 where it shows none
    std::string_view unit;   // the unit word read past, in this spelling: "km²", "km2", "tuhat", "tuh"; or empty
    bool exponent = false;   // written with a power of ten ("1.4e+07"), read as the number it is
    bool shortened = false;  // 15 to 17 significant digits that are no binary64 value's shortest decimal
                             // (71.59999999999999), read as that shortest one (71.6)
};
// The text without surrounding blanks (space, tab, CR, LF, U+00A0, U+2009, U+202F); an optional sign
// directly before the first digit; digits, grouped 1-3 then 3 by a blank (space, U+00A0, U+2009,
// U+202F), '.' or ','. Of '.' and ',' the last is the decimal separator when both occur (then once,
// after all of the other kind), and when only one kind occurs once; twice or more it groups. After the
// decimal separator one or more digits, ungrouped. Digits that are not grouped may be followed by a
// power of ten, e or E, an optional sign and 1 to 3 digits (not counting leading zeros), as tools print
// numbers: their separator, if any, is then the decimal one. Then, after optional blanks, one unit word
// (ASCII letters in any case) and nothing more. A number of 15 to 17 significant digits with a fraction,
// ungrouped, that is a binary64 value printed to as many digits and not the shortest decimal giving it
// is read as that shortest one: float noise, as spreadsheets and R print a value (71.59999999999999).
TagNumber readTagNumber(std::string_view text);

// The text without the blanks around it, as a number's are trimmed (kNumberBlanks).
std::string_view withoutBlanks(std::string_view text);

// An ambiguous number read the other way: its separator a thousands separator.
TagNumber asGrouped(TagNumber number);

// Whether two numbers say the same value: trailing zeros of a fraction and the sign of zero aside.
bool sayTheSame(const TagNumber& a, const TagNumber& b);

// Whether a number's whole digits (no leading zeros) lie within 32 bits: at
// most 2147483647, or 2147483648 below 0.
bool fits32Bits(std::string_view whole, bool negative);
// The whole number of 32 bits a number is exactly: false when it has a
// fraction other than zeros or lies beyond 32 bits.
bool wholeOf(const TagNumber& number, std::int32_t& whole);
// A number of thousands in people, rounded once to float.
bool peopleOf(const TagNumber& thousands, float& people);

// A number rounded half up to `keep` decimals: its whole digits ("0" for none) and `keep` fraction digits.
struct Rounded {
    std::string whole, fraction;
};
Rounded roundedTo(const TagNumber& number, int keep);
// A rounded number as text: a sign where it is negative, its whole digits, and its fraction (if any) after
// the mark.
std::string decimalText(const Rounded& rounded, bool negative, char mark = '.');
// Whether a number has digits other than 0 beyond its first `decimals` decimals.
bool hasDigitsBeyond(const TagNumber& number, int decimals);
// The number divided by 10^shift (3: people as thousands; -3: millions as thousands).
TagNumber scaledDown(TagNumber number, int shift);
