#pragma once

// Random countries written in many layouts that all say the same countries,
// random edits of such files, and the two readings and the checker run on
// each: what the file says (its tags), what the report reads (by line
// position) and what checkCountries finds, with the checker's promise
// checked both ways.
//
// Everything is drawn from a seeded mt19937_64 by modulo, never through a
// distribution, so that a seed gives the same files on every platform.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "check.h"
#include "reader.h"
#include "riik.h"
#include "tags.h"

namespace country_layouts {

using Random = std::mt19937_64;

inline std::uint64_t below(Random& random, std::uint64_t n) { return random() % n; }
inline bool chance(Random& random, unsigned percent) { return below(random, 100) < percent; }
template <class T, std::size_t N>
const T& pick(Random& random, const T (&items)[N]) {
    return items[below(random, N)];
}

// A country as it is meant: the name's bytes as the file holds them between
// its tags (references as written), the population in thousands as an exact
// decimal, and the area.
struct Country {
    std::string name;
    bool negative = false;
    std::string whole = "0";  // thousands: digits without leading zeros
    std::string fraction;     // digits after the decimal separator (may end in 0)
    float people = 0;         // the population in people, rounded once
    std::int32_t area = 0;
};

// A decimal number of people, rounded once to float: from_chars rounds
// correctly; integers below 2^63 convert in one rounding too.
inline bool peopleOf(bool negative, std::string_view digits, int decimals, float& people) {
    const int scale = 3 - decimals;
    std::string_view d = digits;
    while (d.size() > 1 && d.front() == '0') d.remove_prefix(1);
    if (scale >= 0 && d.size() + static_cast<std::size_t>(scale) <= 18) {
        std::uint64_t value = 0;
        for (const char c : d) value = value * 10 + static_cast<std::uint64_t>(c - '0');
        for (int i = 0; i < scale; ++i) value *= 10;
        const float magnitude = static_cast<float>(static_cast<std::int64_t>(value));
        people = negative ? -magnitude : magnitude;
        return true;
    }
    std::string text = (negative ? "-" : "") + std::string(d.empty() ? "0" : d) + "e" + std::to_string(scale);
    float value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return false;
    if (problem == std::errc::result_out_of_range) {
        // Rounded once, a number beyond the floats is infinite and one
        // below half the least of them is 0.
        const auto exponent = static_cast<std::int64_t>(d.size()) + scale;
        value = exponent > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
        if (negative) value = -value;
    } else if (problem != std::errc()) {
        return false;
    }
    people = value;
    return true;
}

inline float peopleOf(const Country& c) {
    float people = 0;
    peopleOf(c.negative, c.whole + c.fraction, static_cast<int>(c.fraction.size()), people);
    return people;
}

// The area a number's text says: a whole number within 32 bits, or none.
inline bool areaOf(const TagNumber& n, std::int32_t& area) {
    if (!n.number) return false;
    const auto decimals = static_cast<std::size_t>(n.decimals);
    std::string_view d = n.digits;
    const std::size_t wholeDigits = d.size() > decimals ? d.size() - decimals : 0;
    for (std::size_t i = wholeDigits; i < d.size(); ++i)
        if (d[i] != '0') return false;
    std::int64_t value = 0;
    for (std::size_t i = 0; i < wholeDigits; ++i) {
        value = value * 10 + (d[i] - '0');
        if (value > (std::int64_t{1} << 32)) return false;
    }
    if (n.negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return false;
    area = static_cast<std::int32_t>(value);
    return true;
}

// Names.

// The start of the character at a byte.
inline std::size_t charStart(const std::string& s, std::size_t at) {
    while (at > 0 && at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
    return at;
}

inline std::string randomName(Random& random) {
    static const char* const kWords[] = {
        "Eesti",
        "L\xC3\xA4ti",
        "Leedu",
        "Soome",
        "Rootsi",
        "Norra",
        "Taani",
        "Island",
        "Saksamaa",
        "C\xC3\xB4te d'Ivoire",
        "S\xC3\xA3o Tom\xC3\xA9",
        "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1",
        "\xD0\xA0\xD0\xBE\xD1\x81\xD1\x81\xD0\xB8\xD1\x8F",
        "\xE6\x97\xA5\xE6\x9C\xAC",
        "\xC3\x85land",
        "Wallis-et-Futuna",
        "Bosnia",
        "Herzegovina",
        "Trinidad",
        "Tobago",
        "&amp;",
        "&#228;",
        "&#x0160;",
        "&lt;",
        "Ts\xC3\xBC\xC3\xBCrich",
        "\xC5\xA0veits",
        "Guinea-Bissau",
        "Saint",
        "Kitts",
        "Nevis",
        "X",
    };
    std::string name;
    const auto words = 1 + below(random, 3);
    for (std::uint64_t i = 0; i < words; ++i) {
        if (i > 0) name += chance(random, 90) ? " " : chance(random, 50) ? "  " : "\t";
        name += pick(random, kWords);
    }
    if (chance(random, 3)) name = " " + name;
    if (chance(random, 3)) name += " ";
    if (chance(random, 3)) name += " > " + std::string(pick(random, kWords));  // '>' is text in XML
    if (chance(random, 2)) name += " & Co";                                    // a bare '&', read as written
    if (chance(random, 2)) name += " \"quoted\"";
    if (chance(random, 2)) {
        // Bytes a terminal must not be sent raw: controls, C1 controls,
        // bidirectional overrides, a byte-order mark, bytes that are not UTF-8.
        static const char* const kOdd[] = {"\x1B[31m", "\xC2\x85", "\xE2\x80\xAE", "\x7F", "\xEF\xBB\xBF",
                                           "\xFF",     "\x9B",     "\xE2\x81\xA6", "\x01", "\\"};
        name.insert(charStart(name, static_cast<std::size_t>(below(random, name.size() + 1))), pick(random, kOdd));
    }
    if (chance(random, 2)) name = "";
    if (chance(random, 1)) name = std::string(300, 'N');  // longer than a quoted head
    return name;
}

// Numbers.

inline std::string digitsOf(std::uint64_t value) { return std::to_string(value); }

inline Country randomCountry(Random& random) {
    Country c;
    c.name = randomName(random);
    // The population, in thousands.
    const auto kind = below(random, 100);
    if (kind < 55) {
        c.whole = digitsOf(below(random, 20000));
        c.fraction = digitsOf(below(random, 10));
    } else if (kind < 70) {
        c.whole = digitsOf(below(random, 200000));
    } else if (kind < 80) {
        c.whole = digitsOf(below(random, 5000));
        const auto decimals = 2 + below(random, 3);
        for (std::uint64_t i = 0; i < decimals; ++i) c.fraction += static_cast<char>('0' + below(random, 10));
    } else if (kind < 85) {
        c.whole = digitsOf(below(random, 3000));
        c.fraction = chance(random, 50) ? "00" : chance(random, 50) ? "0" : "50";
    } else if (kind < 90) {
        c.whole = "0";
        c.fraction = chance(random, 50) ? "0" : digitsOf(below(random, 10));
    } else if (kind < 95) {
        const std::uint64_t bigs[] = {2147483647,
                                      2147483648,
                                      16777216,
                                      16777217,
                                      4294967296,
                                      999999999999,
                                      below(random, 2147483648u),
                                      1 + below(random, 10000000000u)};
        c.whole = digitsOf(pick(random, bigs));
        if (chance(random, 30)) c.fraction = digitsOf(below(random, 10));
    } else {
        c.negative = true;
        c.whole = digitsOf(below(random, 3000));
        if (chance(random, 50)) c.fraction = digitsOf(below(random, 10));
    }
    c.people = peopleOf(c);
    // The area.
    const auto areaKind = below(random, 100);
    if (areaKind < 70) {
        c.area = static_cast<std::int32_t>(1 + below(random, 10000000));
    } else if (areaKind < 78) {
        c.area = 0;
    } else if (areaKind < 86) {
        c.area = -static_cast<std::int32_t>(1 + below(random, 1000000));
    } else if (areaKind < 96) {
        const std::int32_t larges[] = {2147483647, 2147483646, 16777217, 1000000000,
                                       static_cast<std::int32_t>(below(random, 2147483648u))};
        c.area = pick(random, larges);
    } else {
        c.area = chance(random, 50) ? std::numeric_limits<std::int32_t>::min() : -2147483647;
    }
    return c;
}

// Digits grouped by threes from the right, the first group 1 to 3 long.
inline std::string grouped(const std::string& digits, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// A number written as a person may write it, saying the same value: the
// decimal separator ',' or '.', digits grouped by a blank or the other mark,
// a sign, leading zeros, a zero more after the decimals, a unit word, blanks
// around. plain: as the sample writes it.
inline std::string writeNumber(Random& random, bool negative, const std::string& whole, std::string fraction,
                               bool plain, bool population) {
    // One separator between at most three digits and three would read two ways: a zero more says which.
    const auto settled = [](const std::string& digits, std::string& decimals) {
        if (digits.size() <= 3 && digits[0] != '0' && decimals.size() == 3) decimals += '0';
    };
    if (plain) {
        settled(whole, fraction);
        const std::string text = (negative ? "-" : "") + whole + (fraction.empty() ? "" : "," + fraction);
        return chance(random, 1) ? std::string(300, ' ') + text : text;
    }
    const char mark = chance(random, 70) ? ',' : '.';
    const char other = mark == ',' ? '.' : ',';
    std::string text;
    std::string digits = whole;
    const auto grouping = below(random, 100);
    if (chance(random, 15)) fraction += '0';
    if (fraction.empty() && chance(random, 10)) fraction = "0";
    if (grouping < 60 || digits.size() <= 3) {
        if (chance(random, 10)) digits = (chance(random, 50) ? "0" : "00") + digits;
        settled(digits, fraction);
        text = digits;
    } else if (grouping < 75) {
        static const char* const kBlanks[] = {" ", " ", "\xC2\xA0", "\xE2\x80\x89", "\xE2\x80\xAF"};
        text = grouped(digits, pick(random, kBlanks));
    } else {
        // Grouped by the other mark: one such mark alone would be read as
        // the decimal separator, so then the decimals are written.
        text = grouped(digits, std::string(1, other));
        if (digits.size() <= 6 && fraction.empty()) fraction = "0";
    }
    if (!fraction.empty()) text += mark + fraction;
    if (negative)
        text = "-" + text;
    else if (chance(random, 8))
        text = "+" + text;
    if (chance(random, 10)) {
        static const char* const kThousands[] = {" tuhat", "tuhat", " tuh", " TUHAT", "\xC2\xA0tuhat"};
        static const char* const kArea[] = {" km\xC2\xB2", " km2", "km2", " KM\xC2\xB2", "\xC2\xA0km\xC2\xB2"};
        text += population ? pick(random, kThousands) : pick(random, kArea);
    }
    if (chance(random, 8)) text = " " + text;
    if (chance(random, 8)) text += chance(random, 50) ? " " : "\t";
    if (chance(random, 1)) {
        // Padding longer than the text a number is read from: what it says
        // is still the number.
        if (chance(random, 50) || text[0] < '0' || text[0] > '9')
            text = std::string(300, ' ') + text;
        else
            text = std::string(300, '0') + text;
    }
    return text;
}

inline std::string areaWhole(std::int32_t area) {
    const std::int64_t a = area;
    return std::to_string(a < 0 ? -a : a);
}

// Layouts.

struct Style {
    unsigned joinPercent = 0;          // two items on one line
    bool countryPerLine = false;       // each country's items on one line
    std::string indent;                // per level
    unsigned blankPercent = 0;         // a blank line before an item
    unsigned commentPercent = 0;       // a comment before an item
    unsigned otherPercent = 0;         // another element before an item
    unsigned attributePercent = 0;     // attributes on a start tag
    unsigned splitTagPercent = 0;      // a line end inside a tag
    unsigned prettyPercent = 0;        // a number's text on lines of its own
    unsigned cdataPercent = 0;         // a name in CDATA
    unsigned innerCommentPercent = 0;  // a comment inside a value's text
    unsigned tagPercent = 0;           // a value under a capitalised or English tag
    bool shuffle = false;              // values in any order
    bool plainNumbers = true;          // numbers as the sample writes them
    int lineEnd = 0;                   // 0 LF, 1 CR LF, 2 either, line by line
    bool byteOrderMark = false;
    int declaration = 0;  // 0 none, 1 on a line of its own, 2 on the list's line
    bool doctype = false;
    int listEnd = 0;             // 0 </riigid>, 1 none, 2 indented
    std::size_t afterList = 0;   // countries after </riigid>
    std::size_t beforeList = 0;  // countries before <riigid>
    bool finalLineEnd = true;
};

inline Style sampleStyle() { return Style{}; }

inline Style randomStyle(Random& random) {
    if (chance(random, 25)) return sampleStyle();
    Style s;
    const unsigned joins[] = {0, 0, 10, 30, 70, 100};
    s.joinPercent = pick(random, joins);
    s.countryPerLine = chance(random, 10);
    const char* const indents[] = {"", "", "  ", "    ", "\t", " "};
    s.indent = pick(random, indents);
    const unsigned some[] = {0, 0, 0, 5, 15, 40};
    s.blankPercent = pick(random, some);
    s.commentPercent = pick(random, some);
    s.otherPercent = pick(random, some);
    s.attributePercent = pick(random, some);
    s.splitTagPercent = pick(random, some) / 2;
    s.prettyPercent = pick(random, some);
    s.cdataPercent = pick(random, some);
    s.innerCommentPercent = pick(random, some) / 2;
    s.tagPercent = pick(random, some);
    s.shuffle = chance(random, 30);
    s.plainNumbers = chance(random, 40);
    s.lineEnd = static_cast<int>(below(random, 3));
    s.byteOrderMark = chance(random, 15);
    s.declaration = chance(random, 70) ? 0 : static_cast<int>(1 + below(random, 2));
    s.doctype = chance(random, 10);
    s.listEnd = chance(random, 80) ? 0 : static_cast<int>(1 + below(random, 2));
    s.afterList = chance(random, 10) ? 1 + below(random, 2) : 0;
    s.beforeList = chance(random, 3) ? 1 : 0;
    s.finalLineEnd = chance(random, 85);
    return s;
}

// Where a country stands in the file it is written in: the lines of the
// '<' of its tags.
struct Place {
    std::uint64_t line = 0, endLine = 0;  // <riik>, </riik>
    std::uint64_t value[3] = {}, valueEnd[3] = {};
    bool afterList = false;
};

struct File {
    std::string bytes;
    std::vector<Country> countries;  // what the file says
    std::vector<Place> places;
    std::string how;  // what was done to it, for a failure's message
};

struct Writer {
    Random& random;
    const Style& style;
    std::string out;
    std::uint64_t line = 1;
    bool first = true;
    bool sameLine = false;  // the next item stays on the line (a country on one line)

    void put(std::string_view text) {
        out += text;
        line += static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    }
    // Before an item at this depth: a line end and indentation, or nothing.
    void next(int depth) {
        if (first) {
            first = false;
            return;
        }
        if (sameLine || chance(random, style.joinPercent)) {
            if (chance(random, 30)) put(" ");
            return;
        }
        put("\n");
        if (chance(random, style.blankPercent)) put(chance(random, 70) ? "\n" : std::string(style.indent) + " \n");
        for (int i = 0; i < depth; ++i) put(style.indent);
    }
    // The tag's '<', then its name, attributes and end, with a line end
    // inside it sometimes.
    void startTag(std::string_view name, bool selfClosing = false) {
        std::string tag = "<" + std::string(name);
        if (chance(random, style.attributePercent)) {
            static const char* const kAttributes[] = {" id=\"7\"", " keel='et'", " m\xC3\xA4rkus=\"a > b < c\"",
                                                      " x = \"1\"", " allikas=\"stat.ee\" aasta='2024'"};
            tag += pick(random, kAttributes);
        }
        if (chance(random, style.splitTagPercent)) tag += chance(random, 70) ? "\n" + style.indent : " ";
        tag += selfClosing ? "/>" : ">";
        put(tag);
    }
    void endTag(std::string_view name) {
        std::string tag = "</" + std::string(name);
        if (chance(random, style.splitTagPercent)) tag += chance(random, 50) ? "\n" : " ";
        put(tag + ">");
    }
    void comment(bool lineEnds) {
        static const char* const kComments[] = {"<!-- kommentaar -->", "<!---->",
                                                "<!-- a -> b - c -->", "<!-- <riik><nimi>X</nimi></riik> -->",
                                                "<?pi data?>",         "<?pi <riik> ?>"};
        static const char* const kLong[] = {"<!--\nmitu\nrida\n-->", "<?pi\nandmed\n?>", "<!-- </riik>\n</riigid> -->"};
        std::string text = pick(random, kComments);
        if (lineEnds && chance(random, 30)) text = pick(random, kLong);
        put(text);
    }
    // Another element, which holds no name, population or area: in the list, or in a country.
    void other(int depth, bool inCountry) {
        static const char* const kOthers[] = {"<allikas>Statistikaamet</allikas>",
                                              "<uuendatud kuupaev=\"2024-01-01\"/>",
                                              "<lipp/>",
                                              "<allikas><url>stat.ee</url><aasta>2024</aasta></allikas>",
                                              "<vana><kood>PR</kood></vana>",
                                              "<pealinn>Tallinn</pealinn>"};
        std::string text = pick(random, kOthers);
        if (!inCountry && !sameLine && style.joinPercent < 100 && chance(random, 30)) {
            std::string pad = "\n";
            for (int i = 0; i <= depth; ++i) pad += style.indent;
            text = "<allikas>" + pad + "<kood>ES</kood>" + pad + "<aasta>2024</aasta>" + pad + "<url>x</url>\n";
            for (int i = 0; i < depth; ++i) text += style.indent;
            text += "</allikas>";
        }
        put(text);
    }
    void extras(int depth, bool inCountry) {
        const bool lineEnds = !sameLine && style.joinPercent < 100;
        if (chance(random, style.commentPercent)) {
            next(depth);
            comment(lineEnds);
        }
        if (chance(random, style.otherPercent)) {
            next(depth);
            other(depth, inCountry);
        }
    }

    std::string tagName(int field) {
        static const char* const kOwn[] = {"nimi", "rahvaarv", "pindala"};
        static const char* const kOthers[3][4] = {{"Nimi", "NIMI", "name", "Name"},
                                                  {"Rahvaarv", "RAHVAARV", "population", "Population"},
                                                  {"Pindala", "PinDala", "area", "AREA"}};
        if (!chance(random, style.tagPercent)) return kOwn[field];
        return kOthers[field][below(random, 4)];
    }

    static constexpr const char* kNoText[] = {"<!-- x -->", "<!---->", "<i></i>", "<br/>", "<?pi x?>", "<![CDATA[]]>"};

    void value(int field, const Country& c, Place& place, int depth) {
        const std::string name = tagName(field);
        next(depth);
        place.value[field] = line;
        startTag(name);
        std::string text;
        if (field == 0) {
            // In CDATA "&amp;" is five characters: a name with references goes there only with a '<',
            // which no layout carries anyway.
            const bool cdata = c.name.find('<') != std::string::npos ||
                               (c.name.find('&') == std::string::npos && chance(random, style.cdataPercent));
            if (cdata) {
                text = "<![CDATA[" + c.name + "]]>";
                if (chance(random, 20)) {
                    // Part of the name in CDATA, part as text: the same name.
                    const std::size_t at =
                        charStart(c.name, static_cast<std::size_t>(below(random, c.name.size() + 1)));
                    const std::string head = c.name.substr(0, at), tail = c.name.substr(at);
                    if (tail.find_first_of("<&") == std::string::npos) text = "<![CDATA[" + head + "]]>" + tail;
                }
            } else {
                text = c.name;
                if (chance(random, style.innerCommentPercent)) {
                    // Markup that holds no text, between two characters, outside a reference.
                    std::size_t at = below(random, text.size() + 1);
                    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
                    const std::size_t amp = text.rfind('&', at - 1);
                    if (amp == std::string::npos || text.find(';', amp) == std::string::npos ||
                        text.find(';', amp) < at)
                        text.insert(at, pick(random, kNoText));
                }
            }
            put(text);
        } else {
            if (field == 1)
                text = writeNumber(random, c.negative, c.whole, c.fraction, style.plainNumbers, true);
            else
                text = writeNumber(random, c.area < 0, areaWhole(c.area), "", style.plainNumbers, false);
            if (!style.plainNumbers && chance(random, style.innerCommentPercent)) {
                // Markup inside the number, or around it.
                if (chance(random, 30))
                    text = "<![CDATA[" + text + "]]>";
                else if (text.size() >= 2 && text[0] >= '0' && text[0] <= '9' && text[1] >= '0' && text[1] <= '9')
                    text.insert(1, pick(random, kNoText));
                else
                    text.insert(chance(random, 50) ? 0 : text.size(), pick(random, kNoText));
            }
            if (!sameLine && style.joinPercent < 100 && chance(random, style.prettyPercent)) {
                std::string pad = "\n";
                for (int i = 0; i <= depth; ++i) pad += style.indent;
                std::string close = "\n";
                for (int i = 0; i < depth; ++i) close += style.indent;
                text = pad + text + close;
            }
            put(text);
        }
        place.valueEnd[field] = line;
        endTag(name);
    }

    Place country(const Country& c, int depth) {
        Place place;
        next(depth);
        place.line = line;
        startTag("riik");
        const bool wasSameLine = sameLine;
        if (style.countryPerLine) sameLine = true;
        int order[3] = {0, 1, 2};
        if (style.shuffle)
            for (int i = 2; i > 0; --i) std::swap(order[i], order[below(random, static_cast<std::uint64_t>(i) + 1)]);
        for (const int field : order) {
            extras(depth + 1, true);
            value(field, c, place, depth + 1);
        }
        extras(depth + 1, true);
        next(depth);
        place.endLine = line;
        endTag("riik");
        sameLine = wasSameLine;
        return place;
    }
};

inline std::string lineEnds(Random& random, const std::string& text, int lineEnd) {
    if (lineEnd == 0) return text;
    std::string out;
    for (const char c : text) {
        if (c == '\n' && (lineEnd == 1 || chance(random, 50))) out += '\r';
        out += c;
    }
    return out;
}

// The countries, written in the style.
inline File writeFile(Random& random, const std::vector<Country>& countries, const Style& style) {
    File file;
    file.countries = countries;
    Writer w{random, style, {}, 1, true, false};
    const std::size_t before = std::min(style.beforeList, countries.size());
    const std::size_t after = std::min(style.afterList, countries.size() - before);
    if (style.declaration == 1) {
        w.next(0);
        w.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    }
    if (style.doctype) {
        w.next(0);
        const char* const kDoctypes[] = {"<!DOCTYPE riigid>", "<!DOCTYPE riigid [ <!ENTITY x \"y>z\"> <!-- > --> ]>",
                                         "<!doctype riigid SYSTEM \"riigid.dtd\">"};
        const bool lineEnds = style.joinPercent < 100;
        w.put(lineEnds && chance(random, 30) ? "<!DOCTYPE riigid [\n<!ELEMENT riik (nimi, rahvaarv, pindala)>\n]>"
                                             : pick(random, kDoctypes));
    }
    w.extras(0, false);
    std::size_t i = 0;
    for (; i < before; ++i) file.places.push_back(w.country(countries[i], 0));
    if (style.declaration == 2) {
        w.next(0);
        w.put("<?xml version=\"1.0\"?>");
        w.sameLine = true;
    }
    w.next(0);
    w.sameLine = false;
    w.startTag("riigid");
    for (; i < countries.size() - after; ++i) {
        w.extras(1, false);
        file.places.push_back(w.country(countries[i], 1));
    }
    w.extras(1, false);
    if (style.listEnd != 1) {
        w.next(0);
        if (style.listEnd == 2) w.put(" ");
        w.endTag("riigid");
    }
    for (; i < countries.size(); ++i) {
        w.extras(0, false);
        file.places.push_back(w.country(countries[i], 0));
        file.places.back().afterList = style.listEnd != 1;
    }
    w.extras(0, false);
    if (style.finalLineEnd) w.put("\n");
    file.bytes = (style.byteOrderMark ? "\xEF\xBB\xBF" : "") + lineEnds(random, w.out, style.lineEnd);
    file.how = "written";
    return file;
}

inline File randomFile(Random& random, std::size_t mostCountries = 5) {
    std::vector<Country> countries(below(random, mostCountries + 1));
    for (Country& c : countries) c = randomCountry(random);
    if (!countries.empty() && chance(random, 10)) {
        // The same country twice: readings that match by content may pair
        // the wrong ones.
        const auto from = static_cast<std::ptrdiff_t>(below(random, countries.size()));
        const auto to = static_cast<std::ptrdiff_t>(below(random, countries.size() + 1));
        countries.insert(countries.begin() + to, countries[static_cast<std::size_t>(from)]);
    }
    return writeFile(random, countries, randomStyle(random));
}

// Edits: lines deleted, doubled, swapped, joined, split; lines inserted;
// values changed; tags dropped; the file cut.

inline std::vector<std::string> splitLines(const std::string& bytes, bool& finalLineEnd) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t lf = bytes.find('\n', at);
        if (lf == std::string::npos) {
            lines.push_back(bytes.substr(at));
            finalLineEnd = false;
            return lines;
        }
        lines.push_back(bytes.substr(at, lf - at));
        at = lf + 1;
    }
    finalLineEnd = true;
    return lines;
}

inline std::string joinLines(const std::vector<std::string>& lines, bool finalLineEnd) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 < lines.size() || finalLineEnd) out += '\n';
    }
    return out;
}

inline std::string editValue(Random& random) {
    static const char* const kTexts[] = {"1365,9",
                                         "1.365,9",
                                         "1 365,9",
                                         "1365.9",
                                         "+5",
                                         "-3",
                                         "0",
                                         "",
                                         " ",
                                         " 7 ",
                                         "12,34",
                                         "2147483648",
                                         "99999999999",
                                         "45 227 km\xC2\xB2",
                                         "45227 km\xC2\xB2",
                                         "5,5 tuhat",
                                         "1,2,3",
                                         "x7",
                                         "7x",
                                         "&amp;",
                                         "0,0",
                                         "6 678 845",
                                         "-0",
                                         "1,05",
                                         "1365,90",
                                         "45227.5",
                                         "abc",
                                         "9,9",
                                         "1e5",
                                         "\u00A012",
                                         "12,",
                                         ",5",
                                         "<!-- x -->",
                                         "Eesti",
                                         "L\xC3\xA4ti",
                                         "1 2345",
                                         "007",
                                         "5, 4",
                                         "-5,5",
                                         "-2147483648"};
    return pick(random, kTexts);
}

inline std::string editLine(Random& random) {
    static const char* const kLines[] = {"",
                                         " ",
                                         "<!-- kommentaar -->",
                                         "<allikas>Statistikaamet</allikas>",
                                         "<riik>",
                                         "</riik>",
                                         "</riigid>",
                                         "<riigid>",
                                         "<pindala/>",
                                         "<rahvaarv/>",
                                         "<nimi/>",
                                         "<riik/>",
                                         "<nimi>X</nimi>",
                                         "<rahvaarv>5,0</rahvaarv>",
                                         "<pindala>7</pindala>",
                                         " </riigid>",
                                         "<?xml version=\"1.0\"?>",
                                         "<!--",
                                         "-->",
                                         "<![CDATA[",
                                         "]]>",
                                         "text",
                                         "<population>1365.9</population>",
                                         "<area>45 227</area>",
                                         "<name>Y</name>",
                                         "<Nimi>Z</Nimi>",
                                         "<riik><nimi>W</nimi><rahvaarv>1,0</rahvaarv><pindala>1</pindala></riik>",
                                         "<allikas>",
                                         "</allikas>",
                                         "\t",
                                         "/",
                                         "x/",
                                         "<",
                                         ">",
                                         "<nimi>",
                                         "</nimi>",
                                         "<pindala>",
                                         "<pindala>8",
                                         "9</pindala>",
                                         "\r"};
    return pick(random, kLines);
}

// Where a line holds bytes that `is` picks.
template <class Pick>
std::vector<std::size_t> placesOf(const std::string& line, Pick is) {
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (is(line[i])) places.push_back(i);
    return places;
}

// One random edit of the lines; what it did.
inline std::string edit(Random& random, std::vector<std::string>& lines, bool& finalLineEnd, std::string& cutBytes) {
    const auto n = lines.size();
    const auto at = n == 0 ? 0 : static_cast<std::size_t>(below(random, n));
    const std::string where = " at line " + std::to_string(at + 1);
    switch (n == 0 ? 7 : below(random, 20)) {
        case 0: lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at)); return "delete" + where;
        case 1: lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lines[at]); return "duplicate" + where;
        case 2:
            if (at + 1 < n) std::swap(lines[at], lines[at + 1]);
            return "swap with the next" + where;
        case 3: {
            const std::string moved = lines[at];
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
            const auto to = static_cast<std::size_t>(below(random, lines.size() + 1));
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(to), moved);
            return "move to line " + std::to_string(to + 1) + where;
        }
        case 4:
            if (at + 1 < n) {
                if (!lines[at].empty() && lines[at].back() == '\r') lines[at].pop_back();
                lines[at] += lines[at + 1];
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1);
            }
            return "join with the next" + where;
        case 5: {
            std::string& line = lines[at];
            std::size_t cut =
                line.empty() ? 0 : charStart(line, static_cast<std::size_t>(below(random, line.size() + 1)));
            const std::size_t lt = line.find('<', 1);
            if (chance(random, 50) && lt != std::string::npos) cut = lt;
            const std::string tail = line.substr(cut);
            line.resize(cut);
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1, tail);
            return "split at byte " + std::to_string(cut) + where;
        }
        case 6:
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), chance(random, 70) ? "" : "  ");
            return "insert a blank line" + where;
        case 7:
        case 8: {
            const std::string text = editLine(random);
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), text);
            return "insert the line \"" + text + "\"" + where;
        }
        case 9:
        case 10: {
            // The text after a '>' up to the next '<'.
            std::string& line = lines[at];
            const std::vector<std::size_t> gts = placesOf(line, [](char c) { return c == '>'; });
            if (gts.empty()) return "no value to change" + where;
            const std::size_t gt = gts[below(random, gts.size())];
            std::size_t lt = line.find('<', gt + 1);
            if (lt == std::string::npos) lt = line.size();
            const std::string text = editValue(random);
            line.replace(gt + 1, lt - gt - 1, text);
            return "change a value to \"" + text + "\"" + where;
        }
        case 11: {
            std::string& line = lines[at];
            const std::vector<std::size_t> digits = placesOf(line, [](char c) { return c >= '0' && c <= '9'; });
            if (digits.empty()) return "no digit to change" + where;
            line[digits[below(random, digits.size())]] = static_cast<char>('0' + below(random, 10));
            return "change a digit" + where;
        }
        case 12: {
            std::string& line = lines[at];
            const std::vector<std::size_t> lts = placesOf(line, [](char c) { return c == '<'; });
            if (lts.empty()) return "no tag to drop" + where;
            const std::size_t lt = lts[below(random, lts.size())];
            const std::size_t gt = line.find('>', lt);
            line.erase(lt, gt == std::string::npos ? std::string::npos : gt - lt + 1);
            return "drop a tag" + where;
        }
        case 13: lines[at].insert(0, chance(random, 70) ? " " : "\t"); return "indent" + where;
        case 14: {
            std::string& line = lines[at];
            const std::size_t lt = line.find('<');
            line.insert(lt == std::string::npos || chance(random, 50) ? line.size() : lt, "<pindala/>");
            return "add <pindala/>" + where;
        }
        case 15: {
            std::string& line = lines[at];
            static const char* const kNames[][2] = {
                {"nimi", "Nimi"},    {"nimi", "name"}, {"nimi", "nimed"},  {"rahvaarv", "rahvas"},
                {"pindala", "area"}, {"riik", "RIIK"}, {"riigid", "riik"}, {"riik>", "riik x=\"1\">"}};
            const auto& names = pick(random, kNames);
            const std::size_t found = line.find(names[0]);
            if (found == std::string::npos) return "no tag to rename" + where;
            line.replace(found, std::string_view(names[0]).size(), names[1]);
            return std::string("rename ") + names[0] + " to " + names[1] + where;
        }
        case 16: {
            std::string& line = lines[at];
            static const char kChars[] = "<>/,.&; \t\r0-";
            const char c = kChars[below(random, sizeof kChars - 1)];
            line.insert(charStart(line, static_cast<std::size_t>(below(random, line.size() + 1))), 1, c);
            return "insert a byte" + where;
        }
        case 17:
            if (!lines[at].empty() && lines[at].back() == '\r')
                lines[at].pop_back();
            else
                lines[at] += '\r';
            return "change the line end" + where;
        case 18: finalLineEnd = !finalLineEnd; return "change the last line end";
        default: {
            const std::string bytes = joinLines(lines, finalLineEnd);
            const auto size = static_cast<std::size_t>(below(random, bytes.size() + 1));
            cutBytes = bytes.substr(0, size);
            return "cut after byte " + std::to_string(size);
        }
    }
}

inline File editFile(Random& random, const File& file) {
    File edited;
    bool finalLineEnd = true;
    std::vector<std::string> lines = splitLines(file.bytes, finalLineEnd);
    const auto edits = 1 + below(random, 3);
    edited.how = "edited:";
    for (std::uint64_t i = 0; i < edits; ++i) {
        std::string cut;
        const std::string what = edit(random, lines, finalLineEnd, cut);
        edited.how += " " + what + ";";
        if (!cut.empty() || what.rfind("cut", 0) == 0) {
            edited.bytes = cut;
            return edited;
        }
    }
    edited.bytes = joinLines(lines, finalLineEnd);
    return edited;
}

// The readings.

struct Said {
    std::vector<TagCountry> countries;
    TagFile file;
};

inline void keepCountry(void* context, TagCountry&& country) {
    static_cast<std::vector<TagCountry>*>(context)->push_back(std::move(country));
}

// What the file says: the tag reading fed line by line, without the line
// ends (LF, and a CR before it), each line in pieces of random sizes when a
// random source is given.
inline Said sayTags(std::string_view bytes, Random* pieces = nullptr) {
    Said said;
    TagReading reading = tagReading({&said.countries, keepCountry});
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        std::string_view line = bytes.substr(0, lf);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        while (!line.empty()) {
            const std::size_t size =
                pieces == nullptr ? line.size() : std::min<std::size_t>(line.size(), 1 + below(*pieces, 8));
            readTags(reading, line.data(), size);
            line.remove_prefix(size);
        }
        if (lf == std::string_view::npos) break;
        endTagLine(reading);
        bytes.remove_prefix(lf + 1);
    }
    said.file = finishTags(reading);
    return said;
}

// What the report reads: its own reading, into riigid.
inline std::vector<Riik> reportReads(std::string_view bytes) {
    riigid.clear();
    LineInput in = memoryInput(bytes);
    float rahvas = 0;
    std::int64_t pind = 0;
    readCountries(in, rahvas, pind);
    std::vector<Riik> records = std::move(riigid);
    riigid.clear();
    return records;
}

struct Told {
    std::uint64_t line;
    Severity severity;
    std::string message;
    FindingKind kind;
};

struct Checked {
    CheckResult result;
    std::vector<Told> findings;  // but the note that points to --fix, which is not counted
    std::string pointer;         // that note, told first, at line 1
};

inline bool keepTold(void* context, const Finding& f) {
    Checked& c = *static_cast<Checked*>(context);
    if (f.kind == FindingKind::kOtherLayout) {
        EXPECT_TRUE(c.findings.empty() && c.pointer.empty() && f.line == 1) << describe(f);
        c.pointer = describe(f);
        return true;
    }
    c.findings.push_back({f.line, severityOf(f.kind), describe(f), f.kind});
    return true;
}

inline Checked checkBytes(LineInput& in) {
    Checked c;
    c.result = checkCountries(in, 3, {&c, keepTold});
    return c;
}

inline Checked checkBytes(std::string_view bytes) {
    LineInput in = memoryInput(bytes);
    return checkBytes(in);
}

// Lines as the report counts them: a last line without LF counts.
inline std::uint64_t lineCount(std::string_view bytes) {
    const auto lfs = static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    return lfs + (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
}

// A country of the truth: what a file says, or that it says nothing the
// report could read as it says (a value missing, not a number, said twice
// with two texts, or cut).
struct Meant {
    bool clear = false;
    std::string name;
    float people = 0;
    std::int32_t area = 0;
    std::uint64_t line = 0, endLine = 0;  // of <riik> and of the tag that ends it
};

inline Meant meantOf(const TagCountry& t) {
    Meant m;
    m.line = t.line;
    m.endLine = t.endLine;
    m.name = t.values[0].text;
    const auto whole = [](const TagText& v) { return v.present && !v.unclear && !v.cut; };
    if (t.cut || !whole(t.values[0]) || !whole(t.values[1]) || !whole(t.values[2])) return m;
    const TagNumber population = readTagNumber(t.values[1].text);
    if (!population.number || population.ambiguous ||
        !peopleOf(population.negative, population.digits, population.decimals, m.people))
        return m;
    const TagNumber area = readTagNumber(t.values[2].text);
    m.clear = !area.ambiguous && areaOf(area, m.area);
    return m;
}

inline Meant meantOf(const Country& c, const Place& p) { return {true, c.name, c.people, c.area, p.line, p.endLine}; }

// Text shown in a failure: a C string literal.
inline std::string literal(std::string_view bytes) {
    std::string out = "\"";
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (ch == '\n') {
            out += "\\n\"\n\"";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (b < 0x20 || b >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X\"\"", b);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// What in a message a terminal must not be sent: bytes below 0x20, 0x7F,
// bytes that are not UTF-8, C1 controls, bidirectional embeddings,
// overrides and isolates, a byte-order mark. Empty when there is none.
inline std::string rawIn(std::string_view message) {
    for (std::size_t i = 0; i < message.size();) {
        const auto b = static_cast<unsigned char>(message[i]);
        if (b < 0x20 || b == 0x7F) return "a control byte";
        if (b < 0x80) {
            ++i;
            continue;
        }
        const std::size_t size = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
        if (size == 0 || i + size > message.size()) return "a byte that is not UTF-8";
        std::uint32_t code = b & (0x7F >> size);
        for (std::size_t j = 1; j < size; ++j) {
            const auto c = static_cast<unsigned char>(message[i + j]);
            if ((c & 0xC0) != 0x80) return "a byte that is not UTF-8";
            code = code << 6 | (c & 0x3F);
        }
        if (code < 0xA0) return "a C1 control";
        if ((code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069)) return "a bidirectional control";
        if (code == 0xFEFF) return "a byte-order mark";
        i += size;
    }
    return "";
}

inline std::string shown(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
    return text;
}

inline std::string describe(const std::string& bytes, const std::vector<Riik>& read, const std::vector<Meant>& says,
                            const Checked& checked) {
    std::string out = "the file:\n" + literal(bytes) + "\nthe report reads:\n";
    for (std::size_t i = 0; i < read.size(); ++i)
        out += "  " + std::to_string(i + 1) + ": lines " + std::to_string(2 + 5 * i) + "-" + std::to_string(6 + 5 * i) +
               " " + literal(read[i].nimi) + " " + shown(read[i].rahvaarv) + " " + std::to_string(read[i].pindala) +
               "\n";
    out += "the file says:\n";
    for (std::size_t i = 0; i < says.size(); ++i) {
        const Meant& m = says[i];
        out += "  " + std::to_string(i + 1) + ": lines " + std::to_string(m.line) + "-" + std::to_string(m.endLine) +
               " " + literal(m.name) +
               (m.clear ? " " + shown(m.people) + " " + std::to_string(m.area) : std::string(" (not clear)")) + "\n";
    }
    out += "the checker says (" + std::to_string(checked.result.errors) + " errors, " +
           std::to_string(checked.result.warnings) + " warnings, " + std::to_string(checked.result.countries) +
           " countries):\n";
    for (const Told& f : checked.findings)
        out += "  " + std::to_string(f.line) + (f.severity == Severity::kError ? ": error: " : ": warning: ") +
               f.message + "\n";
    return out;
}

// The checker's promise on one file, against the truth `says`. Pairing the
// report's records with the file's countries in file order, the first
// misread country is the first i where they differ: the file's i-th country
// is not clear, or the report's i-th record has another name, population or
// area, or one reading has no i-th country. Its last line is the line of the
// tag that ends the file's i-th country (the last line of the file for one
// cut short); when the file has no i-th country, the last line of the
// report's i-th group (lines 2 + 5i to 6 + 5i, or to the end of the file).
//   (a) a misreading: an error, the first at or before that last line;
//   (b) no misreading: no error (warnings allowed) but for values no country
//       holds, which are errors however the report reads the file.
// Besides: the findings in line order, on lines of the file, each one line of
// text; their counts as told; the report's count of countries.
// Empty when it holds; otherwise which side broke.
inline std::string promise(const std::string& bytes, const std::vector<Riik>& read, const std::vector<Meant>& says,
                           const Checked& checked) {
    std::size_t first = 0;
    while (first < read.size() && first < says.size() && says[first].clear && read[first].nimi == says[first].name &&
           read[first].rahvaarv == says[first].people && read[first].pindala == says[first].area)
        ++first;
    const bool misread = first < read.size() || first < says.size();
    const std::uint64_t lines = lineCount(bytes);
    std::uint64_t bound = 0;
    if (misread) bound = first < says.size() ? says[first].endLine : std::min<std::uint64_t>(6 + 5 * first, lines);

    std::string broken;
    std::uint64_t errors = 0, warnings = 0, firstError = 0, lost = 0;
    for (std::size_t i = 0; i < checked.findings.size(); ++i) {
        const Told& f = checked.findings[i];
        if (f.severity == Severity::kError) {
            if (errors++ == 0) firstError = f.line;
            // Values no country holds are errors of the file itself, whatever the report reads.
            lost += losesValue(f.kind);
        } else {
            ++warnings;
        }
        if (i > 0 && f.line < checked.findings[i - 1].line) broken += "findings out of line order; ";
        if (f.line == 0 || f.line > std::max<std::uint64_t>(lines, 1))
            broken += "a finding on line " + std::to_string(f.line) + ", not a line of the file; ";
        if (const std::string raw = rawIn(f.message); !raw.empty()) broken += "a message holds " + raw + "; ";
    }
    if (errors != checked.result.errors || warnings != checked.result.warnings)
        broken += "counts differ from the findings told; ";
    if (checked.result.countries != read.size()) broken += "the count of countries is not the report's; ";
    if (misread && errors == 0)
        broken += "(a) country " + std::to_string(first + 1) + " is misread, and no error; ";
    else if (misread && firstError > bound)
        broken += "(a) country " + std::to_string(first + 1) + " is misread, ending on line " + std::to_string(bound) +
                  ", and the first error is on line " + std::to_string(firstError) + "; ";
    if (!misread && errors != lost) broken += "(b) the report reads the file as it says, and an error; ";
    return broken;
}

// (i) What the tags say of a written file is exactly its countries, at the
// lines they were written on.
inline std::string tagsSay(const File& file, const Said& said) {
    std::string broken;
    if (said.countries.size() != file.countries.size())
        return "(i) the tags say " + std::to_string(said.countries.size()) + " countries, the file holds " +
               std::to_string(file.countries.size()) + "; ";
    for (std::size_t i = 0; i < said.countries.size(); ++i) {
        const TagCountry& t = said.countries[i];
        const Country& c = file.countries[i];
        const Place& p = file.places[i];
        const Meant m = meantOf(t);
        const std::string which = "(i) country " + std::to_string(i + 1) + ": ";
        if (!m.clear) broken += which + "not clear; ";
        if (m.name != c.name) broken += which + "the name " + literal(m.name) + "; ";
        if (m.clear && !(m.people == c.people)) broken += which + "the population " + shown(m.people) + "; ";
        if (m.clear && m.area != c.area) broken += which + "the area " + std::to_string(m.area) + "; ";
        if (t.line != p.line || t.endLine != p.endLine)
            broken += which + "lines " + std::to_string(t.line) + "-" + std::to_string(t.endLine) + ", written " +
                      std::to_string(p.line) + "-" + std::to_string(p.endLine) + "; ";
        const TagText* values[] = {&t.values[0], &t.values[1], &t.values[2]};
        for (int v = 0; v < 3; ++v)
            if (values[v]->line != p.value[v] || values[v]->endLine != p.valueEnd[v])
                broken += which + "value " + std::to_string(v) + " on lines " + std::to_string(values[v]->line) + "-" +
                          std::to_string(values[v]->endLine) + ", written " + std::to_string(p.value[v]) + "-" +
                          std::to_string(p.valueEnd[v]) + "; ";
        if (t.afterList != p.afterList) broken += which + "after the list or not; ";
        if (t.unclosed) broken += which + "unclosed; ";
    }
    return broken;
}

}  // namespace country_layouts
