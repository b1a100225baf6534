// The judgement of a country the file says: whether it says one name, population and area clearly,
// what the report should read of it, and whether and how the layout can carry it. The check and --fix
// both judge by it, and differ only in what they do with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "finding.h"
#include "names_seen.h"
#include "number.h"
#include "table.h"
#include "tags.h"
#include "units.h"

struct Judgement {
    bool clear = false;  // one name, one population, one area, whole: what the report should read
    float people = 0;    // the population in people, rounded once
    std::int32_t area = 0;
    FindingKind problem = FindingKind::kCount;  // why it is not clear (kCount: it is), and which value
    int problemField = -1;
    bool unsettled = false;  // a number of it reads two ways, and the file has not said which yet
    char twoWays[2] = {};    // the mark of the population or area when it reads two ways, settled or not
    bool eitherWay[2] = {};  // ... and the file's decimal mark settles it either way (a population of
                             // millions, or of thousands said so), not only where it is the other mark
    double thousands = 0;    // the population in thousands, roughly (to judge the units)
    TagNumber numbers[2];    // the population and the area, read
};
Judgement judge(const TagCountry& country, Units& units);
// A table's row as a country the tags could say: each field a value of its row's lines.
inline TagCountry saidByRow(const TableRow& r) {
    TagCountry t;
    t.line = r.line;
    t.endLine = r.lastLine;
    const std::string* texts[] = {&r.nimi, &r.rahvaarv, &r.pindala};
    for (int i = 0; i < kFields; ++i) {
        TagText& v = t.values[i];
        v.present = true;
        v.line = r.line;
        v.endLine = r.lastLine;
        v.text = *texts[i];
        v.cut = (i == 1 && r.rahvaarvCut) || (i == 2 && r.pindalaCut);
    }
    return t;
}
// The problem, to tell.
Finding problemOf(const TagCountry& country, const Judgement& judged);

// What --fix writes of a country: the name, references decoded, the population in thousands with one
// decimal ("1365,9") and the area ("45227"); or why it cannot (kind kCount: it can).
struct Written {
    Finding refusal;
    bool roundedPeople = false;  // the population was rounded to hundreds, as its units ask
    bool roundedArea = false;    // the area was rounded to whole km²
    double areaChange = 0;       // ... by this much, in per cent of it
    // The name to write (writtenName): its references decoded, or else, empty, the country's own text as
    // `name` views it, valid while the country is.
    std::string_view name;
    std::string decodedName;
    std::string population, wholeArea;
};
Written writingOf(const TagCountry& country, const Judgement& judged, const Units& units);
// A decoded name is never empty: the text it is decoded from holds a reference.
inline std::string_view writtenName(const Written& w) { return w.decodedName.empty() ? w.name : w.decodedName; }

// A population in thousands, as its units count it: the number itself when they are thousands (or not
// said), else scaled into `scaled`.
const TagNumber& inThousands(const TagNumber& population, const Units& units, TagNumber& scaled);

// A population in thousands as people, as a message shows it: a plain decimal, exactly as the file says
// it ("1365900", "0.5").
std::string peopleText(const TagNumber& thousands);

// A number as the layout's line for it: the population in thousands with one decimal, the area whole,
// each rounded a half up.
std::string populationLine(const TagNumber& number);
std::string areaLine(const TagNumber& number);

// What the warnings tell once: a name said twice, and each tag.
struct Told {
    NamesSeen names;
    std::vector<std::string> tags;
};

// The warnings for a country read as it says, each to the sink: what it likely does not mean.
void warnOf(const TagCountry& country, const Judgement& judged, Told& told, int exponentDigits,
            const FindingSink& sink);
