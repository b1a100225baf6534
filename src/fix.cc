// Writing what a country file says in the sample's layout.
#include "fix.h"

#include <initializer_list>
#include <string_view>

#include "quote.h"

namespace {

constexpr std::size_t kFlushBytes = std::size_t{1} << 16;

// Adds a line: its parts, then the line end.
void add(FixWriter& w, std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) w.text.append(part);
    w.text.append(w.lineEnd);
    if (w.text.size() >= kFlushBytes && !w.failed) {
        w.failed = !w.write(w.text);
        w.text.clear();
    }
}

// The digits before and after the decimal separator, leading zeros of the
// whole part dropped and trailing zeros of the fraction.
std::pair<std::string, std::string> parts(const TagNumber& n) {
    const std::string_view digits = n.digits;
    const auto decimals = static_cast<std::size_t>(n.decimals);
    const std::size_t wholeDigits = digits.size() > decimals ? digits.size() - decimals : 0;
    std::string fraction(decimals - (digits.size() - wholeDigits), '0');  // the zeros the digits leave out
    fraction.append(digits.substr(wholeDigits));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string_view whole = digits.substr(0, wholeDigits);  // no leading zeros: the digits have none
    return {whole.empty() ? std::string("0") : std::string(whole), fraction};
}

bool fits32Bits(const std::string& whole, bool negative) {
    const std::string_view most = negative ? "2147483648" : "2147483647";
    return whole.size() < most.size() || (whole.size() == most.size() && whole <= most);
}

}  // namespace

bool thousandsText(const TagNumber& n, std::string& text) {
    if (!n.number) return false;
    const auto [whole, fraction] = parts(n);
    if (fraction.size() > 1 || !fits32Bits(whole, false)) return false;
    if (n.negative && (whole != "0" || !fraction.empty())) return false;  // the hundreds would be added, not taken
    text = whole + "," + (fraction.empty() ? "0" : fraction);
    return true;
}

bool areaText(const TagNumber& n, std::string& text) {
    if (!n.number) return false;
    const auto [whole, fraction] = parts(n);
    if (!fraction.empty() || !fits32Bits(whole, n.negative)) return false;
    text = (n.negative && whole != "0" ? "-" : "") + whole;
    return true;
}

void beginFix(FixWriter& w) { add(w, {"<riigid>"}); }

Refusal fixCountry(FixWriter& w, const TagCountry& t, const TagNumber& people, const TagNumber& square) {
    const auto refuse = [&](std::uint64_t line, std::string message) {
        w.refused = true;
        return Refusal{line, std::move(message)};
    };
    const char* const tags[] = {"<nimi>", "<rahvaarv>", "<pindala>"};
    const TagText* const values[] = {&t.nimi, &t.rahvaarv, &t.pindala};
    for (int i = 0; i < 3; ++i) {
        const TagText& v = *values[i];
        if (!v.present)
            return refuse(t.line, std::string("this country has no ") + tags[i] + ": nothing to write for it");
        if (v.unclear)
            return refuse(v.unclearLine, std::string("a second ") + tags[i] + " in this country says another " +
                                             (i == 0 ? "name" : "number") + " than the first, on line " +
                                             std::to_string(v.line) + ": keep one of them");
    }
    if (t.cut) return refuse(t.line, "the file ends inside this country, before its </riik>");
    const std::string& nimi = t.nimi.text;
    if (nimi.find_first_of("<\n") != std::string::npos)
        return refuse(t.nimi.line, "the name " + quoteText(nimi) +
                                       " holds '<' or a line end, which no name line the report reads can hold");
    std::string population, area;
    if (t.rahvaarv.cut || !people.number)
        return refuse(t.rahvaarv.line,
                      "the population " + quoteText(t.rahvaarv.text, 60, t.rahvaarv.cut) + " is not a number");
    if (!thousandsText(people, population)) {
        const auto [whole, fraction] = parts(people);
        std::string why = fraction.size() > 1
                              ? "has more than one decimal of thousands, and the layout holds one, the hundreds"
                          : people.negative ? "is below 0, which the layout cannot hold"
                                            : "is beyond the 2147483647 thousand the report reads";
        return refuse(t.rahvaarv.line, "the population " + quoteText(t.rahvaarv.text) + " " + why +
                                           ": write it in thousands with one decimal");
    }
    if (t.pindala.cut || !square.number)
        return refuse(t.pindala.line, "the area " + quoteText(t.pindala.text, 60, t.pindala.cut) + " is not a number");
    if (!areaText(square, area))
        return refuse(t.pindala.line, "the area " + quoteText(t.pindala.text) +
                                          (parts(square).second.empty() ? " is beyond 32 bits" : " has a fraction") +
                                          ": the layout holds a whole number of 32 bits");
    if (w.refused) return {};  // nothing more is written, but every country is looked at
    add(w, {"<riik>"});
    add(w, {"<nimi>", nimi, "</nimi>"});
    add(w, {"<rahvaarv>", population, "</rahvaarv>"});
    add(w, {"<pindala>", area, "</pindala>"});
    add(w, {"</riik>"});
    ++w.countries;
    return {};
}

bool endFix(FixWriter& w) {
    if (w.refused) return false;
    add(w, {"</riigid>"});
    if (!w.failed && !w.text.empty()) w.failed = !w.write(w.text);
    w.text.clear();
    return !w.failed;
}
