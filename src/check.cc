// Comparing the report's reading of a country file with what its tags say: the two readings, paired
// country by country in file order, and the findings where they part.
#include "check.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "file_kind.h"
#include "fix_hint.h"
#include "format.h"
#include "hash.h"
#include "held.h"
#include "judgement.h"
#include "riik.h"
#include "tags.h"

namespace {

constexpr std::size_t kHeadBytes = 64;             // what is kept of a line, to quote it (60 bytes are shown)
constexpr std::size_t kRecentLines = 64;           // how many of the last lines can be quoted
constexpr std::size_t kMostWaiting = 8;            // countries of one reading waiting for the other's
constexpr std::uint64_t kPointerCountries = 1024;  // the countries said before the pointer to --fix is told
constexpr std::size_t kMostHeldForPointer = 4096;  // ... or the findings held
constexpr std::uint64_t kNoLine = std::numeric_limits<std::uint64_t>::max();
using K = FindingKind;

// The start of a line as it was read, to quote it.
struct SeenLine {
    std::uint64_t number = 0;
    std::uint64_t length = 0;
    bool cr = false;                 // a CR in its head: a line end the report does not take for one
    bool values = false;             // it holds a name, a population or an area
    std::uint64_t endsMarkupOf = 0;  // it ends markup, a comment say, that opens on this earlier line
    LineRole role = LineRole::kHeader;
    char head[kHeadBytes];
};

// A country as the report reads it, and the lines it reads it from.
struct ReadCountry {
    Riik riik;  // a name of a line longer than the reader's buffer only its first bytes, past kKeptOfName
    std::uint64_t lines[5] = {};  // its opening line, name, population, area and closing line
    bool first = false;           // the report's first country
    bool nameCut = false;         // the name is longer than riik.nimi: its length and hash tell it
    std::uint64_t nameLength = 0, nameHash = 0;
};

// What is kept of a name the report reads from a line that streams past: what a message quotes of it. The
// tags' reading holds the name whole, and it is compared by its length and hash, so that a name of
// gigabytes is held once.
constexpr std::size_t kKeptOfName = kQuotedBytes + 4;

// Whether the report reads the name as the text.
bool sameName(const ReadCountry& r, std::string_view text) {
    if (!r.nameCut) return r.riik.nimi == text;
    return text.size() == r.nameLength && text.starts_with(r.riik.nimi) && hashOf(text) == r.nameHash;
}

// A country as the file says it, judged.
struct SaidCountry {
    TagCountry tags;
    Judgement judged;
};

// Where a country's parts stand in the file: the lines of its start tag, its three values (and the
// area's end) and its end tag.
struct Layout {
    std::uint64_t parts[5] = {};
    std::uint64_t areaEnd = 0;
};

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
    std::vector<SeenLine> recent = std::vector<SeenLine>(kRecentLines);
    std::uint64_t lines = 0;  // lines ended so far; the one being read is lines + 1
    TagReading tags;
    Units units;
    Told told;
    double thousands = 0, area = 0, most = 0;  // of the countries read as they say
    std::uint64_t group[4] = {};               // the report's group being read, before its record: its lines
    std::uint64_t reportEnd = 0;               // the end line the report ended the list at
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

SeenLine& current(Check& c) { return c.recent[(c.lines + 1) % kRecentLines]; }

const SeenLine* seen(const Check& c, std::uint64_t n) {
    const SeenLine& line = c.recent[n % kRecentLines];
    return n != 0 && line.number == n ? &line : nullptr;
}

// Names line n in slot, with its start when it is one of the last lines read.
void name(const Check& c, Finding& f, int slot, std::uint64_t n) {
    f.lines[slot] = n;
    const SeenLine* line = seen(c, n);
    if (line == nullptr) return;
    f.heads[slot].assign(line->head, static_cast<std::size_t>(std::min<std::uint64_t>(line->length, kHeadBytes)));
    f.headState[slot] = line->length > kHeadBytes ? 2 : 1;
}

// Whether lines from..to hold a value, or may: some are no longer known.
bool holdValues(const Check& c, std::uint64_t from, std::uint64_t to) {
    if (c.tags.scan.open != OpenMarkup::kNone && to >= c.tags.scan.openLine) return true;  // swallowed, so far
    for (std::uint64_t n = from; n <= to; ++n) {
        const SeenLine* line = seen(c, n);
        // Without the line that ends it, markup begun before the lines swallows what follows.
        if (line == nullptr || line->values || (line->endsMarkupOf != 0 && line->endsMarkupOf < from)) return true;
    }
    return false;
}

std::string shown(const Check& c, float value) {
    char out[kNumberTextSize];
    return std::string(out, formatNumber(value, c.digits, out));
}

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
    std::uint64_t floor = std::min(c.group[0] != 0 ? c.group[0] : c.lines + 1, heldFrom(c.tags));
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

bool same(const ReadCountry& r, const SaidCountry& s) {
    return s.judged.clear && sameName(r, s.tags.values[0].text) && r.riik.rahvaarv == s.judged.people &&
           r.riik.pindala == s.judged.area;
}

// The same country, and read from where the file says it: a country made up or left out is only taken
// for one when the next is the same in both senses, not the same values found elsewhere.
bool sameHere(const ReadCountry& r, const SaidCountry& s) {
    return same(r, s) && r.lines[1] >= s.tags.line && r.lines[1] <= s.tags.endLine;
}

// The end tag of the file's list, as the file would write it.
std::string listEndTag(const TagFile& file) {
    return "</" + (file.listTag.empty() ? std::string("riigid") : file.listTag) + ">";
}

Layout layoutOf(const TagCountry& t) {
    return {{t.line, t.values[0].line, t.values[1].line, t.values[2].line, t.endLine}, t.values[2].endLine};
}

std::uint64_t lastLine(const ReadCountry& r) { return *std::max_element(std::begin(r.lines), std::end(r.lines)); }

// What the report reads as value i, as shown.
std::string readValue(const ReadCountry& r, int i) {
    if (i == 0) return kept(r.riik.nimi);
    return i == 1 ? plainNumber(r.riik.rahvaarv) : std::to_string(r.riik.pindala);
}

// What the report reads of value i, and from which line, in a finding.
void withRead(const Check& c, const ReadCountry& r, int i, Finding& f, int slot = 0) {
    name(c, f, slot, r.lines[i + 1]);
    f.read = readValue(r, i);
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

// Problems.

// What the file says wrongly by itself, with what the report reads there; kind kCount when nothing.
Finding problem(const Check& c, const SaidCountry& s, const ReadCountry* r) {
    Finding f = problemOf(s.tags, s.judged);
    const int i = f.field;
    const bool onItsLine = r != nullptr && i >= 0 && r->lines[i + 1] == f.line;
    switch (f.kind) {
        case K::kCut:
            if (r == nullptr) f.kind = K::kCutUnread;
            break;
        case K::kMissing:
            if (r != nullptr && r->lines[i + 1] != 0) {
                f.kind = K::kMissingRead;
                withRead(c, *r, i, f);
            }
            break;
        case K::kAreaNotWhole:
        case K::kAreaBeyond:
        case K::kNotNumber:
        case K::kAmbiguous:
        case K::kWrongUnit:
            if (onItsLine) f.read = readValue(*r, i);
            break;
        default: break;
    }
    return f;
}

// A value the report reads from the line the file writes it on, but other than the file says.
Finding valueSlip(const ReadCountry& r, const SaidCountry& s) {
    const TagText& nimi = s.tags.values[0];
    if (!sameName(r, nimi.text)) {
        Finding f = findingAt(K::kNameSlip, r.lines[1]);
        f.field = 0;
        f.said = kept(nimi.text);
        f.read = kept(r.riik.nimi);
        f.fix = "<nimi>" + kept(nimi.text, kQuotedFixBytes) + "</nimi>";
        if (nimi.text.find_first_of("<\n") != std::string::npos) {
            f.kind = K::kNameHoldsBreak;
        } else if (nimi.endLine != nimi.line) {
            f.kind = K::kNameRunsOn;
            f.lines[0] = nimi.endLine;
        } else if (nimi.markup) {
            f.kind = K::kNameMarkup;
        }
        return f;
    }
    const bool population = r.riik.rahvaarv != s.judged.people;
    const TagNumber& n = s.judged.numbers[population ? 0 : 1];
    Finding f = findingAt(population ? K::kPopulationSlip : K::kAreaSlip, r.lines[population ? 2 : 3]);
    f.field = population ? 1 : 2;
    f.said = s.tags.values[f.field].text;
    f.meant = population ? peopleText(n) : std::to_string(s.judged.area);
    f.read = readValue(r, f.field);
    f.fix = population ? populationLine(n) : areaLine(n);
    const Rounded whole = roundedTo(n, population ? 1 : 0);
    if (!fits32Bits(whole.whole, n.negative && !population))
        f.kind = population ? K::kPopulationBeyond : K::kAreaSlipBeyond;
    else if (population && n.negative)
        f.kind = K::kPopulationBelowZero;
    else if (population && hasDigitsBeyond(n, 1))
        f.kind = K::kPopulationRound;
    else if (!population && n.decimals > 0)
        f.kind = K::kAreaSlipFraction;
    return f;
}

LineRole roleOf(const Check& c, std::uint64_t n) {
    const SeenLine* line = seen(c, n);
    return line != nullptr ? line->role : LineRole::kAfterEnd;
}

// Where the report's lines and the file's part, when the country opens elsewhere than the report's
// group: the first line where they do, and what to change there.
Finding shift(const Check& c, const ReadCountry& r, const SaidCountry& s) {
    const TagCountry& t = s.tags;
    const TagFile& file = c.tags.file;
    const std::uint64_t opening = r.lines[0];
    if (opening < t.line) {
        if (r.first && file.listLine > 1 && file.listLine >= opening && file.listLine < t.line) {
            Finding f = findingAt(K::kListLater, 1);
            name(c, f, 0, file.listLine);
            name(c, f, 1, 1);
            f.count = file.listLine - 1;
            return f;
        }
        if (file.listEndLine != 0 && file.listEndLine >= opening && file.listEndLine < t.line) {
            Finding f = findingAt(K::kListEnd, file.listEndLine);
            name(c, f, 0, file.listEndLine);
            f.fix = listEndTag(file);
            return f;
        }
        Finding f = findingAt(holdValues(c, opening, t.line - 1) ? K::kLinesTooManyValues : K::kLinesTooMany, opening);
        name(c, f, 0, opening);
        name(c, f, 1, r.lines[1]);
        f.count = t.line - opening;
        return f;
    }
    if (t.line == 1) return findingAt(K::kOpensOnLine1, 1);
    Finding f = findingAt(K::kLinesMissing, t.line);
    f.count = opening - t.line;
    const Layout& p = c.previous;
    for (int i = 0; p.parts[0] != 0 && p.parts[4] < t.line && i + 1 < 5; ++i) {
        const std::uint64_t a = i == 3 ? p.areaEnd : p.parts[i];
        if (a == 0 || a != p.parts[i + 1]) continue;
        f.kind = K::kTwoOnALine;
        f.line = a;
        f.other = i;
        f.lines[0] = t.line;
        return f;
    }
    name(c, f, 0, t.line);
    f.other = static_cast<int>(roleOf(c, t.line));
    return f;
}

// Why the report's lines and the file's part: the first line where they do, and what to change there.
Finding structure(const Check& c, const ReadCountry& r, const SaidCountry& s) {
    const TagCountry& t = s.tags;
    if (r.lines[0] != t.line) return shift(c, r, s);
    for (int i = 0; i < kFields; ++i) {  // the country opens where the report's group does: a part within it
        const std::uint64_t rl = r.lines[i + 1], fl = t.values[i].line;
        if (rl == fl) continue;
        Finding f = findingAt(K::kValueEarly, fl);
        f.field = i;
        if (fl < rl) {
            withRead(c, r, i, f);
            return f;
        }
        // The report reads line rl as this value; the file has it further on.
        if (i > 0 && t.values[i - 1].endLine >= rl) {
            f = findingAt(K::kValueOverLines, t.values[i - 1].line);
            f.field = i - 1;
            f.other = i;
            f.lines[0] = t.values[i - 1].endLine;
            name(c, f, 1, rl);
            return f;
        }
        for (int j = i + 1; j < kFields; ++j)
            if (t.values[j].line == rl) {
                f = findingAt(K::kValueOrder, rl);
                f.field = i;
                f.other = j;
                f.lines[0] = fl;
                f.read = readValue(r, i);
                return f;
            }
        const SeenLine* line = seen(c, rl);
        const bool endsMarkup = line != nullptr && !line->values && line->endsMarkupOf != 0 && line->endsMarkupOf < rl;
        f = findingAt(endsMarkup              ? K::kLineTooManyMarkupEnd
                      : holdValues(c, rl, rl) ? K::kLineTooManyValue
                                              : K::kLineTooMany,
                      rl);
        f.field = i;
        withRead(c, r, i, f);
        if (endsMarkup) f.lines[1] = line->endsMarkupOf;
        return f;
    }
    // The values' lines are the report's; the country differs all the same (a country that encloses its
    // values oddly).
    return valueSlip(r, s);
}

// Pairing.

void paired(Check& c, const SaidCountry& s) {
    c.previous = layoutOf(s.tags);
    dropFirst(c.read);
    dropFirst(c.said);
}

void matched(Check& c) {
    closeRun(c);
    const SaidCountry& s = nth(c.said, 0);
    warnOf(s.tags, s.judged, c.told, c.digits, {&c, keepFound});
    c.thousands += s.judged.thousands;
    c.area += s.judged.area;
    c.most = std::max(c.most, s.judged.thousands);
    paired(c, s);
}

void misread(Check& c) {
    const ReadCountry& r = nth(c.read, 0);
    const SaidCountry& s = nth(c.said, 0);
    const std::uint64_t last = std::max(lastLine(r), s.tags.endLine);
    Finding f = problem(c, s, &r);
    const std::int64_t offset = static_cast<std::int64_t>(r.lines[0]) - static_cast<std::int64_t>(s.tags.line);
    const bool aligned = std::equal(r.lines, r.lines + 4, layoutOf(s.tags).parts);
    if (f.kind != K::kCount || aligned) {
        closeRun(c);
        keep(c, f.kind != K::kCount ? std::move(f) : valueSlip(r, s));
    } else if (c.run.open && c.run.of == RunOf::kMisread && c.run.offset == offset && offset != 0) {
        inRun(c, RunOf::kMisread, offset, last, Finding());
    } else if (offset == 0) {
        closeRun(c);
        keep(c, structure(c, r, s));
    } else {
        inRun(c, RunOf::kMisread, offset, last, structure(c, r, s));
    }
    paired(c, s);
}

// A country the report reads that the file does not have.
void madeUp(Check& c) {
    const ReadCountry& r = nth(c.read, 0);
    Finding f = findingAt(K::kMadeUp, r.lines[0]);
    f.field = 0;
    f.read = kept(r.riik.nimi);
    f.lines[0] = lastLine(r);
    name(c, f, 1, r.lines[1]);
    const TagFile& file = c.tags.file;
    if (file.listEndLine != 0 && file.listEndLine <= lastLine(r) && c.reportEnd != file.listEndLine) {
        f.kind = K::kMadeUpListEnd;
        name(c, f, 2, file.listEndLine);
        f.fix = listEndTag(file);
    } else if (holdValues(c, r.lines[0], lastLine(r))) {
        f.kind = K::kMadeUpValues;
    }
    inRun(c, RunOf::kMadeUp, 0, lastLine(r), std::move(f));
    dropFirst(c.read);
}

// A country of the file that the report does not read.
void unread(Check& c) {
    const TagCountry& t = nth(c.said, 0).tags;
    Finding f = findingAt(K::kUnread, t.line);
    f.field = 0;
    f.said = kept(t.values[0].text);
    if (t.line == 1) {
        f.kind = seen(c, 1) != nullptr && seen(c, 1)->cr ? K::kUnreadLine1CR : K::kUnreadLine1;
    } else if (c.reportEnd != 0 && t.line >= c.reportEnd) {
        f.kind = c.reportEnd != c.tags.file.listEndLine ? K::kUnreadAfterSlash
                 : t.afterList                          ? K::kUnreadAfterList
                                                        : K::kUnreadAfterEnd;
        name(c, f, 0, c.reportEnd);
        f.fix = listEndTag(c.tags.file);
        // The country before ends where the report ends the list: lines too many after its values.
        const Layout& before = c.previous;
        const std::uint64_t values = std::max(before.parts[3], before.areaEnd);
        if (f.kind == K::kUnreadAfterSlash && before.parts[4] == c.reportEnd && before.parts[3] != 0 &&
            values < c.reportEnd) {
            if (before.areaEnd + 1 == c.reportEnd && before.areaEnd > before.parts[3]) {
                f.kind = K::kUnreadAfterAreaEnd;
                name(c, f, 1, before.areaEnd);
                f.lines[2] = before.parts[3];
            } else if (values + 1 < c.reportEnd && !holdValues(c, values + 1, c.reportEnd - 1)) {
                f.kind = K::kUnreadAfterLinesTooMany;
                name(c, f, 1, values + 1);
                f.lines[2] = c.reportEnd - 1;
                f.count = c.reportEnd - 1 - values;
            }
        }
    } else if (t.cut) {
        f.kind = K::kUnreadCut;
    }
    inRun(c, RunOf::kUnread, 0, t.endLine, std::move(f));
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
    SeenLine& line = current(c);
    if (line.length < kHeadBytes) {
        const std::size_t into = std::min(size, kHeadBytes - static_cast<std::size_t>(line.length));
        std::memcpy(line.head + line.length, text, into);
        if (c.lines == 0 && std::memchr(text, '\r', into) != nullptr) line.cr = true;  // told for line 1 only
    }
    line.length += size;
    if (c.file.kind == FileKind::kUndecided) {
        seeFilePiece(c.file, text, size);
        knowTheFile(c);
    } else if (c.tableRead) {
        readTable(c.table, text, size);
    }
    readTags(c.tags, text, size);
}

void lineRead(void* context, LineRole role) {
    Check& c = *static_cast<Check*>(context);
    if (c.result.stopped) return;
    SeenLine& line = current(c);
    const std::uint64_t n = ++c.lines;
    line.number = n;
    line.role = role;
    line.values = valueBeganOn(c.tags, n);
    line.endsMarkupOf = c.tags.scan.closedLine == n ? c.tags.scan.closedFrom : 0;
    endTagLine(c.tags);
    if (c.file.kind == FileKind::kUndecided) {
        seeFileLineEnd(c.file);
        knowTheFile(c);
    } else if (c.tableRead) {
        endTableLine(c.table);
    }
    const TagFile& file = c.tags.file;
    if (role == LineRole::kHeader && file.listLine == 1 && c.tags.scan.byteOrderMark)
        keep(c, findingAt(K::kByteOrderMark, 1));
    if (role == LineRole::kHeader && file.listLine == 1 && c.tags.scan.declarationLine == 1)
        keep(c, findingAt(K::kDeclaration, 1));
    switch (role) {
        case LineRole::kOpening: c.group[0] = n; break;
        case LineRole::kName: c.group[1] = n; break;
        case LineRole::kPopulation: c.group[2] = n; break;
        case LineRole::kArea: c.group[3] = n; break;
        case LineRole::kClosing:
            if (c.read.count != 0 && nth(c.read, c.read.count - 1).lines[3] + 1 == n)
                nth(c.read, c.read.count - 1).lines[4] = n;
            break;
        case LineRole::kEnd: c.reportEnd = n; break;
        default: break;
    }
    // Pairing waits for a country of either reading.
    if (c.changed) {
        c.changed = false;
        settle(c);
    }
    SeenLine& next = current(c);
    next.length = 0;
    next.cr = false;
}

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
    if (c.lines == 0) {
        keep(c, findingAt(K::kEmptyFile, 1));
    } else if (c.reportEnd == 0 && c.result.read && c.errorsFound == 0) {
        Finding f = findingAt(file.listEndLine != 0 ? K::kListEndNotEnd : K::kNoEndLine,
                              file.listEndLine != 0 ? file.listEndLine : c.lines);
        name(c, f, 0, f.line);
        f.other = static_cast<int>(roleOf(c, f.line));
        keep(c, std::move(f));
    }
    if (const UnitsLook look = unitsLook(c.thousands, c.area, c.most); look != UnitsLook::kPlausible) {
        Finding f = findingAt(look == UnitsLook::kTooMany ? K::kPeople : K::kFewPeople,
                              std::max<std::uint64_t>(c.lines, 1));  // known at the end
        f.meant = shown(c, static_cast<float>(c.thousands * 1000 / c.area));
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
    current(c).length = 0;
    LineWatch watch{&c, piece, lineRead, recordRead};
    watch.mostName = kKeptOfName;
    in.watch = &watch;
    float rahvas = 0;
    std::int64_t pind = 0;
    c.result.read = readCountries(in, rahvas, pind);
    in.watch = nullptr;
    if (c.result.stopped) return c.result;
    if (!whole) {
        // Where the start ends, the file goes on: nothing is concluded from that. What was found stands,
        // once what the file is, is known: a table's one error, the pointer to --fix and the rest.
        if (c.file.kind != FileKind::kUndecided) {
            closeRun(c);
            tellPointer(c);
            if (c.tableRead) tellTable(c);
            flush(c, kNoLine);
        }
        c.result.lost = c.held.lost;
        return c.result;
    }
    if (c.file.kind == FileKind::kUndecided) {
        seeFileEnd(c.file);
        knowTheFile(c);
    }
    finishTags(c.tags);
    pair(c, true);
    closeRun(c);
    atEnd(c);
    tellPointer(c);
    if (c.tableRead) tellTable(c);
    flush(c, kNoLine);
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
