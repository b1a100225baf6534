// Comparing the report's reading of a country file with what its tags say: the two readings, paired
// country by country in file order, and the findings where they part.
#include "check.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnosis.h"
#include "file_kind.h"
#include "fix_hint.h"
#include "format.h"
#include "held.h"
#include "judgement.h"
#include "lines_seen.h"
#include "riik.h"
#include "tags.h"
#include "units.h"

namespace {

constexpr std::size_t kMostWaiting = 8;            // countries of one reading waiting for the other's
constexpr std::uint64_t kPointerCountries = 1024;  // the countries said before the pointer to --fix is told
constexpr std::size_t kMostHeldForPointer = 4096;  // ... or the findings held
constexpr std::uint64_t kNoLine = std::numeric_limits<std::uint64_t>::max();
using K = FindingKind;

// A run of countries misread by one cause: one error, where it starts.
struct Run {
    bool open = false;
    RunOf of = RunOf::kMisread;
    std::int64_t offset = 0;  // a shift: the report's lines less the file's
    Finding finding;
};

// The countries of one reading not yet paired, in file order: a few at the most, in a ring whose slots
// are kept from one country to the next, so that no country is built and freed for its own.
template <class Country>
struct Waiting {
    std::vector<Country> slots = std::vector<Country>(16);  // a power of two
    std::size_t first = 0, count = 0;
};

template <class Country>
Country& nth(Waiting<Country>& w, std::size_t i) {
    return w.slots[(w.first + i) & (w.slots.size() - 1)];
}

template <class Country>
const Country& nth(const Waiting<Country>& w, std::size_t i) {
    return w.slots[(w.first + i) & (w.slots.size() - 1)];
}

// The slot for a country more, to be filled in whole.
template <class Country>
Country& added(Waiting<Country>& w) {
    if (w.count == w.slots.size()) {  // full: twice the room, the countries in order
        std::rotate(w.slots.begin(), w.slots.begin() + static_cast<std::ptrdiff_t>(w.first), w.slots.end());
        w.first = 0;
        w.slots.resize(w.slots.size() * 2);
    }
    return nth(w, w.count++);
}

template <class Country>
void dropFirst(Waiting<Country>& w) {
    w.first = (w.first + 1) & (w.slots.size() - 1);
    --w.count;
}

struct Check {
    FindingSink sink;
    LineInput* in = nullptr;
    int digits = 3;
    CheckResult result;
    LinesSeen lines;
    TagReading tags;
    Units units;
    Told told;
    UnitsTotals totals;           // of the countries read as they say
    std::uint64_t group[4] = {};  // the report's group being read, before its record: its lines
    std::uint64_t reportEnd = 0;  // the end line the report ended the list at
    // The countries of each reading not yet paired.
    Waiting<ReadCountry> read;
    Waiting<SaidCountry> said;
    Layout previous;  // the file's country paired last
    Run run;
    HeldFindings held;  // findings not yet told
    std::uint64_t errorsFound = 0;
    bool changed = false;  // a country came since the last pairing
    // What the file is: until it is known, no finding stands. A table or a file in UTF-16 gets one
    // finding, and nothing else.
    FileDecision file;
    bool wholeFile = false;  // one finding says what the file is
    // The pointer to --fix first, for a file in another layout: not known until the first country is said,
    // told when kPointerCountries are, with the flags their numbers ask for.
    enum class Pointer : std::uint8_t { kUnknown, kNone, kPending, kTold } pointer = Pointer::kUnknown;
    std::uint64_t saidCountries = 0;
    FixHint hint;
    bool tableRead = false;  // a table: read as --fix reads it, for what --fix needs
    TableReading table;
};

// What a diagnosis looks at around the countries.
Around around(const Check& c) { return {c.lines, c.tags.file, c.tags.scan, c.reportEnd, c.previous}; }

// Tells the held findings that no later finding can come before.
void flush(Check& c, std::uint64_t floor) {
    release(
        c.held, floor,
        [](void* context, const Finding& f) {
            Check& c = *static_cast<Check*>(context);
            const Severity severity = severityOf(f.kind);
            if (severity != Severity::kNote) ++(severity == Severity::kError ? c.result.errors : c.result.warnings);
            if (!c.result.stopped && !c.sink.found(c.sink.context, f)) {
                c.result.stopped = true;
                endInput(*c.in);
            }
        },
        &c);
}

// Keeps a finding to tell in line order, after those of its line found before it.
void keep(Check& c, Finding&& f) {
    if (c.result.stopped || (c.wholeFile && f.kind != K::kTable && f.kind != K::kNotUtf8)) return;
    if (severityOf(f.kind) == Severity::kError) ++c.errorsFound;
    hold(c.held, std::move(f));
}

// A table, or a file in UTF-16: one error says it, in place of what its first lines seemed to hold.
void sayForTheFile(Check& c, Finding&& f) {
    dropHeld(c.held);
    c.errorsFound = 0;
    keep(c, std::move(f));
    c.wholeFile = true;
}

bool keepFound(void* context, const Finding& f) {
    keep(*static_cast<Check*>(context), Finding(f));
    return true;
}

// The least line any finding still to come can have.
std::uint64_t floorLine(const Check& c) {
    if (c.file.kind == FileKind::kUndecided) return 0;  // its first lines' findings may not stand
    // The pointer to --fix may come first; a table's one error is told with what --fix needs, at the end.
    if (c.pointer == Check::Pointer::kUnknown || c.pointer == Check::Pointer::kPending || c.tableRead) return 0;
    std::uint64_t floor = std::min(c.group[0] != 0 ? c.group[0] : c.lines.ended + 1, heldFrom(c.tags));
    if (c.read.count != 0) floor = std::min(floor, nth(c.read, 0).lines[0]);
    if (c.said.count != 0) floor = std::min(floor, nth(c.said, 0).tags.line);
    if (c.previous.parts[0] != 0) floor = std::min(floor, c.previous.parts[0]);
    // The report's first country may be told at line 1, until it is paired.
    if (c.result.countries == 0 || (c.read.count != 0 && nth(c.read, 0).first)) floor = 1;
    if (c.run.open) floor = std::min(floor, c.run.finding.line);
    // The list's end where the report ends no list may be told at the end of the file, while no error is.
    const std::uint64_t listEnd = c.tags.file.listEndLine;
    if (listEnd != 0 && c.reportEnd == 0 && c.errorsFound == 0) floor = std::min(floor, listEnd);
    return floor;
}

// Runs.

void closeRun(Check& c) {
    if (!c.run.open) return;
    c.run.open = false;
    keep(c, std::move(c.run.finding));
}

// Continues the run of this kind, or starts one with this finding.
void inRun(Check& c, RunOf of, std::int64_t offset, std::uint64_t last, Finding&& f) {
    if (c.run.open && c.run.of == of && c.run.offset == offset) {
        ++c.run.finding.run;
        c.run.finding.runLast = std::max(c.run.finding.runLast, last);
        return;
    }
    closeRun(c);
    f.run = 1;
    f.runLast = last;
    f.runOf = of;
    c.run = {true, of, offset, std::move(f)};
}

// Pairing.

bool same(const ReadCountry& r, const SaidCountry& s) {
    return s.judged.clear && sameName(r, s.tags.values[0].text) && r.riik.rahvaarv == s.judged.people &&
           r.riik.pindala == s.judged.area;
}

// The same country, and read from where the file says it: a country made up or left out is only taken
// for one when the next is the same in both senses, not the same values found elsewhere.
bool sameHere(const ReadCountry& r, const SaidCountry& s) {
    return same(r, s) && r.lines[1] >= s.tags.line && r.lines[1] <= s.tags.endLine;
}

void paired(Check& c, const SaidCountry& s) {
    c.previous = layoutOf(s.tags);
    dropFirst(c.read);
    dropFirst(c.said);
}

void matched(Check& c) {
    closeRun(c);
    const SaidCountry& s = nth(c.said, 0);
    warnOf(s.tags, s.judged, c.told, c.digits, {&c, keepFound});
    countUnits(c.totals, s.judged);
    paired(c, s);
}

void misread(Check& c) {
    const ReadCountry& r = nth(c.read, 0);
    const SaidCountry& s = nth(c.said, 0);
    const std::uint64_t last = std::max(lastLine(r), s.tags.endLine);
    Finding f = fileProblem(around(c), s, &r);
    const std::int64_t offset = static_cast<std::int64_t>(r.lines[0]) - static_cast<std::int64_t>(s.tags.line);
    const bool aligned = std::equal(r.lines, r.lines + 4, layoutOf(s.tags).parts);
    if (f.kind != K::kCount || aligned) {
        closeRun(c);
        keep(c, f.kind != K::kCount ? std::move(f) : valueSlip(r, s));
    } else if (c.run.open && c.run.of == RunOf::kMisread && c.run.offset == offset && offset != 0) {
        inRun(c, RunOf::kMisread, offset, last, Finding());
    } else if (offset == 0) {
        closeRun(c);
        keep(c, whereTheyPart(around(c), r, s));
    } else {
        inRun(c, RunOf::kMisread, offset, last, whereTheyPart(around(c), r, s));
    }
    paired(c, s);
}

// A country the report reads that the file does not have.
void madeUp(Check& c) {
    const ReadCountry& r = nth(c.read, 0);
    inRun(c, RunOf::kMadeUp, 0, lastLine(r), madeUpCountry(around(c), r));
    dropFirst(c.read);
}

// A country of the file that the report does not read.
void unread(Check& c) {
    const TagCountry& t = nth(c.said, 0).tags;
    inRun(c, RunOf::kUnread, 0, t.endLine, unreadCountry(around(c), t));
    c.previous = layoutOf(t);
    dropFirst(c.said);
}

// Pairs what both readings have so far; at the end, all of it.
void pair(Check& c, bool atEnd) {
    const bool reportDone = atEnd || c.reportEnd != 0;
    for (;;) {
        if (c.read.count != 0 && c.said.count != 0) {
            if (same(nth(c.read, 0), nth(c.said, 0))) {
                matched(c);
                continue;
            }
            const bool moreRead = c.read.count >= 2 || reportDone, moreSaid = c.said.count >= 2 || atEnd;
            if (!(moreRead && moreSaid) && c.read.count + c.said.count <= kMostWaiting) break;
            // One country more in one reading than in the other, or one misread.
            const bool extraRead = c.read.count >= 2 && sameHere(nth(c.read, 1), nth(c.said, 0));
            const bool extraSaid = c.said.count >= 2 && sameHere(nth(c.read, 0), nth(c.said, 1));
            if (extraRead && !extraSaid)
                madeUp(c);
            else if (extraSaid && !extraRead)
                unread(c);
            else
                misread(c);
            continue;
        }
        if (c.read.count != 0 && (atEnd || c.read.count > kMostWaiting)) {
            madeUp(c);
            continue;
        }
        if (c.said.count != 0 && (reportDone || c.said.count > kMostWaiting)) {
            unread(c);
            continue;
        }
        break;
    }
}

// The note first, that --fix writes a file of another layout in this one.
void tellPointer(Check& c) {
    if (c.pointer != Check::Pointer::kPending) return;
    c.pointer = Check::Pointer::kTold;
    Finding f = findingAt(K::kOtherLayout, 1);
    f.fix = fixCommand(c.hint);
    holdFirst(c.held, std::move(f));  // nothing is told before it: the floor is 0 while it is to come
}

// Whether the findings held for the pointer are as many as may be: then it is told, or there is none.
void holdForPointer(Check& c) {
    if (c.pointer != Check::Pointer::kUnknown && c.pointer != Check::Pointer::kPending) return;
    if (c.held.came < kMostHeldForPointer && c.saidCountries < kPointerCountries) return;
    tellPointer(c);
    if (c.pointer == Check::Pointer::kUnknown) c.pointer = Check::Pointer::kNone;
}

void settle(Check& c) {
    pair(c, false);
    holdForPointer(c);
    flush(c, floorLine(c));
}

// The two readings' callbacks.

void saidCountry(void* context, TagCountry&& country) {
    Check& c = *static_cast<Check*>(context);
    if (c.result.stopped) return;
    SaidCountry& s = added(c.said);
    s.tags = std::move(country);
    s.judged = judge(s.tags, c.units);
    if (c.pointer == Check::Pointer::kUnknown || c.pointer == Check::Pointer::kPending) {
        // As --fix judges it, which rounds an area with a fraction, as tools write them (pandas' 45227.4).
        Units rounding = c.units;
        rounding.roundAreas = true;
        const Judgement rounded = s.judged.problem == K::kAreaNotWhole ? judge(s.tags, rounding) : Judgement();
        const Judgement& asFixed = s.judged.problem == K::kAreaNotWhole ? rounded : s.judged;
        hintCountry(c.hint, asFixed);
        if (c.pointer == Check::Pointer::kUnknown && !c.wholeFile)
            c.pointer = !asFixed.clear || inTheLayout(s.tags) ? Check::Pointer::kNone : Check::Pointer::kPending;
    }
    ++c.saidCountries;
    c.changed = true;
    if (c.said.count > kMostWaiting) settle(c);
}

// A table's row, judged as --fix judges it: for the units it needs.
void tableRow(void* context, const TableRow& row) {
    Check& c = *static_cast<Check*>(context);
    Units units;
    units.roundAreas = true;  // as --fix does
    hintCountry(c.hint, judge(saidByRow(row), units));
}

// What the table reading refuses, for what --fix needs: a column, another encoding.
void tableNote(void* context, const TableNote& n) {
    FixHint& hint = static_cast<Check*>(context)->hint;
    if (n.kind == TableNoteKind::kMissingColumn) hint.missing[static_cast<int>(n.column)] = true;
    if (n.kind == TableNoteKind::kNotUtf8File || n.kind == TableNoteKind::kNotUtf8) hint.notUtf8 = true;
}

// Once what the file is, is known: a file in UTF-16 or UTF-32, or a table, gets one error that says so, and
// what --fix needs; a table is read on as --fix reads it, to know that.
void knowTheFile(Check& c) {
    if (c.file.kind == FileKind::kUtf16Or32) {
        Finding notUtf8 = findingAt(K::kNotUtf8, c.file.line);
        notUtf8.said = c.file.look;
        const bool mark = c.file.head.starts_with("\xFF\xFE") || c.file.head.starts_with("\xFE\xFF");
        notUtf8.fix = !c.file.look.starts_with("UTF-16") ? "save it as UTF-8"
                      : mark ? std::string("tihedus-check --fix") + kUnitsUnread + " writes it in the layout, in UTF-8"
                             : std::string("tihedus-check --fix --encoding utf-16") +
                                   (c.file.look.find("little") != std::string::npos ? "le" : "be") + kUnitsUnread +
                                   " writes it in the layout, in UTF-8";
        sayForTheFile(c, std::move(notUtf8));
    } else if (c.file.kind == FileKind::kTable) {  // its one error is kept at the end, with what --fix needs
        dropHeld(c.held);
        c.errorsFound = 0;
        c.wholeFile = true;
        c.tableRead = true;
        c.table = tableReading(TableSink{&c, tableRow, tableNote});
        replay(
            c.file, [&](const char* text, std::size_t size) { readTable(c.table, text, size); },
            [&] { endTableLine(c.table); });
    }
    if (c.wholeFile) c.pointer = Check::Pointer::kNone;
}

// A table's one error, now that what --fix needs is known.
void tellTable(Check& c) {
    finishTable(c.table);
    const HeadingUnit unit = c.table.populationUnit;
    c.hint.unitsSaid =
        unit == HeadingUnit::kPeople || unit == HeadingUnit::kThousands || unit == HeadingUnit::kMillions;
    Finding f = findingAt(K::kTable, c.file.line);
    f.fix = fixCommand(c.hint);
    f.otherFix = fixColumns(c.hint);
    keep(c, std::move(f));
}

void piece(void* context, const char* text, std::size_t size) {
    Check& c = *static_cast<Check*>(context);
    if (c.result.stopped) return;
    seeLinePiece(c.lines, text, size);
    if (c.file.kind == FileKind::kUndecided) {
        seeFilePiece(c.file, text, size);
        knowTheFile(c);
    } else if (c.tableRead) {
        readTable(c.table, text, size);
    }
    readTags(c.tags, text, size);
}

// What the report reads line n as: the group it is in, the end of the list; on line 1, what the tags say
// there that the report skips.
void readAs(Check& c, LineRole role, std::uint64_t n) {
    const TagFile& file = c.tags.file;
    switch (role) {
        case LineRole::kHeader:
            if (file.listLine == 1 && c.tags.scan.byteOrderMark) keep(c, findingAt(K::kByteOrderMark, 1));
            if (file.listLine == 1 && c.tags.scan.declarationLine == 1) keep(c, findingAt(K::kDeclaration, 1));
            break;
        case LineRole::kOpening: c.group[0] = n; break;
        case LineRole::kName: c.group[1] = n; break;
        case LineRole::kPopulation: c.group[2] = n; break;
        case LineRole::kArea: c.group[3] = n; break;
        case LineRole::kClosing:
            if (c.read.count != 0 && nth(c.read, c.read.count - 1).lines[3] + 1 == n)
                nth(c.read, c.read.count - 1).lines[4] = n;
            break;
        case LineRole::kEnd: c.reportEnd = n; break;
    }
}

// A line has ended: as the report reads it, by its role, or after its end line.
void lineEnded(Check& c, LineRole role, bool afterEnd) {
    if (c.result.stopped) return;
    SeenLine& line = endedLine(c.lines);
    const std::uint64_t n = line.number;
    line.role = role;
    line.afterEnd = afterEnd;
    line.values = valueBeganOn(c.tags, n);
    line.endsMarkupOf = c.tags.scan.closedLine == n ? c.tags.scan.closedFrom : 0;
    endTagLine(c.tags);
    if (c.file.kind == FileKind::kUndecided) {
        seeFileLineEnd(c.file);
        knowTheFile(c);
    } else if (c.tableRead) {
        endTableLine(c.table);
    }
    if (!afterEnd) readAs(c, role, n);
    // Pairing waits for a country of either reading.
    if (c.changed) {
        c.changed = false;
        settle(c);
    }
    nextLine(c.lines);
}

void lineRead(void* context, LineRole role) { lineEnded(*static_cast<Check*>(context), role, false); }

void recordRead(void* context, Riik&& uus) {
    Check& c = *static_cast<Check*>(context);
    ++c.result.countries;
    if (c.result.stopped) return;
    ReadCountry& r = added(c.read);
    r.riik = std::move(uus);
    r.nameCut = c.in->watch->name.cut;
    r.nameLength = c.in->watch->name.length;
    r.nameHash = c.in->watch->name.hash;
    std::copy(std::begin(c.group), std::end(c.group), r.lines);
    r.lines[4] = 0;
    r.first = c.result.countries == 1;
    c.group[0] = 0;
    c.changed = true;
}

// What is told at the end of the file: that it is empty, that it has no end line for the report, that
// its populations look like people.
void atEnd(Check& c) {
    const TagFile& file = c.tags.file;
    if (c.lines.ended == 0) {
        keep(c, findingAt(K::kEmptyFile, 1));
    } else if (c.reportEnd == 0 && c.result.read && c.errorsFound == 0) {
        Finding f = findingAt(file.listEndLine != 0 ? K::kListEndNotEnd : K::kNoEndLine,
                              file.listEndLine != 0 ? file.listEndLine : c.lines.ended);
        nameLine(c.lines, f, 0, f.line);
        f.other = roleOf(c.lines, f.line);
        keep(c, std::move(f));
    }
    if (const UnitsLook look = unitsLook(c.totals); look != UnitsLook::kPlausible) {
        Finding f = findingAt(look == UnitsLook::kTooMany ? K::kPeople : K::kFewPeople,
                              std::max<std::uint64_t>(c.lines.ended, 1));  // known at the end
        f.meant = numberText(static_cast<float>(unitsDensity(c.totals)), c.digits);
        keep(c, std::move(f));
    }
}

}  // namespace

namespace {

// The check of the whole file, or (whole false) of its start.
CheckResult check(LineInput& in, int exponentDigits, const FindingSink& sink, std::size_t mostHeld, bool whole) {
    Check c;
    c.held.most = mostHeld;
    c.sink = sink;
    c.in = &in;
    c.digits = exponentDigits;
    c.tags = tagReading(TagSink{&c, saidCountry, keepFound});
    LineWatch watch{&c, piece, lineRead, recordRead};
    watch.mostName = kKeptOfName;
    in.watch = &watch;
    float rahvas = 0;
    std::int64_t pind = 0;
    readCountries(in, rahvas, pind);
    while (skipLine(in)) lineEnded(c, LineRole::kHeader, true);  // the report reads no further than its end line
    c.result.read = !in.failed;
    in.watch = nullptr;
    if (c.result.stopped) return c.result;
    if (whole) {
        if (c.file.kind == FileKind::kUndecided) {
            seeFileEnd(c.file);
            knowTheFile(c);
        }
        finishTags(c.tags);
        pair(c, true);
    }
    // Where the start ends, the file goes on: nothing is concluded from that. What was found stands,
    // once what the file is, is known: a table's one error, the pointer to --fix and the rest.
    if (whole || c.file.kind != FileKind::kUndecided) {
        closeRun(c);
        if (whole) atEnd(c);
        tellPointer(c);
        if (c.tableRead) tellTable(c);
        flush(c, kNoLine);
    }
    c.result.lost = c.held.lost;
    return c.result;
}

}  // namespace

CheckResult checkCountries(LineInput& in, int exponentDigits, const FindingSink& sink, std::size_t mostHeld) {
    return check(in, exponentDigits, sink, mostHeld, true);
}

CheckResult checkStart(LineInput& in, int exponentDigits, const FindingSink& sink) {
    return check(in, exponentDigits, sink, kMostHeldInMemory, false);
}
