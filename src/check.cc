// Comparing the report's reading of a country file with what its tags say:
// the two readings, paired country by country, and the findings.
#include "check.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "format.h"
#include "quote.h"
#include "quotient.h"
#include "riik.h"
#include "tags.h"

namespace {

constexpr std::size_t kHeadBytes = 64;    // what is kept of a line, to quote it (60 bytes are shown)
constexpr std::size_t kRecentLines = 64;  // how many of the last lines can be quoted
constexpr std::size_t kMostWaiting = 8;   // countries of one reading waiting for the other's
constexpr std::uint64_t kNoLine = std::numeric_limits<std::uint64_t>::max();

// The start of a line as it was read, to quote it.
struct SeenLine {
    std::uint64_t number = 0;
    std::uint64_t length = 0;
    bool cr = false;  // a CR in its head: a line end the report does not take for one
    LineRole role = LineRole::kHeader;
    char head[kHeadBytes];
};

// A country as the report reads it, and the lines it reads it from.
struct ReadCountry {
    Riik riik;
    std::uint64_t opening = 0, name = 0, population = 0, area = 0, closing = 0;
    bool first = false;  // the report's first country
};

// A country as the file says it, with its numbers as the report would hold them.
struct SaidCountry {
    TagCountry tags;
    bool clear = false;  // it says one name, one population and one area, whole
    float people = 0;    // rahvaarv in people, rounded once
    std::int32_t area = 0;
    bool unit[2] = {};  // the population, the area written with a unit word
};

// Where a country's parts stand in the file: the lines of <riik>, its three
// values and </riik>.
struct Layout {
    std::uint64_t line = 0, nimi = 0, rahvaarv = 0, pindala = 0, pindalaEnd = 0, end = 0;
};

// A run of countries misread by one cause: one error, where it starts.
struct Run {
    enum Kind { kNone, kShift, kMadeUp, kUnread } kind = kNone;
    std::int64_t offset = 0;  // a shift: the report's lines less the file's
    std::uint64_t line = 0;
    std::string message;
    std::uint64_t countries = 0;
    std::uint64_t last = 0;  // the last line of its last country
};

struct Held {
    std::uint64_t line;
    Severity severity;
    std::string message;
};

struct Check {
    const FindingSink* sink = nullptr;
    const SaidSink* saidSink = nullptr;
    LineInput* in = nullptr;
    int digits = 3;
    CheckResult result;
    std::vector<SeenLine> recent = std::vector<SeenLine>(kRecentLines);
    std::uint64_t lines = 0;  // lines ended so far; the one being read is lines + 1
    TagReading tags;
    std::uint64_t groupOpening = 0;  // the report's group being read, before its record
    std::uint64_t groupName = 0, groupPopulation = 0, groupArea = 0;
    std::uint64_t reportEnd = 0;  // the end line the report ended the list at
    // The countries of each reading not yet paired: a few at the most, so
    // vectors, whose room is kept from one country to the next.
    std::vector<ReadCountry> read;
    std::vector<SaidCountry> said;
    Layout previous;  // the file's country paired last
    Run run;
    std::vector<Held> held;  // findings not yet told, in line order
    std::uint64_t errorsFound = 0;
    bool changed = false;     // a country came since the last pairing
    bool toldTag[3][3] = {};  // a value's tag of another name, told once each
};

SeenLine& current(Check& c) { return c.recent[(c.lines + 1) % kRecentLines]; }

// Line n as a message quotes it, when it is one of the last lines read.
std::string text(const Check& c, std::uint64_t n) {
    const SeenLine& line = c.recent[n % kRecentLines];
    if (n == 0 || line.number != n) return "";
    if (line.length == 0) return "(an empty line)";
    const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(line.length, kHeadBytes));
    return quoteText(std::string_view(line.head, kept), 60, line.length > kHeadBytes);
}

// "line 7, "<riik>"," or "line 7".
std::string lineCalled(const Check& c, std::uint64_t n) {
    const std::string shown = text(c, n);
    return "line " + std::to_string(n) + (shown.empty() ? "" : " " + shown);
}

std::string shown(const Check& c, float value) {
    char out[kNumberTextSize];
    return std::string(out, formatNumber(value, c.digits, out));
}

std::string plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Tells the held findings that no later finding can come before.
void flush(Check& c, std::uint64_t floor) {
    std::size_t told = 0;
    for (; told < c.held.size() && c.held[told].line <= floor; ++told) {
        const Held& h = c.held[told];
        ++(h.severity == Severity::kError ? c.result.errors : c.result.warnings);
        if (!c.result.stopped && !(*c.sink)(h.line, h.severity, h.message)) {
            c.result.stopped = true;
            endInput(*c.in);
        }
    }
    c.held.erase(c.held.begin(), c.held.begin() + static_cast<std::ptrdiff_t>(told));
}

void hold(Check& c, std::uint64_t line, Severity severity, std::string message) {
    if (c.result.stopped) return;
    auto at = c.held.end();
    while (at != c.held.begin() && (at - 1)->line > line) --at;
    c.held.insert(at, {line, severity, std::move(message)});
}

void error(Check& c, std::uint64_t line, std::string message) {
    ++c.errorsFound;
    hold(c, line, Severity::kError, std::move(message));
}
void warning(Check& c, std::uint64_t line, std::string message) {
    hold(c, line, Severity::kWarning, std::move(message));
}

// The least line any finding still to come can have.
std::uint64_t floorLine(const Check& c) {
    std::uint64_t floor = c.groupOpening != 0 ? c.groupOpening : c.lines + 1;
    if (!c.read.empty()) floor = std::min(floor, c.read.front().opening);
    if (!c.said.empty()) floor = std::min(floor, c.said.front().tags.line);
    if (c.previous.line != 0) floor = std::min(floor, c.previous.line);
    if (c.run.kind != Run::kNone) floor = std::min(floor, c.run.line);
    return floor;
}

// Numbers as the file says them.

bool isBlankByte(char b) { return b == ' ' || b == '\t' || b == '\r' || b == '\n'; }

// The population a number says in thousands, in people, rounded once.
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
    std::string text = n.digits.empty() ? std::string("0") : n.digits;
    text += 'e';
    text += std::to_string(3 - n.decimals);
    float value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem == std::errc::result_out_of_range) {
        const auto magnitude = static_cast<long long>(n.digits.size()) - n.decimals + 3;
        value = magnitude > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    } else if (problem != std::errc()) {
        return false;
    }
    people = n.negative ? -value : value;
    return true;
}

// Digits as a whole part and a fraction of `decimals` digits, rounded half
// up to `keep` fraction digits: ("1365", "9") for 13659 with 1 decimal.
std::pair<std::string, std::string> rounded(const TagNumber& n, int decimals, int keep) {
    std::string digits = n.digits;
    if (static_cast<int>(digits.size()) <= decimals)
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    std::string fraction = digits.substr(whole.size());
    if (static_cast<int>(fraction.size()) > keep) {
        const bool up = fraction[static_cast<std::size_t>(keep)] >= '5';
        fraction.resize(static_cast<std::size_t>(keep));
        std::string all = whole + fraction;
        for (std::size_t i = all.size(); up && i-- > 0;) {
            if (all[i] == '9') {
                all[i] = '0';
                if (i == 0) all.insert(0, "1");
            } else {
                ++all[i];
                break;
            }
        }
        if (up && all.size() > whole.size() + fraction.size()) whole.insert(0, "0");  // room for the carry
        whole = all.substr(0, all.size() - fraction.size());
        fraction = all.substr(whole.size());
    }
    while (fraction.size() < static_cast<std::size_t>(keep)) fraction += '0';
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    return {whole, fraction};
}

// How to write a population so that the report reads it: "1365,9", or why
// it cannot.
std::string populationFix(const TagNumber& n) {
    if (n.negative) return "the report adds the hundreds after the comma to the thousands, also below 0";
    const auto [whole, fraction] = rounded(n, n.decimals, 1);
    if (!fits32Bits(whole, false)) return "the report reads at most 2147483647 thousand";
    const std::string tk = "<rahvaarv>" + whole + "," + fraction + "</rahvaarv>";
    const auto exact = rounded(n, n.decimals, std::max(n.decimals, 1));
    const bool roundedOff = exact.second.substr(1).find_first_not_of('0') != std::string::npos;
    return roundedOff ? "the report reads one digit of hundreds after the comma: round it to " + tk
                      : "write it as " + tk;
}

std::string areaFix(const TagNumber& n) {
    const auto [whole, fraction] = rounded(n, n.decimals, 0);
    (void)fraction;
    if (!fits32Bits(whole, false)) return "the report reads no area beyond 2147483647";
    const std::string line = "<pindala>" + std::string(n.negative ? "-" : "") + whole + "</pindala>";
    return n.decimals > 0 ? "the report reads whole numbers only: write it as " + line : "write it as " + line;
}

// A country as the file says it, its numbers read; shown to `sink` first,
// when there is one.
void readSaid(SaidCountry& s, TagCountry&& country, const SaidSink* sink) {
    const TagNumber rahvaarv = readTagNumber(country.rahvaarv.text), pindala = readTagNumber(country.pindala.text);
    if (sink != nullptr) (*sink)(country, rahvaarv, pindala);
    s.tags = std::move(country);
    const TagCountry& t = s.tags;
    const auto clear = [](const TagText& v) { return v.present && !v.unclear && !v.cut; };
    if (t.cut || !clear(t.nimi) || !clear(t.rahvaarv) || !clear(t.pindala)) return;
    s.clear = peopleOf(rahvaarv, s.people) && wholeOf(pindala, s.area);
    s.unit[0] = !rahvaarv.unit.empty();
    s.unit[1] = !pindala.unit.empty();
}

bool same(const ReadCountry& r, const SaidCountry& s) {
    return s.clear && r.riik.nimi == s.tags.nimi.text && r.riik.rahvaarv == s.people && r.riik.pindala == s.area;
}

// The same country, and read from where the file says it: a country made up
// or left out is only taken for one when the next is the same in both
// senses, not the same values found elsewhere.
bool sameHere(const ReadCountry& r, const SaidCountry& s) {
    return same(r, s) && r.name >= s.tags.line && r.name <= s.tags.endLine;
}

Layout layoutOf(const TagCountry& t) {
    return {t.line, t.nimi.line, t.rahvaarv.line, t.pindala.line, t.pindala.endLine, t.endLine};
}

std::uint64_t lastLine(const ReadCountry& r) { return std::max({r.opening, r.name, r.population, r.area, r.closing}); }

const char* const kTags[] = {"<nimi>", "<rahvaarv>", "<pindala>"};
const char* const kValues[] = {"the name", "the population", "the area"};

const TagText& value(const TagCountry& t, int i) { return i == 0 ? t.nimi : i == 1 ? t.rahvaarv : t.pindala; }
std::uint64_t readLine(const ReadCountry& r, int i) { return i == 0 ? r.name : i == 1 ? r.population : r.area; }

std::string readValue(const Check& c, const ReadCountry& r, int i) {
    if (i == 0) return quoteText(r.riik.nimi);
    if (i == 1) return shown(c, r.riik.rahvaarv);
    return std::to_string(r.riik.pindala);
}

// Runs.

void closeRun(Check& c) {
    if (c.run.kind == Run::kNone) return;
    std::string message = std::move(c.run.message);
    if (c.run.countries > 1) {
        const char* what = c.run.kind == Run::kMadeUp   ? " made up"
                           : c.run.kind == Run::kUnread ? " not read"
                                                        : " misread";
        message += " (" + plural(c.run.countries, "country", "countries") + what + ", up to line " +
                   std::to_string(c.run.last) + ")";
    }
    c.run.kind = Run::kNone;
    error(c, c.run.line, std::move(message));
}

// Continues the run of this kind, or starts one with this error.
void inRun(Check& c, Run::Kind kind, std::int64_t offset, std::uint64_t line, std::uint64_t last, std::string message) {
    if (c.run.kind == kind && c.run.offset == offset) {
        ++c.run.countries;
        c.run.last = std::max(c.run.last, last);
        return;
    }
    closeRun(c);
    c.run = {kind, offset, line, std::move(message), 1, last};
}

// What the file says wrongly by itself: a value that is not there, not a
// number, said twice, or a country cut off. Empty when there is none.
std::pair<std::uint64_t, std::string> problem(const Check& c, const SaidCountry& s, const ReadCountry* r) {
    const TagCountry& t = s.tags;
    if (t.cut) {
        std::string message = "the file ends inside this country, before its </riik>";
        if (r == nullptr) message += ": the report does not read it";
        return {t.line, message};
    }
    // A value not ended on its line holds the lines after it, and with them
    // the values that should follow.
    for (int i = 0; i < 2; ++i) {
        const TagText& v = value(t, i);
        if (v.present && v.markup && v.endLine > v.line && (!value(t, i + 1).present || !value(t, 2).present))
            return {v.line, std::string(kTags[i]) + " is not ended on its line: the file's " + kTags[i] +
                                " runs on to line " + std::to_string(v.endLine) +
                                " and holds the values after it; end it on its line with </" +
                                std::string(kTags[i]).substr(1)};
    }
    for (int i = 0; i < 3; ++i) {
        const TagText& v = value(t, i);
        const std::string tag = kTags[i];
        if (!v.present) {
            std::string message = "this country has no " + tag;
            if (r != nullptr && readLine(*r, i) != 0)
                message += ": the report reads " + std::string(kValues[i]) + " from " + lineCalled(c, readLine(*r, i)) +
                           ", as " + readValue(c, *r, i);
            const char* const after[] = {"<riik>", "<nimi>", "<rahvaarv>"};
            return {t.line, message + "; add it on a line of its own after " + after[i]};
        }
        if (v.unclear)
            return {v.unclearLine, "a second " + tag + " in this country says another " +
                                       (i == 0 ? std::string("name") : std::string("number")) + " than the first, " +
                                       quoteText(v.text) + " on line " + std::to_string(v.line) + ": keep one of them"};
        if (i == 0) continue;
        const TagNumber n = readTagNumber(v.text);
        if (v.cut || !n.number) {
            std::string message = std::string(kValues[i]) + " " + quoteText(v.text, 60, v.cut) + " is not a number";
            if (r != nullptr && readLine(*r, i) == v.line) message += ": the report reads it as " + readValue(c, *r, i);
            return {v.line, message + (i == 1 ? "; write it in thousands, as <rahvaarv>1365,9</rahvaarv>"
                                              : "; write it as a whole number, as <pindala>45227</pindala>")};
        }
        std::int32_t area = 0;
        if (i == 2 && !wholeOf(n, area)) {
            std::string message = "the area " + quoteText(v.text) + " is not a whole number of 32 bits";
            if (r != nullptr && readLine(*r, i) == v.line) message += ": the report reads it as " + readValue(c, *r, i);
            return {v.line, message + "; " + areaFix(n)};
        }
    }
    return {0, ""};
}

// A value the report reads from the line the file writes it on, but other
// than the file says.
std::pair<std::uint64_t, std::string> valueSlip(const Check& c, const ReadCountry& r, const SaidCountry& s) {
    const TagCountry& t = s.tags;
    if (r.riik.nimi != t.nimi.text) {
        std::string why;
        const std::string& nimi = t.nimi.text;
        const std::string line = quoteText("<nimi>" + nimi + "</nimi>", 200);
        if (nimi.find_first_of("<\n") != std::string::npos)
            why = "the report cannot read a name that holds '<' or a line end";
        else if (t.nimi.endLine != t.nimi.line)
            why = "the name runs on to line " + std::to_string(t.nimi.endLine) + ": write it on one line, " + line;
        else if (t.nimi.markup)
            why =
                "the report takes the text between the line's first '>' and the next '<' as it stands: write the "
                "name as plain text, " +
                line;
        else
            why = "the report takes the text between the line's first '>' and the next '<': write the line as " + line;
        return {r.name, "the name " + quoteText(nimi) + " is read as " + quoteText(r.riik.nimi) + ": " + why};
    }
    if (r.riik.rahvaarv != s.people) {
        const TagNumber n = readTagNumber(t.rahvaarv.text);
        return {r.population, "the population " + quoteText(t.rahvaarv.text) + " (" + shown(c, s.people) +
                                  " people) is read as " + shown(c, r.riik.rahvaarv) + ": " + populationFix(n)};
    }
    const TagNumber n = readTagNumber(t.pindala.text);
    return {r.area, "the area " + quoteText(t.pindala.text) + " (" + std::to_string(s.area) + ") is read as " +
                        std::to_string(r.riik.pindala) + ": " + areaFix(n)};
}

const char* roleName(LineRole role) {
    switch (role) {
        case LineRole::kHeader: return "the list's opening line, which it skips";
        case LineRole::kOpening: return "a country's opening line";
        case LineRole::kName: return "a name";
        case LineRole::kPopulation: return "a population";
        case LineRole::kArea: return "an area";
        case LineRole::kClosing: return "a country's closing line";
        case LineRole::kEnd: return "the end of the list";
        case LineRole::kAfterEnd: break;
    }
    return "nothing: it is after the end of the list";
}

LineRole roleOf(const Check& c, std::uint64_t n) {
    const SeenLine& line = c.recent[n % kRecentLines];
    return line.number == n ? line.role : LineRole::kAfterEnd;
}

std::string places(std::int64_t count) { return count == 1 ? "one place" : std::to_string(count) + " places"; }

// Why the report's lines and the file's part: the first line where they do,
// and what to change there.
std::pair<std::uint64_t, std::string> structure(const Check& c, const ReadCountry& r, const SaidCountry& s) {
    const TagCountry& t = s.tags;
    const TagFile& file = c.tags.file;
    if (r.opening < t.line) {
        const std::int64_t extra = static_cast<std::int64_t>(t.line - r.opening);
        if (r.first && file.listLine > 1 && file.listLine >= r.opening && file.listLine < t.line) {
            const std::uint64_t before = file.listLine - 1;
            return {1, "the report skips only line 1 as the list's opening line, but the list opens on line " +
                           std::to_string(file.listLine) + " " + text(c, file.listLine) +
                           ": every line after it is read " + places(static_cast<std::int64_t>(before)) +
                           " early; delete " +
                           (before == 1 ? "line 1 " + text(c, 1) : "lines 1 to " + std::to_string(before))};
        }
        if (file.listEndLine != 0 && file.listEndLine >= r.opening && file.listEndLine < t.line)
            return {file.listEndLine, "the list's end on " + lineCalled(c, file.listEndLine) +
                                          " is no end line for the report, which ends the list only at a line whose "
                                          "second character is '/' where a country would open, so it reads on; "
                                          "write </riigid> at the start of its line"};
        const std::string lines = extra == 1
                                      ? lineCalled(c, r.opening) + " is one line too many"
                                      : "lines " + std::to_string(r.opening) + " to " + std::to_string(t.line - 1) +
                                            " are " + std::to_string(extra) + " lines too many";
        return {r.opening, lines + " before the country that opens on line " + std::to_string(t.line) +
                               ": the report reads that country from line " + std::to_string(r.opening) + " on, " +
                               places(extra) + " early (its name from " + lineCalled(c, r.name) + "); delete " +
                               (extra == 1 ? "line " + std::to_string(r.opening) : std::string("them"))};
    }
    if (r.opening > t.line) {
        const std::int64_t late = static_cast<std::int64_t>(r.opening - t.line);
        std::string message = "the report reads " + lineCalled(c, t.line) + ", where this country opens, as " +
                              roleName(roleOf(c, t.line));
        if (t.line == 1) {
            return {1,
                    "this country opens on line 1, which the report skips whatever it holds: put <riigid> on a line "
                    "of its own before it"};
        }
        const Layout& p = c.previous;
        const std::uint64_t parts[] = {p.line, p.nimi, p.rahvaarv, p.pindala, p.end};
        const char* const tags[] = {"<riik>", "<nimi>", "<rahvaarv>", "<pindala>", "</riik>"};
        if (p.line != 0 && p.end < t.line) {
            for (int i = 0; i + 1 < 5; ++i) {
                const std::uint64_t a = i == 3 ? p.pindalaEnd : parts[i];
                if (a != 0 && a == parts[i + 1])
                    return {a, std::string("line ") + std::to_string(a) + " holds " + tags[i] + " and " + tags[i + 1] +
                                   ": the report reads every line after it " + places(late) +
                                   " late, so this country's lines from line " + std::to_string(t.line) +
                                   " are read as the wrong parts; put " + tags[i + 1] + " on a line of its own after " +
                                   tags[i]};
            }
        }
        return {t.line, message + ": " + (late == 1 ? "a line is" : std::to_string(late) + " lines are") +
                            " missing before it, so every line from here is read " + places(late) +
                            " late; give each of the country before it <riik>, <nimi>, <rahvaarv>, <pindala> and "
                            "</riik> a line of its own"};
    }
    // The country opens where the report's group does: a part within it.
    const std::uint64_t fileLines[] = {t.nimi.line, t.rahvaarv.line, t.pindala.line};
    const std::uint64_t fileEnds[] = {t.nimi.endLine, t.rahvaarv.endLine, t.pindala.endLine};
    const char* const before[] = {"<riik>", "<nimi>", "<rahvaarv>"};
    for (int i = 0; i < 3; ++i) {
        const std::uint64_t rl = readLine(r, i), fl = fileLines[i];
        if (rl == fl) continue;
        const std::string tag = kTags[i];
        if (fl < rl) {
            return {fl, "line " + std::to_string(fl) + " holds " + tag + " after " + before[i] + ": the report reads " +
                            kValues[i] + " from the next line, " + lineCalled(c, rl) + ", as " + readValue(c, r, i) +
                            "; put " + tag + " on a line of its own after " + before[i]};
        }
        // The report reads line rl as this value; the file has it further on.
        if (i > 0 && fileEnds[i - 1] >= rl)
            return {fileLines[i - 1], std::string(kTags[i - 1]) + " runs over lines " +
                                          std::to_string(fileLines[i - 1]) + " to " + std::to_string(fileEnds[i - 1]) +
                                          ": the report reads " + kValues[i] + " from " + lineCalled(c, rl) +
                                          "; write it on one line"};
        for (int j = i + 1; j < 3; ++j)
            if (fileLines[j] == rl)
                return {rl, "this country's " + std::string(kTags[j]) + " on line " + std::to_string(rl) +
                                " comes before its " + tag + " on line " + std::to_string(fl) + ": the report reads " +
                                kValues[i] + " from line " + std::to_string(rl) + ", as " + readValue(c, r, i) +
                                "; put " + tag + " on the line after " + before[i]};
        return {rl, lineCalled(c, rl) + " is one line too many in this country: the report reads it as " + kValues[i] +
                        ", " + readValue(c, r, i) + ", and the country's lines after it one place early; delete it"};
    }
    // The values' lines are the report's; the country differs all the same (a
    // country that encloses its values oddly).
    return valueSlip(c, r, s);
}

// Warnings for a country whose values the report reads as the file says
// them (said is told each, with its line): what it likely does not mean.
// toldTag: the tags of other names told already, each told once.
void warnings(const SaidCountry& s, int digits, bool (&toldTag)[3][3],
              const std::function<void(std::uint64_t, std::string)>& said) {
    const TagCountry& t = s.tags;
    const auto number = [&](float value) {
        char out[kNumberTextSize];
        return std::string(out, formatNumber(value, digits, out));
    };
    for (int i = 0; i < 3; ++i) {
        const TagText& v = value(t, i);
        const int kind = static_cast<int>(v.tag);
        if (v.tag != TagName::kOwn && !toldTag[i][kind]) {
            toldTag[i][kind] = true;
            said(v.line, std::string(kValues[i]) + " is read here under another tag than " + kTags[i] +
                             ": the report reads the line by its place, not its tag, so it reads it the "
                             "same; the sample writes " +
                             kTags[i] + " (told once)");
        }
    }
    const std::string& nimi = t.nimi.text;
    if (nimi.empty()) {
        said(t.nimi.line, "the name is empty");
    } else {
        if (isBlankByte(nimi.front()) || isBlankByte(nimi.back()))
            said(t.nimi.line, "the name " + quoteText(nimi) + " has blanks around it: the report prints them");
        if (t.nimi.reference)
            said(t.nimi.line, "the name " + quoteText(nimi) +
                                  " holds an entity or character reference: the report prints it as written");
    }
    for (int i = 1; i < 3; ++i) {
        const TagText& v = value(t, i);
        if (s.unit[i - 1])
            said(v.line, std::string(kValues[i]) + " " + quoteText(v.text) +
                             " has a unit word, which the report reads past: " +
                             (i == 1 ? number(s.people) + " people" : std::to_string(s.area)));
    }
    if (s.area > 0) return;
    const float tihedus = exactQuotient(s.people, s.area);
    if (s.area == 0)
        said(t.pindala.line, "the area is 0: the density is " + number(tihedus) +
                                 ", and the country comes last in the report, or keeps its place if nan");
    else
        said(t.pindala.line,
             "the area " + std::to_string(s.area) + " is below 0: so is the density, " + number(tihedus));
}

void keepLayout(Check& c, const SaidCountry& s) { c.previous = layoutOf(s.tags); }

void matched(Check& c) {
    closeRun(c);
    warnings(c.said.front(), c.digits, c.toldTag,
             [&](std::uint64_t line, std::string message) { warning(c, line, std::move(message)); });
    keepLayout(c, c.said.front());
    c.read.erase(c.read.begin());
    c.said.erase(c.said.begin());
}

void misread(Check& c) {
    const ReadCountry& r = c.read.front();
    const SaidCountry& s = c.said.front();
    const std::uint64_t last = std::max(lastLine(r), s.tags.endLine);
    if (const auto [line, message] = problem(c, s, &r); line != 0) {
        closeRun(c);
        error(c, line, message);
    } else if (r.opening == s.tags.line && r.name == s.tags.nimi.line && r.population == s.tags.rahvaarv.line &&
               r.area == s.tags.pindala.line) {
        closeRun(c);
        const auto [slipLine, slip] = valueSlip(c, r, s);
        error(c, slipLine, slip);
    } else {
        const std::int64_t offset = static_cast<std::int64_t>(r.opening) - static_cast<std::int64_t>(s.tags.line);
        if (c.run.kind == Run::kShift && c.run.offset == offset && offset != 0) {
            inRun(c, Run::kShift, offset, 0, last, "");
        } else {
            auto [line, message] = structure(c, r, s);
            if (offset == 0) {
                closeRun(c);
                error(c, line, message);
            } else {
                inRun(c, Run::kShift, offset, line, last, message);
            }
        }
    }
    keepLayout(c, s);
    c.read.erase(c.read.begin());
    c.said.erase(c.said.begin());
}

// A country the report reads that the file does not have.
void madeUp(Check& c) {
    const ReadCountry& r = c.read.front();
    std::string message = "the report reads lines " + std::to_string(r.opening) + " to " + std::to_string(lastLine(r)) +
                          " as a country that the file does not have, named " + quoteText(r.riik.nimi) + " (from " +
                          lineCalled(c, r.name) + ")";
    const std::uint64_t listEnd = c.tags.file.listEndLine;
    if (listEnd != 0 && listEnd <= lastLine(r) && c.reportEnd != listEnd)
        message += ": the list's end on " + lineCalled(c, listEnd) +
                   " is no end line for the report, which ends the list only at a line whose second character is '/' "
                   "where a country would open; write </riigid> at the start of its line";
    else
        message += ": delete these lines, or move what they hold out of the list";
    inRun(c, Run::kMadeUp, 0, r.opening, lastLine(r), message);
    c.read.erase(c.read.begin());
}

// A country of the file that the report does not read.
void unread(Check& c) {
    const SaidCountry& s = c.said.front();
    const TagCountry& t = s.tags;
    std::string message = "the report does not read the country " + quoteText(t.nimi.text) + " that opens here";
    if (t.line == 1) {
        message += ": the report skips line 1 whatever it holds";
        if (c.recent[1 % kRecentLines].number == 1 && c.recent[1 % kRecentLines].cr)
            message += " (and the file's lines end in CR alone, which the report does not take for a line end)";
        message += "; put <riigid> on line 1, then each country's parts on lines of their own";
    } else if (c.reportEnd != 0 && t.line >= c.reportEnd) {
        message += ": it stands after the end of the list, at " + lineCalled(c, c.reportEnd) +
                   ", and the report reads nothing after that";
        if (c.reportEnd != c.tags.file.listEndLine)
            message += "; the report ends the list at a line whose second character is '/' where a country would open";
        else if (t.afterList)
            message += "; move it before </riigid>";
    } else if (t.cut) {
        message += ": the file ends inside it";
    }
    inRun(c, Run::kUnread, 0, t.line, t.endLine, message);
    keepLayout(c, s);
    c.said.erase(c.said.begin());
}

// Pairs what both readings have so far; at the end, all of it.
void pair(Check& c, bool atEnd) {
    const bool reportDone = atEnd || c.reportEnd != 0;
    for (;;) {
        if (!c.read.empty() && !c.said.empty()) {
            if (same(c.read[0], c.said[0])) {
                matched(c);
                continue;
            }
            const bool moreRead = c.read.size() >= 2 || reportDone, moreSaid = c.said.size() >= 2 || atEnd;
            if (!(moreRead && moreSaid) && c.read.size() + c.said.size() <= kMostWaiting) break;
            // One country more in one reading than in the other, or one misread.
            const bool extraRead = c.read.size() >= 2 && sameHere(c.read[1], c.said[0]);
            const bool extraSaid = c.said.size() >= 2 && sameHere(c.read[0], c.said[1]);
            if (extraRead && !extraSaid)
                madeUp(c);
            else if (extraSaid && !extraRead)
                unread(c);
            else
                misread(c);
            continue;
        }
        if (!c.read.empty() && (atEnd || c.read.size() > kMostWaiting)) {
            madeUp(c);
            continue;
        }
        if (!c.said.empty() && (reportDone || c.said.size() > kMostWaiting)) {
            unread(c);
            continue;
        }
        break;
    }
}

void settle(Check& c) {
    pair(c, false);
    flush(c, floorLine(c));
}

// The two readings' callbacks.

void saidCountry(void* context, TagCountry&& country) {
    Check& c = *static_cast<Check*>(context);
    if (c.result.stopped) return;
    readSaid(c.said.emplace_back(), std::move(country), c.saidSink);
    c.changed = true;
    if (c.said.size() > kMostWaiting) settle(c);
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
    readTags(c.tags, text, size);
}

void lineRead(void* context, LineRole role) {
    Check& c = *static_cast<Check*>(context);
    if (c.result.stopped) return;
    SeenLine& line = current(c);
    const std::uint64_t n = ++c.lines;
    line.number = n;
    line.role = role;
    endTagLine(c.tags);
    switch (role) {
        case LineRole::kHeader: {
            const TagFile& file = c.tags.file;
            if (file.listLine == 1 && file.byteOrderMark)
                warning(c, 1, "the file starts with a byte-order mark, which the report skips with line 1");
            if (file.listLine == 1 && file.declarationLine == 1)
                warning(c, 1, "line 1 holds an XML declaration, which the report skips with the line");
            break;
        }
        case LineRole::kOpening: c.groupOpening = n; break;
        case LineRole::kName: c.groupName = n; break;
        case LineRole::kPopulation: c.groupPopulation = n; break;
        case LineRole::kArea: c.groupArea = n; break;
        case LineRole::kClosing:
            if (!c.read.empty() && c.read.back().area + 1 == n) c.read.back().closing = n;
            break;
        case LineRole::kEnd: c.reportEnd = n; break;
        case LineRole::kAfterEnd: break;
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
    c.read.push_back(
        {std::move(uus), c.groupOpening, c.groupName, c.groupPopulation, c.groupArea, 0, c.result.countries == 1});
    c.groupOpening = 0;
    c.changed = true;
}

}  // namespace

CheckResult checkCountries(LineInput& in, int exponentDigits, const FindingSink& finding, const SaidSink* said) {
    Check c;
    c.sink = &finding;
    c.saidSink = said;
    c.in = &in;
    c.digits = exponentDigits;
    c.tags = tagReading(TagSink{&c, saidCountry});
    current(c).length = 0;
    LineWatch watch{&c, piece, lineRead, recordRead};
    in.watch = &watch;
    float rahvas = 0;
    std::int64_t pind = 0;
    c.result.read = readCountries(in, rahvas, pind);
    in.watch = nullptr;
    if (c.result.stopped) return c.result;
    finishTags(c.tags);
    pair(c, true);
    closeRun(c);
    const std::uint64_t listEnd = c.tags.file.listEndLine;
    if (c.lines == 0) {
        warning(c, 1, "the file is empty: the report reads no country, and its average is nan");
    } else if (c.reportEnd == 0 && c.result.read && c.errorsFound == 0) {
        if (listEnd != 0)
            warning(c, listEnd,
                    "the list's end on " + lineCalled(c, listEnd) + " is no end line for the report, " +
                        "which reads it as " + roleName(roleOf(c, listEnd)) +
                        " and ends the list at the end of the file");
        else
            warning(c, c.lines, "no end line </riigid>: the report ends the list at the end of the file");
    }
    flush(c, kNoLine);
    return c.result;
}

namespace {

// Reading a file by its tags alone.
struct Saying {
    TagReading tags;
    const SaidSink* said = nullptr;
    const FindingSink* sink = nullptr;
    LineInput* in = nullptr;
    int digits = 3;
    CheckResult result;
    bool toldTag[3][3] = {};
    std::vector<std::pair<std::uint64_t, std::string>> warnings;  // a country's, told in line order
};

void sayPiece(void* context, const char* text, std::size_t size) {
    readTags(static_cast<Saying*>(context)->tags, text, size);
}

void sayCountry(void* context, TagCountry&& country) {
    Saying& s = *static_cast<Saying*>(context);
    if (s.result.stopped) return;
    ++s.result.countries;
    SaidCountry said;
    readSaid(said, std::move(country), s.said);
    if (!said.clear) return;
    s.warnings.clear();
    warnings(said, s.digits, s.toldTag,
             [&](std::uint64_t line, std::string message) { s.warnings.emplace_back(line, std::move(message)); });
    std::stable_sort(s.warnings.begin(), s.warnings.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, message] : s.warnings) {
        ++s.result.warnings;
        if (!(*s.sink)(line, Severity::kWarning, message)) {
            s.result.stopped = true;
            endInput(*s.in);
            return;
        }
    }
}

}  // namespace

CheckResult sayCountries(LineInput& in, int exponentDigits, const FindingSink& finding, const SaidSink& said) {
    Saying s;
    s.said = &said;
    s.sink = &finding;
    s.in = &in;
    s.digits = exponentDigits;
    s.tags = tagReading(TagSink{&s, sayCountry});
    LineWatch watch{&s, sayPiece, nullptr, nullptr};
    in.watch = &watch;
    while (skipLine(in)) endTagLine(s.tags);
    in.watch = nullptr;
    s.result.read = !in.failed;
    if (!s.result.stopped) finishTags(s.tags);
    return s.result;
}
