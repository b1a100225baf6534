// Numbers as people write them, and the numbers the layout makes of them.
#include "number.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <system_error>

#include "ascii.h"

namespace {

// The blank at the start of s: its length, 0 if none. grouping: only those that group digits.
std::size_t blankAt(std::string_view s, bool grouping) {
    for (std::size_t i = 0; i < (grouping ? kGroupingBlanks : std::size(kNumberBlanks)); ++i)
        if (s.starts_with(kNumberBlanks[i])) return kNumberBlanks[i].size();
    return 0;
}

std::size_t blankAtEnd(std::string_view s) {
    for (std::size_t size = 1; size <= 3 && size <= s.size(); ++size)
        if (blankAt(s.substr(s.size() - size), false) == size) return size;
    return 0;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// A lone decimal separator that could group as well: 1 to 3 digits before it, not led by 0, and
// exactly three after it.
void noteSeparator(TagNumber& n, char mark, std::string_view whole, std::size_t fraction) {
    n.mark = mark;
    n.ambiguous = !whole.empty() && whole.size() <= 3 && whole[0] != '0' && fraction == 3;
    if (!n.ambiguous) n.shows = mark;
}

// The usual number, digits with at most one decimal separator between digits and nothing else
// ("45227", "1365,9"), read at once; false for any other text, which the rules below read. Both read
// such a text alike (ReadTagNumber.TheUsualFormReadsAsTheRulesSay). It is the form of nearly every
// number a file holds: without it the check of a million countries takes 1.12 and 1.14 times as long
// (the benchmark's realistic and long-names files, wall clock, 11 pairs in turns).
bool readPlainNumber(std::string_view text, TagNumber& n) {
    std::size_t i = 0, separator = text.size();
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (digit(c)) continue;
        if ((c != ',' && c != '.') || separator != text.size() || i == 0 || i + 1 == text.size()) return false;
        separator = i;
    }
    if (text.empty()) return false;
    std::size_t first = 0;
    while (first + 1 < separator && text[first] == '0') ++first;  // leading zeros are no digits of it
    if (first < separator && text[first] == '0') ++first;         // a whole part of 0 gives none
    n.digits.assign(text.substr(first, separator - first));
    if (separator < text.size()) {
        const std::string_view fraction = text.substr(separator + 1);
        if (n.digits.empty()) {
            const std::size_t nonzero = fraction.find_first_not_of('0');
            n.digits.assign(nonzero == std::string_view::npos ? std::string_view() : fraction.substr(nonzero));
        } else {
            n.digits.append(fraction);
        }
        n.decimals = static_cast<int>(fraction.size());
        noteSeparator(n, text[separator], text.substr(0, separator), fraction.size());
    }
    n.number = true;
    return true;
}

// After the digits: optionally blanks and one unit word, and nothing after it.
bool readUnit(std::string_view rest, TagNumber& n) {
    for (std::size_t b = blankAt(rest, false); b != 0; b = blankAt(rest, false)) rest.remove_prefix(b);
    if (rest.empty()) return true;
    static constexpr std::string_view kUnits[] = {"km\xC2\xB2", "km2", "tuhat", "tuh"};
    const auto unit =
        std::find_if(std::begin(kUnits), std::end(kUnits), [&](std::string_view u) { return sameAnyCase(rest, u); });
    if (unit == std::end(kUnits)) return false;
    n.unit = *unit;
    return true;
}

// A power of ten after the digits at text[at], as tools print one: e or E, an optional sign, then digits,
// at most three of them after leading zeros. Moves at past it; false when what stands there is no such
// power (then nothing is moved), or one too large.
bool readExponent(std::string_view text, std::size_t& at, int& exponent) {
    std::size_t i = at;
    if (i == text.size() || (text[i] != 'e' && text[i] != 'E')) return false;
    const bool negative = ++i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == text.size() || !digit(text[i])) return false;
    int value = 0;
    for (; i < text.size() && digit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 999) return false;
    }
    exponent = negative ? -value : value;
    at = i;
    return true;
}

// The number times 10^exponent: its decimals fewer, or zeros after its digits.
void scaleBy(TagNumber& n, int exponent) {
    n.decimals -= exponent;
    if (n.decimals >= 0) return;
    if (!n.digits.empty()) n.digits.append(static_cast<std::size_t>(-n.decimals), '0');
    n.decimals = 0;
}

// The digits of a binary64 value printed to `precision` significant digits (1 to 17), and the power of
// ten of the first; precision 0: the fewest that read back as the value.
std::string printed(double value, int precision, int& exponent) {
    char out[40];
    const auto end = precision == 0
                         ? std::to_chars(out, out + sizeof out, value, std::chars_format::scientific)
                         : std::to_chars(out, out + sizeof out, value, std::chars_format::scientific, precision - 1);
    const std::string_view text(out, static_cast<std::size_t>(end.ptr - out));  // d.ddde+XX
    const std::size_t e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e))
        if (digit(c)) digits += c;
    exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    return digits;
}

// Float noise read as the number meant: 15 to 17 significant digits with a fraction, ungrouped, that are
// a binary64 value printed to that many digits (%.17g, as spreadsheets and R print one:
// 71.59999999999999) where fewer give the same value, read as the fewest (71.6). Fewer digits always are
// their value's shortest; a whole number is as a person or a tool meant it.
void readAsShortest(TagNumber& n) {
    if (n.grouped || n.decimals <= 0 || n.digits.size() < 15 || n.digits.size() > 17) return;
    const std::string text = n.digits + 'e' + std::to_string(-n.decimals);
    double value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return;
    int exponent = 0;
    if (printed(value, static_cast<int>(n.digits.size()), exponent) != n.digits) return;  // not such a print
    TagNumber s = n;
    s.digits = printed(value, 0, exponent);
    while (s.digits.size() > 1 && s.digits.back() == '0') s.digits.pop_back();
    if (s.digits.size() >= n.digits.size()) return;
    s.decimals = static_cast<int>(s.digits.size()) - 1 - exponent;
    scaleBy(s, 0);
    s.shortened = !sayTheSame(s, n);  // not when only zeros at the end of a fraction go
    if (s.shortened) n = std::move(s);
}

// How far a number's digits and their separators go from its first digit, and which separators they
// hold: each separator stands between digits.
struct Separators {
    std::size_t stop = 0;  // where the digits and separators end
    std::size_t dots = 0, commas = 0, all = 0;
    std::size_t lastMark = 0, last = 0;  // where the last '.' or ',' stands, and the last separator
};

Separators separatorsOf(std::string_view text, std::size_t i) {
    Separators s;
    for (;;) {
        while (i < text.size() && digit(text[i])) ++i;
        s.stop = i;
        std::size_t width = blankAt(text.substr(i), true);
        const bool mark = width == 0 && i < text.size() && (text[i] == '.' || text[i] == ',');
        if (mark) width = 1;
        if (width == 0 || i + width == text.size() || !digit(text[i + width])) return s;
        if (mark) {
            (text[i] == '.' ? s.dots : s.commas) += 1;
            s.lastMark = i;
        }
        s.last = i;
        ++s.all;
        i += width;
    }
}

// Any number but the usual one.
TagNumber readNumber(std::string_view text) {
    TagNumber n;
    text = withoutBlanks(text);

    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        n.sign = true;
        n.negative = text[i] == '-';
        ++i;
    }
    if (i == text.size() || !digit(text[i])) return {};

    // First pass: how far the digits and their separators go, and which separators they hold.
    const std::size_t first = i;
    auto [stop, dots, commas, separators, lastMark, lastSeparator] = separatorsOf(text, first);

    // The decimal separator, if any: the last of '.' and ',' when it is the only one of its kind, or
    // the only one of them; it must be the last separator, with ungrouped digits after it.
    bool decimal = false;
    if (dots + commas > 0) {
        const std::size_t ofItsKind = text[lastMark] == '.' ? dots : commas;
        if (dots > 0 && commas > 0) {
            if (ofItsKind != 1) return {};
            decimal = true;
        } else {
            decimal = ofItsKind == 1;
            if (!decimal) n.shows = text[lastMark] == '.' ? ',' : '.';  // it groups: the other is decimal
        }
        if (decimal && lastMark != lastSeparator) return {};
    }

    // Second pass: the groups, and the digits.
    n.grouped = separators > (decimal ? 1u : 0u);
    for (std::size_t j = first, group = 0;; ++group) {
        const std::size_t begin = j;
        while (j < stop && digit(text[j])) ++j;
        n.digits.append(text.substr(begin, j - begin));
        if (decimal && begin > lastMark) {
            n.decimals = static_cast<int>(j - begin);
            if (separators == 1)
                noteSeparator(n, text[lastMark], text.substr(first, lastMark - first), j - begin);
            else
                n.mark = n.shows = text[lastMark];
            break;
        }
        // The first group's leading zeros are no digits of it: 0016.083 is 16.083.
        std::size_t width = j - begin;
        if (group == 0)
            while (width > 1 && text[j - width] == '0') --width;
        if (n.grouped && (group == 0 ? width > 3 : width != 3)) return {};
        if (j == stop) break;
        j += std::max<std::size_t>(blankAt(text.substr(j), true), 1);  // a blank, or . or ,
    }
    n.digits.erase(0, std::min(n.digits.find_first_not_of('0'), n.digits.size()));
    int exponent = 0;
    if (readExponent(text, stop, exponent)) {
        if (n.grouped) return {};
        n.exponent = true;
        n.ambiguous = false;  // a power of ten follows a decimal separator, never a group of thousands
        if (n.mark != 0) n.shows = n.mark;
        scaleBy(n, exponent);
    }
    if (!readUnit(text.substr(stop), n)) return {};
    n.number = true;
    return n;
}

}  // namespace

TagNumber readTagNumber(std::string_view text) {
    TagNumber n;
    if (!readPlainNumber(text, n)) n = readNumber(text);
    if (n.number && n.digits.size() >= 15) readAsShortest(n);
    return n;
}

std::string_view withoutBlanks(std::string_view text) {
    for (std::size_t b = blankAt(text, false); b != 0; b = blankAt(text, false)) text.remove_prefix(b);
    for (std::size_t b = blankAtEnd(text); b != 0; b = blankAtEnd(text)) text.remove_suffix(b);
    return text;
}

TagNumber asGrouped(TagNumber n) {
    n.decimals = 0;
    n.grouped = true;
    n.ambiguous = false;
    n.shows = n.mark == '.' ? ',' : '.';
    n.mark = 0;
    return n;
}

bool sayTheSame(const TagNumber& a, const TagNumber& b) {
    // Without the trailing zeros of a fraction, and zero without a sign.
    const auto value = [](const TagNumber& n) {
        std::string_view digits = n.digits;
        int decimals = n.decimals;
        for (; decimals > 0 && !digits.empty() && digits.back() == '0'; --decimals) digits.remove_suffix(1);
        return std::pair(digits, digits.empty() ? 0 : decimals);
    };
    // "tuhat" says what is counted: with it, or without, the same digits may mean people or thousands.
    const auto thousands = [](const TagNumber& n) { return n.unit.starts_with("tuh"); };
    return a.number && b.number && value(a) == value(b) && (a.negative == b.negative || a.digits.empty()) &&
           thousands(a) == thousands(b);
}

bool fits32Bits(std::string_view whole, bool negative) {
    const std::string_view most = negative ? "2147483648" : "2147483647";
    return whole.size() < most.size() || (whole.size() == most.size() && whole <= most);
}

bool wholeOf(const TagNumber& n, std::int32_t& whole) {
    if (!n.number) return false;
    const std::size_t decimals = std::min(static_cast<std::size_t>(std::max(n.decimals, 0)), n.digits.size());
    const std::string_view digits(n.digits.data(), n.digits.size() - decimals);
    if (n.digits.find_first_not_of('0', digits.size()) != std::string::npos) return false;  // a fraction
    if (!fits32Bits(digits, n.negative)) return false;
    std::int64_t value = 0;
    for (const char d : digits) value = value * 10 + (d - '0');
    whole = static_cast<std::int32_t>(n.negative ? -value : value);
    return true;
}

bool peopleOf(const TagNumber& n, float& people) {
    if (!n.number) return false;
    const int scale = 3 - n.decimals;
    if (scale >= 0 && n.digits.size() + static_cast<std::size_t>(scale) <= 15) {
        // Below 10^15: exact in a double, so the float rounding is the only one.
        std::int64_t value = 0;
        for (const char d : n.digits) value = value * 10 + (d - '0');
        for (int i = 0; i < scale; ++i) value *= 10;
        const auto magnitude = static_cast<float>(static_cast<double>(value));
        people = n.negative ? -magnitude : magnitude;
        return true;
    }
    const std::string text = (n.digits.empty() ? std::string("0") : n.digits) + 'e' + std::to_string(scale);
    float value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem == std::errc::result_out_of_range)
        value = static_cast<long long>(n.digits.size()) + scale > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    else if (problem != std::errc())
        return false;
    people = n.negative ? -value : value;
    return true;
}

Rounded roundedTo(const TagNumber& n, int keep) {
    const auto decimals = static_cast<std::size_t>(n.decimals), kept = static_cast<std::size_t>(keep);
    // A zero before the digits, and as many as a fraction longer than them needs: room for a carry.
    std::string digits(1 + (n.digits.size() < decimals ? decimals - n.digits.size() : 0), '0');
    digits += n.digits;
    if (decimals > kept) {  // half up: the first digit dropped decides, and a carry runs left
        const std::size_t cut = digits.size() - decimals + kept;
        const bool up = digits[cut] >= '5';
        digits.resize(cut);
        std::size_t i = digits.size();
        while (up && digits[i - 1] == '9') digits[--i] = '0';
        if (up) ++digits[i - 1];
    }
    const std::size_t fraction = std::min(decimals, kept);
    Rounded r{digits.substr(0, digits.size() - fraction), digits.substr(digits.size() - fraction)};
    r.fraction.resize(kept, '0');
    r.whole.erase(0, std::min(r.whole.find_first_not_of('0'), r.whole.size() - 1));
    return r;
}

std::string decimalText(const Rounded& r, bool negative, char mark) {
    std::string text = negative ? "-" : "";
    text += r.whole;
    if (!r.fraction.empty()) text += mark + r.fraction;
    return text;
}

bool hasDigitsBeyond(const TagNumber& n, int decimals) {
    const Rounded all = roundedTo(n, std::max(n.decimals, decimals));
    return all.fraction.find_first_not_of('0', static_cast<std::size_t>(decimals)) != std::string::npos;
}

TagNumber scaledDown(TagNumber n, int shift) {
    scaleBy(n, -shift);
    return n;
}
