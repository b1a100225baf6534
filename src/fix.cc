// Writing what a country file says in the layout, country by country, or refusing it whole.
#include "fix.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "file_kind.h"
#include "format.h"
#include "held.h"
#include "quote.h"
#include "table.h"
#include "tags.h"
#include "units.h"
#include "utf8.h"

namespace {

constexpr std::size_t kFlushBytes = std::size_t{1} << 16;  // handed on 64 KiB at a time, as lines are read
constexpr std::size_t kMostDeferred = 64;                  // numbers read two ways told at the end, of each mark

struct Fix {
    const FixOptions* options = nullptr;
    ByteSink out;
    FindingSink found;
    LineInput* in = nullptr;   // the lines read: the input's own, or decoded
    LineInput* raw = nullptr;  // the input
    Encoding encoding = Encoding::kUtf8;
    std::string encodingSaidBy;  // what says it: --encoding, a byte-order mark, a declaration
    DecodedInput decoded;
    Units units;
    std::string unitsSaidBy;        // where the units are said: a flag, or a table's header
    bool unitsByHeader = false;     // ... the header, which no flag overrules
    bool unitsByAttribute = false;  // ... the first population's unit attribute
    bool headerRead = false;        // what a table's header says of the units is taken
    bool unitsClash = false;        // ... and a flag says another: refused once, not again at every row
    Told told;
    FixResult result;
    std::string text;           // bytes not yet written
    std::uint64_t written = 0;  // countries written
    std::uint64_t skip = 0;     // countries the first reading wrote: the second writes the rest
    bool again = false;         // this is the second reading: only writing is left
    bool waiting = false;       // a number read two ways is waiting for the file to say which
    bool toldPeopleRounded = false, toldShortened = false;
    std::uint64_t areasRounded = 0;  // areas with a fraction written rounded, and the one changed most
    Finding mostChanged;
    double mostChange = -1;
    std::uint64_t lastLine = 0;  // the last line of the last country
    UnitsTotals totals;          // of the countries judged: the units' test
    // ... of those waiting, counted once settled: as they read where the file's decimal mark is '.', and ','.
    UnitsTotals waitingTotals[2];
    std::uint64_t counted = 0, fewPeople = 0;  // of the populations not 0 read as people, those below 10000
    // Numbers read two ways, told at the end if the file never says which (the first few of each mark),
    // with their marks, and whether one waited to be written for it.
    struct Deferred {
        Finding finding;
        char mark;
        bool eitherWay;  // the file's decimal mark settles it, whichever it is (millions, thousands said)
        bool waited;
    };
    std::vector<Deferred> deferred;
    std::string marks;              // the marks of all of them that only the other decimal mark settles
    bool eitherWay = false;         // one of them is settled by either
    std::fpos_t start{};            // where the input started, to read it again from there
    bool startKnown = false;        // false: it cannot be read again (a pipe)
    Utf8Check utf8;                 // markup read as UTF-8: where its bytes are in a sequence,
    std::uint64_t notUtf8Line = 0;  // ... and the first line where they are not UTF-8
    FileDecision file;              // what the input is, the reading it goes to
    TagReading tags;
    TableReading table;
    HeldFindings held;                   // findings not yet told: they are told in file order
    std::uint64_t firstRoundedArea = 0;  // the line of the first area rounded: where the one told may stand
    bool declarationJudged = false;      // the encoding an XML declaration names is judged, and told if need be
};

// Keeps a finding to tell in file order, after those of its line found before it; an error refuses the
// file at once.
void tell(Fix& f, const Finding& finding) {
    if (severityOf(finding.kind) == Severity::kError) f.result.refused = true;
    hold(f.held, Finding(finding));
}

// Tells the held findings up to a line, in file order.
void tellHeld(Fix& f, std::uint64_t through) {
    release(
        f.held, through,
        [](void* context, const Finding& finding) {
            const Fix& f = *static_cast<const Fix*>(context);
            f.found.found(f.found.context, finding);
        },
        &f);
}

bool told(void* context, const Finding& finding) {
    Fix& f = *static_cast<Fix*>(context);
    if (!f.again) tell(f, finding);
    return true;
}

// The units said, as a message names them: 0 people, 1 thousands, 2 millions; 3 to 5 by the header.
int unitsSaidAs(const Fix& f) {
    return (f.units.people ? 0 : f.units.thousands ? 1 : 2) + (f.unitsByHeader ? 3 : f.unitsByAttribute ? 6 : 0);
}

// A value's unit attribute, read as a heading's unit is: an area's km² (any other unit is refused), and a
// population's people, thousands or millions, the units of the file when the first country says them and
// no flag does; any other is refused. False when refused, told.
bool valueUnits(Fix& f, const TagCountry& t) {
    std::string_view word;
    const TagText& area = t.values[2];
    if (!area.unit.empty() && headingUnit("a (" + area.unit + ")", word) != HeadingUnit::kSquareKm) {
        Finding n = findingAt(FindingKind::kFixAreaUnit, area.line);
        n.said = area.unit;
        tell(f, n);
        return false;
    }
    const TagText& population = t.values[1];
    if (population.unit.empty()) return true;
    const HeadingUnit unit = headingUnit("p (" + population.unit + ")", word);
    const bool people = unit == HeadingUnit::kPeople, thousands = unit == HeadingUnit::kThousands,
               millions = unit == HeadingUnit::kMillions;
    if ((people || thousands || millions) && !unitsSaid(f.units) && f.result.countries == 1) {
        f.units.people = people;
        f.units.thousands = thousands;
        f.units.millions = millions;
        f.unitsSaidBy = "the unit attribute " + quoteText(population.unit);
        f.unitsByAttribute = true;
    }
    if ((people || thousands || millions) && f.units.people == people && f.units.millions == millions &&
        (unitsSaid(f.units) || thousands))
        return true;
    Finding n = findingAt(FindingKind::kFixPopulationUnit, population.line);
    n.said = population.unit;
    n.meant = unitsSaid(f.units) ? f.unitsSaidBy : "the thousands the layout counts";
    tell(f, n);
    return false;
}

// A refusal of the country, with the units said where its words name them.
void refuse(Fix& f, const Finding& refusal) {
    if (refusal.kind == FindingKind::kFixMissing && refusal.field >= 0 && refusal.field < kFields &&
        !f.options->columns[static_cast<std::size_t>(refusal.field)].empty()) {
        Finding r = refusal;  // the name given for it, not found
        r.said = f.options->columns[static_cast<std::size_t>(refusal.field)];
        return tell(f, r);
    }
    const bool units =
        refusal.kind == FindingKind::kFixPeopleFraction || refusal.kind == FindingKind::kFixUnitAgainstPeople;
    if (f.unitsClash && units) return;  // refused already, at the header
    if (!units) return tell(f, refusal);
    Finding r = refusal;
    r.other = unitsSaidAs(f);
    tell(f, r);
}

// Writes the bytes not yet written.
void flush(Fix& f) {
    if (!f.result.failed && !f.text.empty())
        f.result.failed = !f.out.write(f.out.context, f.text.data(), f.text.size());
    f.text.clear();
}

// Adds a line: its parts, then the line end. A part as long as the buffer (a name of megabytes) is
// written as it stands, not copied into it.
void add(Fix& f, std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) {
        if (part.size() < kFlushBytes) {
            f.text.append(part);
            continue;
        }
        flush(f);
        if (!f.result.failed) f.result.failed = !f.out.write(f.out.context, part.data(), part.size());
    }
    f.text.append(f.options->lineEnd);
    if (f.text.size() >= kFlushBytes) flush(f);
}

void write(Fix& f, const Written& j) {
    add(f, {"<riik>"});
    add(f, {"<nimi>", writtenName(j), "</nimi>"});
    add(f, {"<rahvaarv>", j.population, "</rahvaarv>"});
    add(f, {"<pindala>", j.wholeArea, "</pindala>"});
    add(f, {"</riik>"});
    ++f.written;
}

// What is told once of the numbers' roundings and readings; the areas rounded are told at the end.
void tellRounding(Fix& f, const TagCountry& t, const Judgement& j, const Written& w) {
    if (w.roundedPeople && !f.toldPeopleRounded) {
        f.toldPeopleRounded = true;
        Finding n = findingAt(FindingKind::kFixRoundedPeople, t.values[1].line);
        n.meant = f.units.millions ? "millions" : f.units.thousands ? "thousands" : "people";
        tell(f, n);
    }
    for (int i = 0; i < 2 && !f.toldShortened; ++i) {
        if (!j.numbers[i].shortened) continue;
        f.toldShortened = true;
        Finding n = findingAt(FindingKind::kFixShortened, t.values[i + 1].line);
        n.field = i + 1;
        n.said = withoutBlanks(t.values[i + 1].text);
        const TagNumber& number = j.numbers[i];
        n.meant = decimalText(roundedTo(number, number.decimals), number.negative);
        tell(f, n);
    }
    if (!w.roundedArea) return;
    if (f.areasRounded++ == 0) f.firstRoundedArea = t.values[2].line;
    if (w.areaChange <= f.mostChange) return;
    f.mostChange = w.areaChange;
    f.mostChanged = findingAt(FindingKind::kFixRoundedAreas, t.values[2].line);
    f.mostChanged.said = withoutBlanks(t.values[2].text);
    f.mostChanged.fix = w.wholeArea;
}

// The areas rounded, told once: how many, and the largest change.
void tellAreasRounded(Fix& f) {
    if (f.areasRounded == 0) return;
    char change[32];
    std::snprintf(change, sizeof change, "%.2f %%", f.mostChange);
    f.mostChanged.meant = std::string(change) == "0.00 %" ? "under 0.01 %" : change;
    f.mostChanged.count = f.areasRounded;
    tell(f, f.mostChanged);
}

// Keeps a number read two ways, to be told at the end if the file never says which.
void defer(Fix& f, const TagCountry& t, const Judgement& j) {
    for (int i = 0; i < 2; ++i) {
        const char mark = j.twoWays[i];
        if (mark == 0) continue;
        if (j.eitherWay[i])
            f.eitherWay = true;
        else if (f.marks.find(mark) == std::string::npos)
            f.marks += mark;
        const auto same = [mark](const Fix::Deferred& d) { return d.mark == mark; };
        if (std::count_if(f.deferred.begin(), f.deferred.end(), same) == kMostDeferred) continue;
        const TagNumber n = readTagNumber(t.values[i + 1].text);
        const int shift = i == 0 && f.units.millions ? -3 : 0;  // each reading in thousands
        Finding d = findingAt(FindingKind::kFixAmbiguous, t.values[i + 1].line);
        d.field = i + 1;
        d.said = t.values[i + 1].text;
        d.fix = i == 0 ? populationLine(scaledDown(asGrouped(n), shift)) : areaLine(asGrouped(n));
        d.otherFix = i == 0 ? populationLine(scaledDown(n, shift)) : areaLine(n);
        f.deferred.push_back({std::move(d), mark, j.eitherWay[i], j.problem == FindingKind::kAmbiguous});
    }
}

// A country's warnings in line order, but those of tags, references and blanks around a name, which the
// layout written leaves behind.
void warn(Fix& f, const TagCountry& t, const Judgement& j) {
    std::vector<Finding> warnings;
    warnOf(t, j, f.told, 3, {&warnings, [](void* list, const Finding& w) {
                                 if (w.kind != FindingKind::kOtherTag && w.kind != FindingKind::kCountryTag &&
                                     w.kind != FindingKind::kReference && w.kind != FindingKind::kReferenceRefused &&
                                     w.kind != FindingKind::kBlanksAroundName)
                                     static_cast<std::vector<Finding>*>(list)->push_back(w);
                                 return true;
                             }});
    if (const std::string& name = t.values[0].text; !name.empty() && withoutBlanks(name).empty()) {
        Finding empty = findingAt(FindingKind::kEmptyName, t.values[0].line);  // blanks only: written empty
        empty.field = 0;
        warnings.push_back(std::move(empty));
    }
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    for (const Finding& w : warnings) told(&f, w);
}

void judgeDeclaration(Fix& f);

void country(void* context, TagCountry&& t) {
    Fix& f = *static_cast<Fix*>(context);
    judgeDeclaration(f);  // it comes before any country
    ++f.result.countries;
    if (f.in->watch != nullptr) ++f.in->watch->records;  // for a progress line
    f.lastLine = t.endLine;
    if (!valueUnits(f, t)) return;
    Judgement j = judge(t, f.units);
    if (f.again) {  // every country was judged whole by the first reading: those left are written
        if (f.result.countries <= f.skip || f.result.refused) return;
        const Written w = writingOf(t, j, f.units);
        if (w.refusal.kind != FindingKind::kCount) return refuse(f, w.refusal);
        return write(f, w);
    }
    // A number read two ways is settled by the file as a whole: told at the end if it is not, though
    // settled by the numbers before it (a later one may say otherwise).
    defer(f, t, j);
    // The units' test counts every country said clearly, written or not: a file of millions is refused for
    // its decimals of thousands, and the test says why.
    if (j.problem == FindingKind::kAmbiguous) {  // judged as a later number would settle it: as each decimal
        f.waiting = true;                        // mark would, counted once the file's is known; written, if
        const char first = j.twoWays[0] != 0 ? j.twoWays[0] : j.twoWays[1];  // so, by a second reading
        Judgement as[2];
        for (const int d : {0, 1}) {
            Units settled = f.units;
            settled.decimal = ".,"[d];
            settled.both = false;
            as[d] = judge(t, settled);
            if (as[d].problem != FindingKind::kAmbiguous) countUnits(f.waitingTotals[d], as[d]);
        }
        j = std::move(as[first == '.' ? 1 : 0]);           // the reading that groups it, as the other mark would
        if (j.problem == FindingKind::kAmbiguous) return;  // the file's marks disagree: told at the end
    } else {
        countUnits(f.totals, j);
    }
    if (f.units.people && j.clear && j.people > 0) {
        ++f.counted;
        f.fewPeople += j.people < 10000;
    }
    const Written w = writingOf(t, j, f.units);
    if (w.refusal.kind != FindingKind::kCount) return refuse(f, w.refusal);
    warn(f, t, j);
    if (w.roundedPeople && w.population == "0,0") {  // not 0, and written so
        Finding n = findingAt(FindingKind::kFixPopulationRoundsToZero, t.values[1].line);
        n.field = 1;
        n.said = t.values[1].text;
        TagNumber scaled;
        n.read = peopleText(inThousands(j.numbers[0], f.units, scaled));
        told(&f, n);
    }
    if (w.roundedPeople || w.roundedArea || j.numbers[0].shortened || j.numbers[1].shortened) tellRounding(f, t, j, w);
    if (!f.result.refused && !f.waiting) write(f, w);
}

// What a table's header says of the populations' units settles them where no flag does; a flag that says
// otherwise is refused.
void headerUnits(Fix& f) {
    f.headerRead = true;
    const HeadingUnit unit = f.table.populationUnit;
    if (unit != HeadingUnit::kPeople && unit != HeadingUnit::kThousands && unit != HeadingUnit::kMillions) return;
    const Units said = f.units;
    if (!unitsSaid(said)) {
        f.units.people = unit == HeadingUnit::kPeople;
        f.units.thousands = unit == HeadingUnit::kThousands;
        f.units.millions = unit == HeadingUnit::kMillions;
        f.unitsSaidBy = "the header's " + quoteText(f.table.populationHeading);
        f.unitsByHeader = true;
        return;
    }
    if (said.people == (unit == HeadingUnit::kPeople) && said.thousands == (unit == HeadingUnit::kThousands) &&
        said.millions == (unit == HeadingUnit::kMillions))
        return;
    f.unitsClash = true;
    Finding n = findingAt(FindingKind::kFixUnitsAgainstHeader, std::max<std::uint64_t>(f.table.headerLine, 1));
    n.said = f.table.populationHeading;
    n.meant = f.unitsSaidBy;
    tell(f, n);
}

// A table's row, as a country the tags could say.
void row(void* context, const TableRow& r) {
    if (!static_cast<Fix*>(context)->headerRead) headerUnits(*static_cast<Fix*>(context));
    country(context, saidByRow(r));
}

void note(void* context, const TableNote& n) {
    Finding f = findingAt(n.refuses       ? FindingKind::kTableError
                          : n.toolDefault ? FindingKind::kTableNote
                                          : FindingKind::kTableWarning,
                          std::max<std::uint64_t>(n.line, 1));
    f.said = describe(n);
    told(context, f);
}

// Markup read as UTF-8, as no encoding was said: whether its bytes are (a table's reading checks its own).
void seeUtf8(Fix& f, const char* text, std::size_t size) {
    if (f.notUtf8Line != 0 || f.in != f.raw) return;
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b >= 0x80 || f.utf8.need > 0) && !utf8Step(f.utf8, b)) {
            f.notUtf8Line = f.tags.scan.line;
            return;
        }
    }
}

void feed(Fix& f, const char* text, std::size_t size) {
    if (f.file.kind == FileKind::kTable) {
        readTable(f.table, text, size);
    } else if (f.file.kind == FileKind::kMarkup) {
        seeUtf8(f, text, size);
        readTags(f.tags, text, size);
    }
}

void endLine(Fix& f) {
    if (f.file.kind == FileKind::kTable) {
        endTableLine(f.table);
    } else if (f.file.kind == FileKind::kMarkup) {
        if (f.utf8.need > 0 && f.notUtf8Line == 0) f.notUtf8Line = f.tags.scan.line;  // a sequence cut by it
        endTagLine(f.tags);
    }
}

// Once what the input is, is known: the lines read so far go to its reading; text in UTF-16 or UTF-32
// is refused whole.
void decided(Fix& f) {
    if (f.file.kind == FileKind::kUtf16Or32) {
        TableNote look;
        look.kind = TableNoteKind::kNotUtf8File;
        look.refuses = true;
        look.text = f.file.look;
        note(&f, look);
    }
    replay(
        f.file, [&](const char* text, std::size_t size) { feed(f, text, size); }, [&] { endLine(f); });
}

void piece(void* context, const char* text, std::size_t size) {
    Fix& f = *static_cast<Fix*>(context);
    if (f.file.kind != FileKind::kUndecided) return feed(f, text, size);
    seeFilePiece(f.file, text, size);
    if (f.file.kind != FileKind::kUndecided) decided(f);
}

void lineEnded(Fix& f) {
    if (f.file.kind != FileKind::kUndecided) return endLine(f);
    seeFileLineEnd(f.file);
    if (f.file.kind == FileKind::kUndecided) return;
    decided(f);
}

// Whether a number read two ways is settled by the file's decimal mark: known, and (but for one settled
// either way) the other mark, so that it groups thousands.
bool settled(const Fix& f, char mark, bool eitherWay) {
    return f.units.decimal != 0 && !f.units.both && (eitherWay || f.units.decimal != mark);
}

bool allSettled(const Fix& f) {
    return std::all_of(f.marks.begin(), f.marks.end(), [&](char mark) { return settled(f, mark, false); }) &&
           (!f.eitherWay || settled(f, 0, true));
}

// Whether a declared encoding is what the file was read in: UTF-8 (or ASCII, or none), or the encoding
// decoded, UTF-16 of either order by its mark; or whatever --encoding says, which it is read in.
bool readAsDeclared(const Fix& f, std::string_view declared) {
    const Encoding named = encodingNamed(declared);
    return declared.empty() || named == Encoding::kUtf8 || named == f.encoding ||
           (isUtf16(named) && isUtf16(f.encoding)) || f.options->encoding != Encoding::kUnknown;
}

// The encoding an XML declaration names, where the file is not read in it: told once, at the first country
// or at the end, so that the findings after it need not wait for the end.
void judgeDeclaration(Fix& f) {
    if (f.declarationJudged) return;
    f.declarationJudged = true;
    const std::string declared = declaredEncoding(f.tags.scan.declared);
    if (readAsDeclared(f, declared)) return;
    // One --fix reads, but not read so: not at the file's start (after a byte-order mark, a comment), or
    // UTF-16 declared in bytes of 8 bits.
    const Encoding named = encodingNamed(declared);
    Finding n = findingAt(named == Encoding::kUnknown ? FindingKind::kFixEncoding : FindingKind::kFixDeclarationUnread,
                          f.tags.scan.declarationLine);
    n.said = declared;
    n.meant = encodingName(f.encoding);
    n.other = isUtf16(named);
    tell(f, n);
}

// The least line a finding still to come can have: those held before it may be told. Until a country is
// read, what the file holds no country and its decoding tell at line 1 may come; a number read two ways
// is told at the end if no later one settles it, the area rounded most where it stands, and the units'
// doubt at the list's end.
std::uint64_t floorLine(const Fix& f) {
    if (f.result.countries == 0 || f.in != f.raw || f.file.kind == FileKind::kUndecided) return 1;
    std::uint64_t floor = f.file.kind == FileKind::kTable ? heldFrom(f.table) : heldFrom(f.tags);
    if (!f.deferred.empty()) floor = std::min(floor, f.deferred.front().finding.line);
    if (f.areasRounded > 0) floor = std::min(floor, f.firstRoundedArea);
    if (f.tags.file.listEndLine != 0) floor = std::min(floor, f.tags.file.listEndLine);
    if (f.notUtf8Line != 0) floor = std::min(floor, f.notUtf8Line);  // told at the end, once the file is read
    return floor;
}

// What kept the bytes from being text in their encoding, told once.
void tellDecoding(Fix& f) {
    if (f.in == f.raw) return;
    const Decoding& d = f.decoded.decoding;
    if (readAsUtf8Too(d)) {  // 8 bits that read as UTF-8: a flag is taken at its word, a declaration is not
        Finding n = findingAt(
            f.options->encoding != Encoding::kUnknown ? FindingKind::kFixUtf8AsGiven : FindingKind::kFixUtf8AsDeclared,
            1);
        n.meant = encodingName(d.encoding);
        tell(f, n);
    }
    if (d.fault == DecodingFault::kNone) return;
    Finding n = findingAt(FindingKind::kFixUndecodable, d.faultLine);
    n.other = static_cast<int>(d.fault);
    n.meant =
        encodingName(d.encoding == Encoding::kUtf16Be || d.encoding == Encoding::kUtf16Le ? d.encoding : f.encoding);
    n.said = f.encodingSaidBy;
    char unit[16];
    std::snprintf(unit, sizeof unit, d.faultUnit > 0xFF ? "0x%04X" : "0x%02X", static_cast<unsigned>(d.faultUnit));
    n.fix = unit;
    tell(f, n);
}

// Reads the input once, by its tags or as a table.
void readOnce(Fix& f) {
    f.file = FileDecision();
    f.utf8 = Utf8Check();
    f.tags = tagReading(TagSink{&f, country, told}, f.options->columns);
    f.table = tableReading(TableSink{&f, row, note}, f.options->columns);
    f.headerRead = false;
    LineWatch watch{&f, piece};
    f.in->watch = &watch;
    while (skipLine(*f.in)) {
        lineEnded(f);
        if (!f.held.memory.empty() || !f.held.next.empty()) tellHeld(f, floorLine(f));
    }
    f.in->watch = nullptr;
    f.result.read = !f.raw->failed;
    if (f.file.kind == FileKind::kUndecided) {
        seeFileEnd(f.file);
        decided(f);
    }
    f.result.input = f.file.kind;
    const TagFile file = f.file.kind == FileKind::kMarkup ? finishTags(f.tags) : TagFile();
    const TableFile table = f.file.kind == FileKind::kTable ? finishTable(f.table) : TableFile();
    if (f.again || !f.result.read) return;
    const std::uint64_t last =
        file.listEndLine != 0 ? file.listEndLine : std::max<std::uint64_t>({file.lines, table.lines, 1});
    if (f.result.countries == 0 && (f.file.kind == FileKind::kMarkup || !f.result.refused))
        tell(f, findingAt(FindingKind::kNoCountry, 1));
    judgeDeclaration(f);
    const std::string declared = declaredEncoding(f.tags.scan.declared);
    if (f.utf8.need > 0 && f.notUtf8Line == 0) f.notUtf8Line = f.tags.scan.line;  // cut by the end
    if (f.notUtf8Line != 0 && readAsDeclared(f, declared)) {                      // read as UTF-8, and it is not
        Finding n = findingAt(FindingKind::kFixNotUtf8, f.notUtf8Line);
        n.said = f.options->encoding != Encoding::kUnknown ? "--encoding utf-8"
                 : f.tags.scan.declared.empty()            ? ""
                                                           : "its XML declaration";
        tell(f, n);
    }
    tellDecoding(f);
    tellAreasRounded(f);
    const UnitsTotals totals =
        allSettled(f) ? together(f.totals, f.waitingTotals[f.units.decimal == ',' ? 1 : 0]) : f.totals;
    const UnitsLook look = unitsLook(totals);
    if (look == UnitsLook::kPlausible && f.fewPeople * 2 > f.counted) {
        // A table of thousands given as people passes the average where its countries are dense (Monaco's 38
        // thousand, 19 per km² as people), but most countries have millions of people: few have under 10000.
        Finding n = findingAt(FindingKind::kFixFewPeople, last);
        n.said = f.unitsSaidBy;
        n.meant = std::to_string(f.fewPeople) + " of the " + std::to_string(f.counted);
        n.other = unitsSaidAs(f);
        return tell(f, n);
    }
    if (look == UnitsLook::kPlausible) return;
    // Units not said are refused where the average is beyond belief; units said are written, with a doubt.
    Finding n = findingAt(unitsSaid(f.units)            ? FindingKind::kFixUnitsDoubt
                          : look == UnitsLook::kTooMany ? FindingKind::kFixPeople
                                                        : FindingKind::kFixMillions,
                          last);
    n.meant = numberText(totals.area > 0 ? static_cast<float>(unitsDensity(totals)) : 0.0f, f.options->exponentDigits);
    n.other = unitsSaidAs(f);
    n.said = f.unitsSaidBy;
    if (look == UnitsLook::kTooMany && !tooDense(totals)) {
        // The average is plausible: what set the doubt off is a country of more people than any has.
        char largest[400];
        std::snprintf(largest, sizeof largest, "%.0f", totals.most);
        n.read = largest;
    }
    tell(f, n);
}

// Back to where the input started, for a second reading; false where it cannot be read again.
bool rewound(Fix& f) {
    LineInput& in = *f.raw;
    if (!f.startKnown || std::fsetpos(in.file, &f.start) != 0) return false;
    in.begin = in.end = 0;
    in.failed = false;
    if (f.in != f.raw) decodeInput(f.decoded, in, f.encoding);
    return true;
}

// The encoding to read the input in: as --encoding says, else as its first bytes say (a byte-order mark, a
// declaration); false, told, where --encoding and a byte-order mark disagree.
bool chooseEncoding(Fix& f) {
    const SaidEncoding said = encodingSaid(peekBytes(*f.raw, kMostDeclaration));
    const Encoding given = f.options->encoding;
    f.encoding = given != Encoding::kUnknown ? given : said.encoding;
    f.encodingSaidBy = given != Encoding::kUnknown ? std::string("--encoding ") + encodingName(given)
                       : said.mark                 ? "its byte-order mark"
                                                   : "its XML declaration";
    // A mark the encoding given would read as text: UTF-8's in any other, UTF-16's in 8 bits or the other order.
    const bool utf8Mark = said.mark && said.encoding == Encoding::kUtf8;
    const bool otherOrder = said.mark && given != Encoding::kUtf16 && said.encoding != given;
    if (given == Encoding::kUtf16 && !(said.mark && !utf8Mark)) {  // no mark to read the order by
        Finding n = findingAt(FindingKind::kFixUndecodable, 1);
        n.other = static_cast<int>(DecodingFault::kNoMark);
        n.meant = encodingName(given);
        n.said = f.encodingSaidBy;
        tell(f, n);
        return false;
    }
    if (given != Encoding::kUnknown && (utf8Mark         ? given != Encoding::kUtf8
                                        : isUtf16(given) ? otherOrder
                                                         : said.mark)) {
        Finding n = findingAt(FindingKind::kFixMarkAgainstEncoding, 1);
        n.meant = said.encoding == Encoding::kUtf8      ? "UTF-8"
                  : said.encoding == Encoding::kUtf16Le ? "UTF-16LE"
                                                        : "UTF-16BE";
        n.said = f.encodingSaidBy;
        tell(f, n);
        return false;
    }
    if (f.encoding == Encoding::kUtf8) return true;
    decodeInput(f.decoded, *f.raw, f.encoding);
    f.in = &f.decoded.lines;
    return true;
}

// The file read, judged and written, or refused; the findings held.
void fixAll(Fix& f, const FixOptions& options) {
    add(f, {"<riigid>"});
    if (!chooseEncoding(f)) return;
    readOnce(f);
    if (!f.result.read) return;
    const bool all = allSettled(f);
    for (const auto& d : f.deferred)
        if (!settled(f, d.mark, d.eitherWay)) tell(f, d.finding);
    if (f.waiting && all && !f.result.refused && !rewound(f)) {
        for (auto& d : f.deferred)
            if (d.waited) d.finding.kind = FindingKind::kFixUnsettled, tell(f, d.finding);
    } else if (f.waiting && all && !f.result.refused) {
        // Read again, the numbers now known, to write the countries not yet written.
        const std::uint64_t countries = f.result.countries;
        f.again = true;
        f.skip = f.written;
        f.result.countries = 0;
        const char decimal = f.units.decimal;
        f.units = options.units;
        f.units.roundAreas = true;
        f.units.decimal = decimal;
        readOnce(f);
        f.result.countries = countries;
    }
    if (f.result.refused || f.result.failed) return;
    add(f, {"</riigid>"});
    if (!f.text.empty()) f.result.failed = !f.out.write(f.out.context, f.text.data(), f.text.size());
}

}  // namespace

FixResult fixCountries(LineInput& in, const FixOptions& options, const ByteSink& out, const FindingSink& found,
                       std::size_t mostHeld) {
    Fix f;
    f.options = &options;
    f.out = out;
    f.found = found;
    f.in = f.raw = &in;
    f.units = options.units;
    f.units.roundAreas = true;  // as the layout holds areas: told once
    f.unitsSaidBy = options.unitsSaidBy;
    f.startKnown = in.file != nullptr && in.begin == in.end && std::fgetpos(in.file, &f.start) == 0;
    f.held.most = mostHeld;
    fixAll(f, options);
    tellHeld(f, ~std::uint64_t{0});
    f.result.lost = f.held.lost;
    return f.result;
}
