// Writing what a country file says in the layout, country by country, or refusing it whole.
#include "fix.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "table.h"
#include "tags.h"

namespace {

constexpr std::size_t kFlushBytes = std::size_t{1} << 20;
constexpr std::size_t kMostDeferred = 64;  // numbers read two ways told at the end, of each mark

// What the input is, decided by its first lines that are not blank as firstLineSays has it, or when the
// file's first bytes are UTF-16 or UTF-32 a table (the table reading refuses those, saying so).
enum class Input { kUndecided, kTags, kTable };

struct Fix {
    const FixOptions* options = nullptr;
    ByteSink out;
    FindingSink found;
    LineInput* in = nullptr;
    Units units;
    Told told;
    FixResult result;
    std::string text;           // bytes not yet written
    std::uint64_t written = 0;  // countries written
    std::uint64_t skip = 0;     // countries the first reading wrote: the second writes the rest
    bool again = false;         // this is the second reading: only writing is left
    bool waiting = false;       // a number read two ways is waiting for the file to say which
    bool toldRounding[2] = {};
    std::uint64_t lastLine = 0;                                     // the last line of the last country
    double thousands = 0, area = 0, most = 0;                       // of the countries judged: the units' test
    double waitingThousands = 0, waitingArea = 0, waitingMost = 0;  // ... of those waiting, counted if settled
    // Numbers read two ways, told at the end if the file never says which (the first few of each mark),
    // with their marks, and whether one waited to be written for it.
    struct Deferred {
        Finding finding;
        char mark;
        bool waited;
    };
    std::vector<Deferred> deferred;
    std::string marks;        // the marks of all of them
    std::fpos_t start{};      // where the input started, to read it again from there
    bool startKnown = false;  // false: it cannot be read again (a pipe)
    Input input = Input::kUndecided;
    std::string undecided;           // the lines read before it is decided, each ended by '\n' but the last
    bool tableUnlessMarkup = false;  // the first line that is not blank says a table, unless markup follows
    TagReading tags;
    TableReading table;
};

void tell(Fix& f, const Finding& finding) {
    if (severityOf(finding.kind) == Severity::kError) f.result.refused = true;
    f.found.found(f.found.context, finding);
}

bool told(void* context, const Finding& finding) {
    Fix& f = *static_cast<Fix*>(context);
    if (!f.again) tell(f, finding);
    return true;
}

// Adds a line: its parts, then the line end.
void add(Fix& f, std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) f.text.append(part);
    f.text.append(f.options->lineEnd);
    if (f.text.size() >= kFlushBytes && !f.result.failed) {
        f.result.failed = !f.out.write(f.out.context, f.text.data(), f.text.size());
        f.text.clear();
    }
}

void write(Fix& f, const Written& j) {
    add(f, {"<riik>"});
    add(f, {"<nimi>", j.name, "</nimi>"});
    add(f, {"<rahvaarv>", j.population, "</rahvaarv>"});
    add(f, {"<pindala>", j.wholeArea, "</pindala>"});
    add(f, {"</riik>"});
    ++f.written;
}

// What is told once of the roundings asked for.
void tellRounding(Fix& f, const TagCountry& t, const Written& j) {
    for (int i = 0; i < 2; ++i) {
        if (!(i == 0 ? j.roundedPeople : j.roundedArea) || f.toldRounding[i]) continue;
        f.toldRounding[i] = true;
        Finding n =
            findingAt(i == 0 ? FindingKind::kFixRoundedPeople : FindingKind::kFixRoundedAreas, t.values[i + 1].line);
        n.said = t.values[i + 1].text;
        n.meant = j.wholeArea;
        tell(f, n);
    }
}

// Keeps a number read two ways, to be told at the end if the file never says which.
void defer(Fix& f, const TagCountry& t, const Judgement& j) {
    for (int i = 0; i < 2; ++i) {
        const char mark = j.twoWays[i];
        if (mark == 0) continue;
        if (f.marks.find(mark) == std::string::npos) f.marks += mark;
        const auto same = [mark](const Fix::Deferred& d) { return d.mark == mark; };
        if (std::count_if(f.deferred.begin(), f.deferred.end(), same) == kMostDeferred) continue;
        const TagNumber n = readTagNumber(t.values[i + 1].text);
        Finding d = findingAt(FindingKind::kFixAmbiguous, t.values[i + 1].line);
        d.field = i + 1;
        d.said = t.values[i + 1].text;
        d.fix = i == 0 ? populationLine(asGrouped(n)) : areaLine(asGrouped(n));
        d.otherFix = i == 0 ? populationLine(n) : areaLine(n);
        f.deferred.push_back({std::move(d), mark, j.problem == FindingKind::kAmbiguous});
    }
}

// A country's warnings in line order, but those of tags and references, which the layout written leaves
// behind.
void warn(Fix& f, const TagCountry& t, const Judgement& j) {
    std::vector<Finding> warnings;
    warnOf(t, j, f.told, 3, {&warnings, [](void* list, const Finding& w) {
                                 if (w.kind != FindingKind::kOtherTag && w.kind != FindingKind::kCountryTag &&
                                     w.kind != FindingKind::kReference && w.kind != FindingKind::kReferenceRefused)
                                     static_cast<std::vector<Finding>*>(list)->push_back(w);
                                 return true;
                             }});
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    for (const Finding& w : warnings) told(&f, w);
}

void country(void* context, TagCountry&& t) {
    Fix& f = *static_cast<Fix*>(context);
    ++f.result.countries;
    if (f.in->watch != nullptr) ++f.in->watch->records;  // for a progress line
    f.lastLine = t.endLine;
    Judgement j = judge(t, f.units);
    if (f.again) {  // every country was judged whole by the first reading: those left are written
        if (f.result.countries <= f.skip || f.result.refused) return;
        const Written w = writingOf(t, j, f.units);
        if (w.refusal.kind != FindingKind::kCount) return tell(f, w.refusal);
        return write(f, w);
    }
    // A number read two ways is settled by the file as a whole: told at the end if it is not, though
    // settled by the numbers before it (a later one may say otherwise).
    defer(f, t, j);
    const bool waits = j.problem == FindingKind::kAmbiguous;
    if (waits) {  // judged as a later number would settle it; written, if so, by a second reading
        f.waiting = true;
        Units settled = f.units;
        settled.decimal = j.twoWays[0] != 0 ? j.twoWays[0] : j.twoWays[1];
        settled.decimal = settled.decimal == ',' ? '.' : ',';
        settled.both = false;
        j = judge(t, settled);
        if (j.problem == FindingKind::kAmbiguous) return;  // the file's marks disagree: told at the end
    }
    const Written w = writingOf(t, j, f.units);
    if (w.refusal.kind != FindingKind::kCount) return tell(f, w.refusal);
    warn(f, t, j);
    tellRounding(f, t, w);
    (waits ? f.waitingThousands : f.thousands) += j.thousands;
    (waits ? f.waitingArea : f.area) += j.area;
    double& most = waits ? f.waitingMost : f.most;
    most = std::max(most, j.thousands);
    if (!f.result.refused && !f.waiting) write(f, w);
}

// A table's row, as a country the tags could say.
void row(void* context, const TableRow& r) {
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
    country(context, std::move(t));
}

void note(void* context, const TableNote& n) {
    Finding f = findingAt(n.refuses ? FindingKind::kTableError : FindingKind::kTableWarning,
                          std::max<std::uint64_t>(n.line, 1));
    f.said = describe(n);
    told(context, f);
}

void feed(Fix& f, const char* text, std::size_t size) {
    if (f.input == Input::kTable)
        readTable(f.table, text, size);
    else
        readTags(f.tags, text, size);
}

void endLine(Fix& f) {
    if (f.input == Input::kTable)
        endTableLine(f.table);
    else
        endTagLine(f.tags);
}

// The lines read so far go to the reading decided on.
void decide(Fix& f, Input input) {
    f.input = input;
    std::string_view rest = f.undecided;
    for (std::size_t lf; (lf = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(lf + 1)) {
        feed(f, rest.data(), lf);
        endLine(f);
    }
    feed(f, rest.data(), rest.size());
    f.undecided = std::string();
}

void piece(void* context, const char* text, std::size_t size) {
    Fix& f = *static_cast<Fix*>(context);
    if (f.input != Input::kUndecided) return feed(f, text, size);
    f.undecided.append(text, size);
    const std::size_t line = f.undecided.rfind('\n') + 1;  // npos + 1: 0
    if (nonUtf8Look(std::string_view(f.undecided).substr(0, kTableHead)).rfind("UTF-", 0) == 0)
        return decide(f, Input::kTable);
    if (f.undecided.find('<', line) != std::string::npos || f.undecided.size() > kMostTableHeader)
        decide(f, Input::kTags);
}

void lineEnded(Fix& f) {
    if (f.input != Input::kUndecided) return endLine(f);
    const std::string_view line = std::string_view(f.undecided).substr(f.undecided.rfind('\n') + 1);
    if (!isBlankLine(line)) {
        // After a line that says a table unless markup follows, a line without '<' (one would have decided).
        const FirstLine says = f.tableUnlessMarkup ? FirstLine::kTable : firstLineSays(line);
        if (says != FirstLine::kTableUnlessMarkupFollows) {
            decide(f, says == FirstLine::kTable ? Input::kTable : Input::kTags);
            return endLine(f);
        }
        f.tableUnlessMarkup = true;  // the next line that is not blank says
    }
    f.undecided += '\n';
}

// Whether every number read two ways groups its thousands: the file's decimal mark is known to be the
// other.
bool settled(const Fix& f, char mark) { return f.units.decimal != 0 && !f.units.both && f.units.decimal != mark; }

bool allSettled(const Fix& f) {
    return std::all_of(f.marks.begin(), f.marks.end(), [&](char mark) { return settled(f, mark); });
}

// The encoding an XML declaration names ("ISO-8859-1"), or empty.
std::string declaredEncoding(std::string_view declared) {
    const std::size_t at = declared.find("encoding");
    if (at == std::string_view::npos) return {};
    const std::size_t quote = declared.find_first_of("\"'", at);
    const std::size_t end = quote == std::string_view::npos ? quote : declared.find(declared[quote], quote + 1);
    if (end == std::string_view::npos) return {};
    return std::string(declared.substr(quote + 1, end - quote - 1));
}

// Whether names written as a file in that encoding holds them are UTF-8, as the layout's are.
bool readAsUtf8(std::string_view encoding) {
    std::string lower;
    for (const char c : encoding) lower += lowerAscii(c);
    return lower.empty() || lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii";
}

// Reads the input once, by its tags or as a table.
void readOnce(Fix& f) {
    f.input = Input::kUndecided;
    f.tableUnlessMarkup = false;
    f.tags = tagReading(TagSink{&f, country, told});
    f.table = tableReading(TableSink{&f, row, note});
    LineWatch watch{&f, piece};
    f.in->watch = &watch;
    while (skipLine(*f.in)) lineEnded(f);
    f.in->watch = nullptr;
    f.result.read = !f.in->failed;
    if (f.input == Input::kUndecided) decide(f, f.tableUnlessMarkup ? Input::kTable : Input::kTags);
    const TagFile file = f.input == Input::kTags ? finishTags(f.tags) : TagFile();
    const TableFile table = f.input == Input::kTable ? finishTable(f.table) : TableFile();
    if (f.again || !f.result.read) return;
    const std::uint64_t last =
        file.listEndLine != 0 ? file.listEndLine : std::max<std::uint64_t>({file.lines, table.lines, 1});
    if (f.result.countries == 0 && (f.input == Input::kTags || !f.result.refused))
        tell(f, findingAt(FindingKind::kNoCountry, 1));
    if (const std::string encoding = declaredEncoding(f.tags.scan.declared); !readAsUtf8(encoding)) {
        Finding n = findingAt(FindingKind::kFixEncoding, f.tags.scan.declarationLine);
        n.said = encoding;
        tell(f, n);
    }
    const bool all = allSettled(f);
    const double thousands = f.thousands + (all ? f.waitingThousands : 0), area = f.area + (all ? f.waitingArea : 0);
    if (!f.units.people && !f.units.thousands &&
        likelyPeople(thousands, area, std::max(f.most, all ? f.waitingMost : 0))) {
        Finding n = findingAt(FindingKind::kFixPeople, last);
        char density[32];
        std::snprintf(density, sizeof density, "%.0f", area > 0 ? thousands * 1000 / area : 0.0);
        n.meant = density;
        tell(f, n);
    }
}

// Back to where the input started, for a second reading; false where it cannot be read again.
bool rewound(Fix& f) {
    LineInput& in = *f.in;
    if (!f.startKnown || std::fsetpos(in.file, &f.start) != 0) return false;
    in.begin = in.end = 0;
    in.failed = false;
    return true;
}

}  // namespace

FixResult fixCountries(LineInput& in, const FixOptions& options, const ByteSink& out, const FindingSink& found) {
    Fix f;
    f.options = &options;
    f.out = out;
    f.found = found;
    f.in = &in;
    f.units = options.units;
    f.startKnown = in.file != nullptr && in.begin == in.end && std::fgetpos(in.file, &f.start) == 0;
    add(f, {"<riigid>"});
    readOnce(f);
    if (!f.result.read) return f.result;
    const bool all = allSettled(f);
    for (const auto& d : f.deferred)
        if (!settled(f, d.mark)) tell(f, d.finding);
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
        f.units.decimal = decimal;
        readOnce(f);
        f.result.countries = countries;
    }
    if (f.result.refused || f.result.failed) return f.result;
    add(f, {"</riigid>"});
    if (!f.text.empty()) f.result.failed = !f.out.write(f.out.context, f.text.data(), f.text.size());
    return f.result;
}
