// Writing what a country file says in the sample's layout.
#include "fix.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "quote.h"

namespace {

constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

// Adds a line: its parts, then the line end.
void add(FixWriter& w, std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) w.text.append(part);
    w.text.append(w.lineEnd);
    if (w.text.size() >= kFlushBytes && !w.failed) {
        w.failed = !w.write(w.text);
        w.text.clear();
    }
}

// A number's digits before and after its decimal separator, as views into
// them: the whole part without leading zeros ("" for 0), the fraction
// without trailing zeros, and how many zeros the fraction starts with that
// the digits leave out (0,05: "5" after one zero).
struct Parts {
    std::string_view whole;
    std::size_t zeros = 0;
    std::string_view fraction;
};

Parts parts(const TagNumber& n) {
    const std::string_view digits = n.digits;
    const auto decimals = static_cast<std::size_t>(n.decimals);
    const std::size_t wholeDigits = digits.size() > decimals ? digits.size() - decimals : 0;
    Parts p{digits.substr(0, wholeDigits), decimals - (digits.size() - wholeDigits), digits.substr(wholeDigits)};
    while (!p.fraction.empty() && p.fraction.back() == '0') p.fraction.remove_suffix(1);
    if (p.fraction.empty()) p.zeros = 0;
    return p;
}

std::size_t fractionSize(const Parts& p) { return p.zeros + p.fraction.size(); }

// Whether the layout carries the population: thousands and one digit of
// hundreds, within what the report reads, not below 0 (the report adds the
// hundreds, so -5,4 would be read as -4600).
bool carriesPopulation(const TagNumber& n, const Parts& p) {
    return n.number && fractionSize(p) <= 1 && fits32Bits(p.whole, false) &&
           (!n.negative || (p.whole.empty() && p.fraction.empty()));
}

}  // namespace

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
    if (t.rahvaarv.cut || !people.number)
        return refuse(t.rahvaarv.line,
                      "the population " + quoteText(t.rahvaarv.text, 60, t.rahvaarv.cut) + " is not a number");
    const Parts population = parts(people);
    if (!carriesPopulation(people, population)) {
        std::string why = fractionSize(population) > 1
                              ? "has more than one decimal of thousands, and the layout holds one, the hundreds"
                          : people.negative ? "is below 0, which the layout cannot hold"
                                            : "is beyond the 2147483647 thousand the report reads";
        return refuse(t.rahvaarv.line, "the population " + quoteText(t.rahvaarv.text) + " " + why +
                                           ": write it in thousands with one decimal");
    }
    if (t.pindala.cut || !square.number)
        return refuse(t.pindala.line, "the area " + quoteText(t.pindala.text, 60, t.pindala.cut) + " is not a number");
    std::int32_t area = 0;
    if (!wholeOf(square, area))
        return refuse(t.pindala.line,
                      "the area " + quoteText(t.pindala.text) +
                          (fractionSize(parts(square)) == 0 ? " is beyond 32 bits" : " has a fraction") +
                          ": the layout holds a whole number of 32 bits");
    if (w.refused) return {};  // nothing more is written, but every country is looked at
    add(w, {"<riik>"});
    add(w, {"<nimi>", nimi, "</nimi>"});
    add(w, {"<rahvaarv>", population.whole.empty() ? "0" : population.whole, ",",
            population.fraction.empty() ? "0" : population.fraction, "</rahvaarv>"});
    add(w, {"<pindala>", std::to_string(area), "</pindala>"});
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
