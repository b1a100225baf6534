// The judgement of a said country: its problems, its numbers, and what the layout makes of it.
#include "judgement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "ascii.h"
#include "format.h"
#include "quotient.h"
#include "references.h"

std::string populationLine(const TagNumber& n) {
    return "<rahvaarv>" + decimalText(roundedTo(n, 1), n.negative, ',') + "</rahvaarv>";
}

std::string areaLine(const TagNumber& n) {
    return "<pindala>" + decimalText(roundedTo(n, 0), n.negative) + "</pindala>";
}

std::string peopleText(const TagNumber& thousands) {
    const TagNumber people = scaledDown(thousands, -3);
    Rounded r = roundedTo(people, people.decimals);
    while (!r.fraction.empty() && r.fraction.back() == '0') r.fraction.pop_back();
    const bool zero = r.whole == "0" && r.fraction.empty();
    return decimalText(r, people.negative && !zero);
}

const TagNumber& inThousands(const TagNumber& population, const Units& units, TagNumber& scaled) {
    if (!units.people && !units.millions) return population;
    scaled = scaledDown(population, units.people ? 3 : -3);
    return scaled;
}

namespace {

// The first thing that keeps the country from saying one of each value clearly, and the value it is
// about; kCount: nothing.
FindingKind problemKind(const TagCountry& t, const TagNumber (&n)[2], int& field, std::int32_t& area) {
    // A cut country is reported before its values are looked at, and field keeps what the caller
    // put there. problemOf therefore must not rely on it for this kind.
    if (t.cut) return FindingKind::kCut;
    for (field = 0; field < 2; ++field) {  // a value not ended on its line holds the values after it
        const TagText& v = t.values[field];
        if (v.present && v.markup && v.endLine > v.line && (!t.values[field + 1].present || !t.values[2].present))
            return FindingKind::kRunsOn;
    }
    // The first problem of the first field wins. Within a field the order matters too: the text is
    // judged as a number only once it is known to be present, said clearly and whole.
    for (field = 0; field < kFields; ++field) {
        const TagText& v = t.values[field];
        if (!v.present) return FindingKind::kMissing;
        if (v.unclear) return FindingKind::kTwice;
        if (v.attribute && v.cut) return FindingKind::kUnquoted;
        if (field == 0) continue;
        const TagNumber& number = n[field - 1];
        if (v.cut || !number.number) return FindingKind::kNotNumber;
        // A unit must start with "tuh" on the population and must not on the area. "tuhat" on an
        // area gives true against false, "km" on a population false against true, and both are
        // refused.
        if (!number.unit.empty() && number.unit.starts_with("tuh") != (field == 1)) return FindingKind::kWrongUnit;
        if (number.ambiguous) return FindingKind::kAmbiguous;
        // wholeOf also delivers the area to the caller. When it fails, the rounded value tells the
        // two reasons apart: if that fits, the fraction was the obstacle, otherwise the size.
        if (field == 2 && !wholeOf(number, area))
            return fits32Bits(roundedTo(number, 0).whole, number.negative) ? FindingKind::kAreaNotWhole
                                                                           : FindingKind::kAreaBeyond;
    }
    // The loop has left field at kFields, which is no valid index, so it may be used only together
    // with a problem.
    return FindingKind::kCount;
}

// Whether a number that reads two ways is told by the file's decimal mark: not a population of people,
// which come whole and so group their thousands, nor one of millions that grouped would be 10 000 million
// or more, more people than there are.
bool byTheMarks(const TagNumber& n, const Units& units, bool population) {
    return n.ambiguous && !(population && (units.people || (units.millions && n.digits.size() > 4)));
}

constexpr std::uint32_t kWritable = 0x110000;

// The first character of a name that no name line of the layout holds: '<', a line end, or another control
// character (C0, DEL or C1, as a reference to one is refused); kWritable: none. Its bytes are UTF-8.
std::uint32_t unwritable(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == '<' || b == 0x7F) return b;
        if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return static_cast<unsigned char>(text[i + 1]);  // U+0080 to U+009F
    }
    return kWritable;
}

// Whether the file's decimal mark settles a population that reads two ways either way: one of millions is
// either reading in the layout, and so is one said to be thousands (UN WPP's 660.809). Where nothing says
// the units the file is read as the layout, whose own decimal comma settles nothing of a "5,400".
bool eitherWayOf(const Units& units) { return units.millions || units.thousands; }

// The number an ambiguous one is, where the file says it: a population of people groups its thousands, and
// so does any number in a file whose numbers use the other mark as their decimal separator. A population
// settled either way is, as the file's decimal mark, a decimal fraction. False while nothing says.
bool settle(TagNumber& n, const Units& units, bool population) {
    if (!n.ambiguous) return true;
    const bool marks = byTheMarks(n, units, population);
    if (population && eitherWayOf(units) && (!marks || (units.decimal == n.mark && !units.both))) {
        n.ambiguous = false;
        return true;
    }
    if (marks && (units.decimal == 0 || units.both || units.decimal == n.mark)) return false;
    n = asGrouped(n);
    return true;
}

// A number's value, near enough to say by how much rounding changed it.
double roughly(const TagNumber& n) {
    return std::strtod(((n.digits.empty() ? "0" : n.digits) + "e" + std::to_string(-n.decimals)).c_str(), nullptr);
}

// Why the layout cannot carry a population or an area that the file says clearly; kCount: it can.
FindingKind refusalOf(const TagNumber& population, const TagNumber& area, const Units& units, Written& j) {
    TagNumber scaled;
    const TagNumber& thousands = inThousands(population, units, scaled);
    const Rounded hundreds = roundedTo(thousands, 1);
    if (population.negative && !population.digits.empty()) return FindingKind::kFixPopulationBelowZero;
    if (units.people && hasDigitsBeyond(population, 0)) return FindingKind::kFixPeopleFraction;  // people are whole
    // Rounded where the units are said (thousands as UN WPP gives them, 660.809); else read as the layout's.
    if (!unitsSaid(units) && hasDigitsBeyond(thousands, 1)) return FindingKind::kFixPopulationDecimals;
    if (!fits32Bits(hundreds.whole, false)) return FindingKind::kFixPopulationBeyond;
    j.roundedPeople = unitsSaid(units) && hasDigitsBeyond(thousands, 1);
    j.population = hundreds.whole + "," + hundreds.fraction;
    std::int32_t whole = 0;
    if (wholeOf(area, whole)) {
        j.wholeArea = std::to_string(whole);
        return FindingKind::kCount;
    }
    const Rounded rounded = roundedTo(area, 0);
    if (!fits32Bits(rounded.whole, area.negative)) return FindingKind::kFixAreaBeyond;
    if (rounded.whole == "0") return FindingKind::kFixAreaRoundsToZero;
    j.roundedArea = true;
    j.wholeArea = (area.negative ? "-" : "") + rounded.whole;
    const double value = std::abs(roughly(area));
    j.areaChange = 100 * std::abs(std::strtod(rounded.whole.c_str(), nullptr) - value) / value;
    return FindingKind::kCount;
}

}  // namespace

Judgement judge(const TagCountry& t, Units& units) {
    Judgement j;
    for (int i = 0; i < 2; ++i) {
        j.numbers[i] = readTagNumber(t.values[i + 1].text);
        const char shows = j.numbers[i].number ? j.numbers[i].shows : 0;
        if (shows != 0 && units.decimal != 0 && units.decimal != shows) units.both = true;
        if (shows != 0 && units.decimal == 0) units.decimal = shows;
    }
    for (int i = 0; i < 2; ++i) {
        j.twoWays[i] = byTheMarks(j.numbers[i], units, i == 0) ? j.numbers[i].mark : 0;
        j.eitherWay[i] = i == 0 && eitherWayOf(units) && j.twoWays[i] != 0;
        j.unsettled |= !settle(j.numbers[i], units, i == 0);
    }
    j.problem = problemKind(t, j.numbers, j.problemField, j.area);
    if (j.problem == FindingKind::kCount && (units.people || units.millions) &&
        !j.numbers[0].unit.empty())  // "tuhat" says thousands
        j.problem = FindingKind::kFixUnitAgainstPeople, j.problemField = 1;
    const bool rounding = j.problem == FindingKind::kAreaNotWhole && units.roundAreas;
    if (j.problem != FindingKind::kCount && !rounding) {
        j.area = 0;  // read for no country that is not clear
        return j;
    }
    bool whole = !rounding;  // the area as problemKind read it, when it found no problem
    if (rounding) {
        TagNumber area = readTagNumber(roundedTo(j.numbers[1], 0).whole);
        area.negative = j.numbers[1].negative;
        whole = wholeOf(area, j.area);
    }
    TagNumber scaled;
    j.clear = whole && peopleOf(inThousands(j.numbers[0], units, scaled), j.people);
    j.thousands = static_cast<double>(j.people) / 1000.0;
    return j;
}

Finding problemOf(const TagCountry& t, const Judgement& j) {
    const int field = j.problemField;
    const FindingKind kind = j.problem;
    const TagNumber(&n)[2] = j.numbers;
    if (kind == FindingKind::kCount) return {};
    const TagText& v = t.values[field < 0 ? 0 : field];
    Finding f = findingAt(kind, kind == FindingKind::kCut || kind == FindingKind::kMissing ? t.line
                                : kind == FindingKind::kTwice                              ? v.unclearLine
                                                                                           : v.line);
    f.field = kind == FindingKind::kCut ? -1 : field;
    if (kind == FindingKind::kCut) f.fix = "</" + (t.tag.empty() ? std::string("riik") : t.tag) + ">";
    if (kind == FindingKind::kRunsOn) f.lines[0] = v.endLine;
    if (kind == FindingKind::kCut || kind == FindingKind::kRunsOn || kind == FindingKind::kMissing) return f;
    f.said = kept(v.text);
    f.saidCut = v.cut;
    f.lines[0] = v.line;
    if (kind == FindingKind::kWrongUnit) f.meant = field == 1 ? "thousands" : "km\xC2\xB2";
    if (kind == FindingKind::kAmbiguous || kind == FindingKind::kAreaNotWhole || kind == FindingKind::kAreaBeyond) {
        const TagNumber& number = n[field - 1];
        f.fix = field == 1 ? populationLine(asGrouped(number))
                           : areaLine(kind == FindingKind::kAmbiguous ? asGrouped(number) : number);
        if (kind == FindingKind::kAmbiguous) f.otherFix = field == 1 ? populationLine(number) : areaLine(number);
    }
    return f;
}

Written writingOf(const TagCountry& t, const Judgement& j, const Units& units) {
    Written w;
    Finding& refusal = w.refusal;
    if (!j.clear) {
        refusal = problemOf(t, j);
        if (refusal.kind == FindingKind::kMissing) refusal.kind = FindingKind::kFixMissing;
        return w;
    }
    // The refusal's fields are set one by one, not assigned whole: this runs for every country. The name
    // is not copied: it is written from the country's own text, but where references are decoded.
    const TagText& name = t.values[0];
    refusal.line = name.line;
    // Without a pretty printer's indentation around it (REXML's), as around a number.
    const std::string_view text = withoutBlanks(name.text);
    if (const std::uint32_t control = unwritable(text); control == '<' || control == '\n' || control == '\r')
        refusal.kind = FindingKind::kFixNameBreak, refusal.count = control;  // a lone CR is a line end to XML
    else if (control != kWritable)  // as a reference to it is: no name holds a control character
        refusal.kind = FindingKind::kFixNameControl, refusal.count = control;
    else if (!name.reference)  // no reference, or a table's text: as it stands
        w.name = text;
    else if (name.cdata)  // CDATA's "&amp;" is five characters, the text's one
        refusal.kind = FindingKind::kFixCdataAndReference;
    else if (!decodeReferences(text, w.decodedName, refusal))
        return w;
    if (refusal.kind != FindingKind::kCount) {
        refusal.said = kept(text);
        return w;
    }
    const TagText& v = t.values[1];
    refusal.kind = refusalOf(j.numbers[0], j.numbers[1], units, w);  // the name's said nothing else
    refusal.line = v.line;
    refusal.said = v.text;
    if (refusal.kind >= FindingKind::kFixAreaBeyond && refusal.kind <= FindingKind::kFixAreaRoundsToZero) {
        refusal.line = t.values[2].line;
        refusal.said = t.values[2].text;
        refusal.read = kept(writtenName(w));  // the country, to be left out or given its area
    }
    return w;
}

namespace {

// Told once for each tag: false when it was.
bool firstTime(Told& told, std::string tag) {
    // After 64 tags every new one counts as already told, which bounds both the list and the
    // messages.
    if (std::find(told.tags.begin(), told.tags.end(), tag) != told.tags.end() || told.tags.size() == 64) return false;
    told.tags.push_back(std::move(tag));
    return true;
}

}  // namespace

// What is told once of a country's tags: its own, its values', those it holds that say no value.
void tellTags(const TagCountry& t, Told& told, const FindingSink& sink) {
    const auto tell = [&](FindingKind kind, std::uint64_t line, int field, std::string said) {
        Finding f = findingAt(kind, line);
        f.field = field;
        f.said = std::move(said);
        sink.found(sink.context, f);
    };
    if (!t.tag.empty() && firstTime(told, "<" + t.tag + ">")) tell(FindingKind::kCountryTag, t.line, -1, t.tag);
    for (int i = 0; i < kFields; ++i) {
        const TagText& v = t.values[i];
        if (v.alias == 0 && !v.capital) continue;
        std::string word(kValueWords[i][v.alias]);
        if (firstTime(told, std::to_string(i).append(word).append(v.capital ? "*" : "")))
            tell(FindingKind::kOtherTag, v.line, i, std::move(word));
    }
    for (const auto& [line, tag] : t.others)
        if (firstTime(told, "<" + tag + ">")) tell(FindingKind::kReadPast, line, -1, tag);
}

void warnOf(const TagCountry& t, const Judgement& j, Told& told, int digits, const FindingSink& sink) {
    const auto warn = [&](FindingKind kind, int field, std::string meant = {}) {
        Finding f = findingAt(kind, t.values[field].line);
        f.field = field;
        f.said = kept(t.values[field].text);
        f.meant = std::move(meant);
        sink.found(sink.context, f);
    };
    tellTags(t, told, sink);
    const auto number = [&](float value) { return numberText(value, digits); };
    const std::string& nimi = t.values[0].text;
    if (nimi.empty()) warn(FindingKind::kEmptyName, 0);
    if (!nimi.empty() && (isAsciiBlank(nimi.front()) || isAsciiBlank(nimi.back())))
        warn(FindingKind::kBlanksAroundName, 0);
    if (t.values[0].reference) {
        std::string decoded;
        Finding why;
        if (t.values[0].cdata || decodeReferences(nimi, decoded, why))
            warn(FindingKind::kReference, 0);  // CDATA's and a reference together are refused as such
        else
            warn(FindingKind::kReferenceRefused, 0, why.said);
    }
    if (seenBefore(told.names, nimi)) warn(FindingKind::kNameTwice, 0);
    for (int i = 0; i < kFields; ++i)
        if (t.values[i].unclosed) warn(FindingKind::kUnclosed, i);
    if (!j.numbers[0].unit.empty()) warn(FindingKind::kUnitWord, 1, peopleText(j.numbers[0]) + " people");
    if (!j.numbers[1].unit.empty()) warn(FindingKind::kUnitWord, 2, std::to_string(j.area));
    if (j.people == 0) warn(FindingKind::kPopulationZero, 1);
    if (j.people < 0) warn(FindingKind::kPeopleBelowZero, 1, number(exactQuotient(j.people, j.area)));
    if (j.area == 0) warn(FindingKind::kAreaZero, 2, number(exactQuotient(j.people, j.area)));
    if (j.area < 0) {
        Finding f = findingAt(FindingKind::kAreaBelowZero, t.values[2].line);
        f.said = std::to_string(j.area);
        f.meant = number(exactQuotient(j.people, j.area));
        sink.found(sink.context, f);
    }
}
