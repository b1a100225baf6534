#include "check.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "riik.h"

namespace {

// What the check keeps of a line, whatever its length: its start, its end
// and a few counts.
constexpr std::size_t kHeadBytes = 256;
constexpr std::size_t kTailBytes = 16;

struct Line {
    std::uint64_t number = 0;
    std::uint64_t length = 0;
    char head[kHeadBytes];  // the first kHeadBytes bytes
    // Once the line runs past its head: its last kTailBytes bytes, and the
    // counts of the bytes past the head.
    char tail[kTailBytes];
    std::size_t tailSize = 0;
    std::uint64_t crs = 0, lts = 0, gts = 0;
    bool blank = true;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool whole(const Line& line) { return line.length <= kHeadBytes; }
std::string_view head(const Line& line) {
    return std::string_view(line.head, whole(line) ? static_cast<std::size_t>(line.length) : kHeadBytes);
}
std::string_view tail(const Line& line) {
    if (!whole(line)) return std::string_view(line.tail, line.tailSize);
    const std::string_view text = head(line);
    return text.substr(text.size() - std::min(text.size(), kTailBytes));
}
std::uint64_t count(const Line& line, char c, std::uint64_t past) {
    const std::string_view text = head(line);
    return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), c)) + past;
}
bool blank(const Line& line) {
    const std::string_view text = head(line);
    return std::all_of(text.begin(), text.end(), isBlank) && line.blank;
}

void clear(Line& line) {
    line.length = 0;
    line.tailSize = 0;
    line.crs = line.lts = line.gts = 0;
    line.blank = true;
}

void add(Line& line, const char* text, std::size_t size) {
    const bool wasWhole = whole(line);
    if (line.length < kHeadBytes) {
        const std::size_t into = std::min(size, kHeadBytes - static_cast<std::size_t>(line.length));
        std::memcpy(line.head + line.length, text, into);
        line.length += into;
        text += into;
        size -= into;
    }
    if (size == 0) return;
    if (wasWhole) {  // it runs past its head now: the tail starts as the head's end
        std::memcpy(line.tail, line.head + kHeadBytes - kTailBytes, kTailBytes);
        line.tailSize = kTailBytes;
    }
    line.length += size;
    if (size >= kTailBytes) {
        std::memcpy(line.tail, text + size - kTailBytes, kTailBytes);
    } else {
        std::memmove(line.tail, line.tail + size, kTailBytes - size);
        std::memcpy(line.tail + kTailBytes - size, text, size);
    }
    const char* const end = text + size;
    line.crs += static_cast<std::uint64_t>(std::count(text, end, '\r'));
    line.lts += static_cast<std::uint64_t>(std::count(text, end, '<'));
    line.gts += static_cast<std::uint64_t>(std::count(text, end, '>'));
    if (line.blank) line.blank = std::all_of(text, end, isBlank);
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// What a line is by its tag. The first five are the places of a country's
// group, in order.
enum Kind { kOpening, kName, kPopulation, kArea, kClosing, kListOpening, kListEnd, kBlank, kOther };

Kind kindOf(const Line& line) {
    std::string_view text = head(line);
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) ++at;
    if (at == text.size()) return blank(line) ? kBlank : kOther;
    if (text[at] != '<') return kOther;
    const std::size_t begin = ++at;
    while (at < text.size() && text[at] != '>' && text[at] != ' ' && text[at] != '\t') ++at;
    if (at == text.size() && !whole(line)) return kOther;  // a tag longer than the head: none of ours
    const std::string_view tag = text.substr(begin, at - begin);
    struct {
        std::string_view tag;
        Kind kind;
    } const tags[] = {{"riik", kOpening},   {"nimi", kName},        {"rahvaarv", kPopulation}, {"pindala", kArea},
                      {"/riik", kClosing}, {"riigid", kListOpening}, {"/riigid", kListEnd}};
    for (const auto& t : tags)
        if (tag == t.tag) return t.kind;
    return kOther;
}

const char* placeName(int place) {
    static const char* const kNames[] = {"a country's opening line", "the name", "the population", "the area",
                                         "a country's closing line"};
    return kNames[place];
}

// The tag each place of a group opens with in the sample file.
constexpr std::string_view kPlaceTags[] = {"<riik>", "<nimi>", "<rahvaarv>", "<pindala>", "</riik>"};

std::string lineName(int place) { return std::string(kPlaceTags[place]); }

// A text as a message shows it: quoted, at most 40 bytes, control bytes
// escaped.
std::string quoted(std::string_view text, bool cut = false) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < 40; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (cut || text.size() > 40) out += "...";
    return out + "\"";
}

std::string quoted(const Line& line) {
    if (line.length == 0) return "(empty)";
    return quoted(head(line), !whole(line));
}

std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

std::string plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A run of digits beyond what 32 bits hold.
bool beyond32Bits(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    return digits.size() > 10 || (digits.size() == 10 && digits > "2147483647");
}

std::string_view leadingDigits(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && isDigit(text[n])) ++n;
    return text.substr(0, n);
}

// Why a population text is not thousands, a comma and one digit.
std::string populationSlip(std::string_view value) {
    const std::size_t comma = value.find(',');
    const std::string_view before = value.substr(0, comma);
    if (value.empty()) return "it is empty";
    if (std::none_of(value.begin(), value.end(), isDigit)) return "it has no digits";
    if (before.find('.') != std::string_view::npos) return "a point ends the number; the hundreds go after a comma";
    if (before.find_first_of(" \t") != std::string_view::npos) return "a blank ends the number";
    if (!before.empty() && (before.front() == '-' || before.front() == '+')) return "it has a sign";
    if (comma == std::string_view::npos) return "without a comma it is whole thousands";
    const std::string_view after = value.substr(comma + 1);
    if (leadingDigits(after).size() > 1) return "the digits after the comma count hundreds, so only one belongs there";
    return "the layout is thousands, a comma and one digit";
}

struct Finding {
    std::uint64_t line;
    std::string message;
};

// A stretch of lines that the report reads one or more places away from
// where they stand: told once, where it starts, with where it ends.
struct Shift {
    bool open = false;
    std::uint64_t start = 0;
    std::string message;
};

struct Check {
    const std::function<void(std::uint64_t, const std::string&)>* finding = nullptr;
    CheckResult result;
    std::uint64_t lines = 0; // lines read so far
    Line group[5];           // the group being read, by place; the line being read is the next
    int inGroup = 0;
    bool endLine = false;    // the list ended at an end line
    // Where the file's lines stand against the places the report reads them
    // in: the place a line's tag belongs to, less the place it is read in.
    // 0 in a sound file; -1 after a line too many, +1 after one missing.
    int offset = 0;
    // Lines without a tag of a group (blank, other tags, the list's own)
    // since the last one with such a tag: extra, or in place of a line.
    struct Pending {
        std::uint64_t line;
        int place;
        Kind kind;
        std::string text;  // as quoted
    };
    std::vector<Pending> pending;
    std::vector<Finding> queue;  // the findings not yet told, until the group ends
    Shift shift;
};

void report(Check& c, std::uint64_t line, std::string message) {
    if (c.shift.open) return;  // within a shift every line is misread: the shift says it
    c.queue.push_back({line, std::move(message)});
}

// Tells the findings queued, in line order: those before the first pending
// line only, since a shift may yet start there.
void flush(Check& c) {
    std::stable_sort(c.queue.begin(), c.queue.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    std::size_t told = 0;
    for (; told < c.queue.size() && (c.pending.empty() || c.queue[told].line < c.pending.front().line); ++told) {
        ++c.result.findings;
        (*c.finding)(c.queue[told].line, c.queue[told].message);
    }
    c.queue.erase(c.queue.begin(), c.queue.begin() + static_cast<std::ptrdiff_t>(told));
}

void closeShift(Check& c, const std::string& end) {
    if (!c.shift.open) return;
    c.shift.open = false;
    c.queue.push_back({c.shift.start, c.shift.message + end});
}

void openShift(Check& c, std::uint64_t start, std::string message) {
    // What was found from the start on is part of the shift.
    c.queue.erase(std::remove_if(c.queue.begin(), c.queue.end(), [&](const Finding& f) { return f.line >= start; }),
                  c.queue.end());
    c.shift = {true, start, std::move(message)};
}

// A line without a group's tag that stood in the place of one: told unless
// its tag is one the report has no use for.
void replaced(Check& c, const Check::Pending& p) {
    if (p.kind == kOther) return;
    static const char* const kThen[] = {"", ": the name is empty", ": the population is 0", ": the area is 0", ""};
    const std::string what = p.kind == kBlank ? "a blank line" : p.text;
    report(c, p.line, what + " where the report reads " + placeName(p.place) + kThen[p.place]);
}

void checkLineEnds(Check& c, const Line& line) {
    const std::string_view text = head(line);
    if (line.crs > 0 || std::memchr(text.data(), '\r', text.size()) != nullptr)
        report(c, line.number,
               "a CR that no LF follows: the report ends lines only at LF (CR LF is fine), so this line runs on "
               "past it");
}

// The line at a place of its group has the tag of place `belongs`.
void placed(Check& c, const Line& line, int place, int belongs) {
    int o = belongs - place;  // -4..4, taken as the nearest of -2..2
    if (o > 2) o -= 5;
    if (o < -2) o += 5;
    if (o == c.offset) {
        if (c.offset == 0)
            for (const Check::Pending& p : c.pending) replaced(c, p);
        c.pending.clear();
        return;
    }
    const std::uint64_t start = c.pending.empty() ? line.number : c.pending.front().line;
    if (c.offset != 0) closeShift(c, ", up to line " + std::to_string(start));
    std::string message;
    if (o < c.offset) {
        const int extra = c.offset - o;
        const std::string what = c.pending.empty()                  ? std::string("this line")
                                 : c.pending.front().kind == kBlank ? std::string("this blank line")
                                                                    : "this line, " + c.pending.front().text + ",";
        message = what + (extra == 1 ? " is one line too many" : " and the next are " + std::to_string(extra) + " lines too many") +
                  ": the report reads every line after " + (extra == 1 ? "it one place" : "them " + std::to_string(extra) + " places") +
                  " too early, so names, populations and areas come from the wrong lines";
    } else {
        const int missing = o - c.offset;
        const int expected = ((place + c.offset) % 5 + 5) % 5;
        message = (missing == 1 ? std::string("a line is missing") : std::to_string(missing) + " lines are missing") +
                  " before this one (" + lineName(expected) + (missing == 1 ? "" : " and on") +
                  "): the report reads every line from here " + (missing == 1 ? "one place" : std::to_string(missing) + " places") +
                  " too late, so names, populations and areas come from the wrong lines";
    }
    c.pending.clear();
    c.offset = o;
    if (o != 0) openShift(c, start, std::move(message));
}

void checkName(Check& c, const Line& line, const Riik& riik) {
    const std::string_view start = trimmed(head(line));
    const std::string_view end = trimmed(tail(line));
    const bool sound = start.substr(0, 6) == "<nimi>" && end.size() >= 7 && end.substr(end.size() - 7) == "</nimi>" &&
                       count(line, '<', line.lts) == 2 && count(line, '>', line.gts) == 2;
    if (!sound)
        report(c, line.number, "the name line is not <nimi>NAME</nimi>: the report reads the name " + quoted(riik.nimi));
    else if (riik.nimi.empty())
        report(c, line.number, "the name is empty");
}

void checkPopulation(Check& c, const Line& line, const Riik& riik) {
    const auto read = [&] { return number(riik.rahvaarv); };
    if (!whole(line)) {
        report(c, line.number, "a population line of " + std::to_string(line.length) + " bytes: the report reads " + read());
        return;
    }
    const std::string value = parseValue(head(line));
    const std::size_t comma = value.find(',');
    const std::string_view t = std::string_view(value).substr(0, comma);
    const bool sound = comma != std::string::npos && !t.empty() && leadingDigits(t).size() == t.size() &&
                       value.size() == comma + 2 && isDigit(value[comma + 1]);
    if (!sound)
        report(c, line.number, "the population " + quoted(value) + " is read as " + read() + ": " + populationSlip(value));
    else if (beyond32Bits(t))
        report(c, line.number, "the population " + quoted(value) + " holds a number beyond 32 bits: it is read as " + read());
}

void checkArea(Check& c, const Line& line, const Riik& riik) {
    const auto read = [&] { return std::to_string(riik.pindala); };
    const char* const zero = riik.rahvaarv == 0 ? "nan" : "inf";
    if (!whole(line)) {
        report(c, line.number, "an area line of " + std::to_string(line.length) + " bytes: the report reads " + read());
        return;
    }
    const std::string value = parseValue(head(line));
    const bool digits = !value.empty() && leadingDigits(value).size() == value.size();
    if (digits && beyond32Bits(value)) {
        report(c, line.number, "the area " + quoted(value) + " is beyond 32 bits: it is read as " + read());
    } else if (digits && riik.pindala == 0) {
        report(c, line.number, std::string("the area is 0: the density is ") + zero);
    } else if (!digits && riik.pindala < 0) {
        report(c, line.number, "the area " + quoted(value) + " is negative: it is read as " + read() + ", and the density is negative");
    } else if (!digits) {
        std::string why = value.find_first_of(" \t") != std::string::npos ? "a blank ends the number"
                          : value.empty()                                  ? "it is empty"
                                                                           : "it is not plain digits";
        if (riik.pindala == 0) why += std::string("; the density is ") + zero;
        report(c, line.number, "the area " + quoted(value) + " is read as " + read() + ": " + why);
    }
}

// The group's record, if the reading made one: counted, not kept.
void countRecords(Check& c) {
    c.result.countries += riigid.size();
    riigid.clear();
}

// A group's five lines, or fewer where the file ends inside it.
void checkGroup(Check& c, bool whole) {
    Kind kinds[5];
    for (int i = 0; i < c.inGroup; ++i)  // the usual case first: the line opens with its place's tag
        kinds[i] = head(c.group[i]).substr(0, kPlaceTags[i].size()) == kPlaceTags[i] ? static_cast<Kind>(i)
                                                                                 : kindOf(c.group[i]);
    for (int i = 0; i < c.inGroup; ++i) checkLineEnds(c, c.group[i]);

    // Its own five lines in another order.
    if (whole && c.offset == 0 && c.pending.empty()) {
        bool seen[5] = {};
        bool permutation = true, inOrder = true;
        for (int i = 0; i < 5; ++i) {
            if (kinds[i] > kClosing || seen[kinds[i]]) permutation = false;
            else seen[kinds[i]] = true;
            if (kinds[i] != i) inOrder = false;
        }
        if (permutation && !inOrder) {
            std::string message = "the lines of this country are out of order:";
            const char* separator = " the report reads ";
            for (int i = 0; i < 5; ++i) {
                if (kinds[i] == i) continue;
                message += separator + std::string(placeName(i)) + " from line " + std::to_string(c.group[i].number) +
                           " (" + lineName(kinds[i]) + ")";
                separator = ", ";
            }
            report(c, c.group[0].number, message);
            countRecords(c);
            return;
        }
    }

    bool aligned[5] = {};
    for (int i = 0; i < c.inGroup; ++i) {
        if (kinds[i] <= kClosing) {
            placed(c, c.group[i], i, kinds[i]);
            aligned[i] = c.offset == 0 && kinds[i] == i;
        } else if (kinds[i] == kListEnd && i == kOpening && !c.shift.open) {
            // Not this group's line at all, but told at once: it was meant to end the list.
            report(c, c.group[i].number,
                   "the end line does not end the list: the report ends it only at a line whose second character "
                   "is '/', and this one's is " + quoted(head(c.group[i]).substr(1, 1)));
        } else if (c.pending.size() < 64) {  // more than that: only the first is named
            c.pending.push_back({c.group[i].number, i, kinds[i], quoted(c.group[i])});
        }
    }
    if (!riigid.empty()) {
        const Riik& riik = riigid.back();
        if (aligned[kName]) checkName(c, c.group[kName], riik);
        if (aligned[kPopulation]) checkPopulation(c, c.group[kPopulation], riik);
        if (aligned[kArea]) checkArea(c, c.group[kArea], riik);
    }
    countRecords(c);
}

Line& current(Check& c) { return c.group[c.inGroup]; }

void piece(void* context, const char* text, std::size_t size) { add(current(*static_cast<Check*>(context)), text, size); }

void take(Check& c, Line& line, LineRole role) {
    line.number = ++c.lines;
    switch (role) {
        case LineRole::kHeader:
            checkLineEnds(c, line);
            if (kindOf(line) != kListOpening)
                report(c, line.number, "the first line is " + quoted(line) +
                                           ", not the list's opening line <riigid>: the report skips the first line, "
                                           "whatever it holds");
            flush(c);
            return;
        case LineRole::kEnd: {
            checkLineEnds(c, line);
            c.endLine = true;
            const std::string at = std::to_string(line.number);
            closeShift(c, ", up to the end of the list at line " + at);
            c.pending.clear();
            if (kindOf(line) != kListEnd)
                report(c, line.number, "the report ends the list at " + quoted(line) +
                                           ": a line whose second character is '/' ends it where a country would open");
            flush(c);
            return;
        }
        default:
            if (++c.inGroup == 5) {
                checkGroup(c, true);
                c.inGroup = 0;
                if (!c.shift.open) flush(c);
            }
    }
}

void lineRead(void* context, LineRole role) {
    Check& c = *static_cast<Check*>(context);
    take(c, current(c), role);
    clear(current(c));
}

}  // namespace

CheckResult checkCountries(LineInput& in,
                           const std::function<void(std::uint64_t line, const std::string& message)>& finding) {
    Check c;
    c.finding = &finding;
    LineWatch watch{&c, piece, lineRead};
    in.watch = &watch;
    riigid.clear();
    float rahvas = 0;
    std::int64_t pind = 0;
    c.result.read = readCountries(in, rahvas, pind);

    const std::string last = std::to_string(std::max<std::uint64_t>(c.lines, 1));
    if (c.inGroup > 0) {
        const std::uint64_t start = c.group[0].number;
        const bool onlyAnEndLine = c.inGroup == 1 && kindOf(c.group[0]) == kListEnd;
        const bool kept = c.inGroup == 4;  // the area was read
        checkGroup(c, false);
        c.pending.clear();  // what the cut group holds: told as the cut
        closeShift(c, ", up to the end of the file");
        if (!onlyAnEndLine)
            report(c, start, kept ? "the file ends inside this country's group, before its closing line: the report "
                                    "keeps the country, its area read"
                                  : "the file ends inside this country's group, before its area line: the report "
                                    "drops the country");
    } else if (c.lines == 0) {
        report(c, 1, "the file is empty: the report reads no country, and the average is nan");
    } else if (!c.endLine) {
        closeShift(c, ", up to the end of the file");
        report(c, c.lines, "no end line </riigid>: the list ends at the end of the file");
    }
    if (c.offset == 0)
        for (const Check::Pending& p : c.pending) replaced(c, p);
    c.pending.clear();
    closeShift(c, ", up to the end of the file");
    flush(c);

    // The lines after the end line: the report reads none of them.
    if (c.endLine && c.result.read) {
        std::uint64_t first = 0, count = 0;
        while (skipLine(in)) {
            ++c.lines;
            if (!blank(current(c)) && first == 0) first = c.lines;
            if (first != 0) ++count;
            clear(current(c));
        }
        if (in.failed) c.result.read = false;
        if (first != 0)
            report(c, first, plural(count, "line", "lines") + " after the end line: the report reads nothing after it");
        flush(c);
    }
    in.watch = nullptr;
    return c.result;
}
