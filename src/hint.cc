// The report's hint: a look at what was read anyway, then tihedus-check's own reading to its first
// error, and one line naming what to run.
#include "hint.h"

#include <algorithm>
#include <cmath>

#include "arguments.h"
#include "check.h"
#include "finding.h"

namespace {

// The first error tihedus-check tells; the reading stops there.
struct FirstError {
    bool found = false;
    Finding finding;
};

bool firstError(void* context, const Finding& f) {
    if (severityOf(f.kind) != Severity::kError) return true;
    auto& first = *static_cast<FirstError*>(context);
    first.found = true;
    first.finding = f;
    return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A line as the layout writes a value: one element and its text, <tag>text</tag> (blanks before
// it, attributes, any tag: a name under <name> is read as well as under <nimi>).
bool isValueLine(std::string_view line) {
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    if (line.size() < 2 || line[0] != '<' || !isLetter(line[1])) return false;
    const std::size_t gt = line.find('>');
    if (gt == std::string_view::npos) return false;
    const std::size_t lt = line.find('<', gt);
    return lt != std::string_view::npos && lt > gt + 1 && line.substr(lt, 2) == "</";
}

// A line of the layout's own values: <nimi>, <rahvaarv> or <pindala> (blanks before it, attributes).
bool isLayoutLine(std::string_view line) {
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    for (const std::string_view tag : {"<nimi", "<rahvaarv", "<pindala"}) {
        if (line.size() > tag.size() && line.starts_with(tag) && (line[tag.size()] == '>' || isBlank(line[tag.size()])))
            return true;
    }
    return false;
}

// Whether no line of the bytes is one that `is` says.
bool noLine(std::string_view bytes, bool (*is)(std::string_view)) {
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        if (is(bytes.substr(at, end - at))) return false;
        at = end + 1;
    }
    return true;
}

}  // namespace

void keepFirstBytes(FirstBytes& first, const LineInput& in) {
    if (first.bytes.size() < kFirstBytes)
        first.bytes.append(in.buffer.data(), std::min(in.end, kFirstBytes - first.bytes.size()));
    first.total += in.end;
}

bool noValueLine(std::string_view bytes) { return noLine(bytes, isValueLine); }

bool noLayoutLine(std::string_view bytes) { return noLine(bytes, isLayoutLine); }

bool looksAmiss(std::string_view firstBytes, const std::vector<Riik>& records) {
    const std::size_t looked = std::min(records.size(), kLookedAtRecords);
    for (std::size_t i = 0; i < looked; ++i)
        if (records[i].nimi.empty() || std::isnan(records[i].tihedus)) return true;
    return noValueLine(firstBytes);
}

Hint hintOf(LineInput& in, bool whole, const FirstBytes& firstBytes) {
    FirstError first;
    const CheckResult result = checkCountries(in, 3, FindingSink{&first, firstError});
    Hint hint;
    if (!result.read || !first.found) return hint;
    hint.line = first.finding.line;
    if (first.finding.kind == FindingKind::kTable) {
        hint.kind = HintKind::kTable;
    } else if (first.finding.kind == FindingKind::kNotUtf8) {
        hint.kind = HintKind::kNotUtf8;
        hint.looks = first.finding.said;
    } else if (whole) {  // from the first bytes alone, only what they decide of the whole file is known
        hint.kind = noLayoutLine(firstBytes.bytes) ? HintKind::kNoLayoutLine : HintKind::kMisread;
        hint.wholeFile = firstBytes.total == firstBytes.bytes.size();
    }
    return hint;
}

std::string shellWord(std::string_view word) {
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("_-./:@%+,=").find(c) != std::string_view::npos ||
               static_cast<unsigned char>(c) >= 0x80;
    });
    std::string out = word.size() > 1 && word[0] == '-' ? "-- " : "";  // a FILE, not an option
    if (plain) return out.append(word);
    out += '\'';
    for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out += '\'';
}

std::string hintLine(const Hint& hint, std::string_view name, std::string_view argument) {
    const std::string file = shellWord(argument);
    const std::string from = std::to_string(hint.line);
    std::string line = std::string(name) + ": ";
    switch (hint.kind) {
        case HintKind::kNone: return {};
        case HintKind::kTable:
            return line + "this is a table, which the report does not read: tihedus-check --fix " + file +
                   " writes its countries in the layout the report reads";
        case HintKind::kNotUtf8:
            return line + "the file looks like " + hint.looks +
                   ", which the report does not read: save it as UTF-8 (see tihedus-check " + file + ")";
        case HintKind::kNoLayoutLine:
            return line + (hint.wholeFile ? "no line of the file" : "no line of the file's first 128 KiB") +
                   " is in the layout the report reads, and it is misread: tihedus-check " + file +
                   " finds an error on line " + from + "; tihedus-check --fix " + file +
                   " writes the file in the layout";
        case HintKind::kMisread:
            return line + "the report misreads this file: tihedus-check " + file + " finds an error on line " + from +
                   ", and says why";
    }
    return {};
}

bool rereadable(std::FILE* file, std::fpos_t& start) {
    return regularSize(file) >= 0 && std::fgetpos(file, &start) == 0;
}
