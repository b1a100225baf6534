// The report's hint: a look at what was read anyway, then tihedus-check's own reading to its first
// error, and one line naming what to run.
#include "hint.h"

#include <algorithm>
#include <cmath>

#include "arguments.h"
#include "ascii.h"
#include "check.h"
#include "finding.h"
#include "quote.h"
#include "values.h"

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

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A line as the layout writes a value: one element and its text, <tag>text</tag> (blanks before
// it, attributes, any tag: a name under <name> is read as well as under <nimi>).
bool isValueLine(std::string_view line) {
    while (!line.empty() && isSpaceOrTab(line.front())) line.remove_prefix(1);
    if (line.size() < 2 || line[0] != '<' || !isLetter(line[1])) return false;
    const std::size_t gt = line.find('>');
    if (gt == std::string_view::npos) return false;
    const std::size_t lt = line.find('<', gt);
    return lt != std::string_view::npos && lt > gt + 1 && line.substr(lt, 2) == "</";
}

// A line of the layout's own values: <nimi>, <rahvaarv> or <pindala> (blanks before it, attributes).
bool isLayoutLine(std::string_view line) {
    while (!line.empty() && isSpaceOrTab(line.front())) line.remove_prefix(1);
    if (line.empty() || line[0] != '<') return false;
    line.remove_prefix(1);
    for (const auto& words : kValueWords) {
        const std::string_view tag = words[0];
        if (line.size() > tag.size() && line.starts_with(tag) &&
            (line[tag.size()] == '>' || isSpaceOrTab(line[tag.size()])))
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

void readOnFirstBytes(FirstBytes& first, std::FILE* file) {
    if (first.ended || first.bytes.size() >= kFirstBytes || regularSize(file) < 0) return;  // a pipe may wait
    std::vector<char> buffer(kFirstBytes - first.bytes.size());
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    first.bytes.append(buffer.data(), got);
    first.total += got;
    first.ended = got < buffer.size() && std::feof(file) != 0;
}

bool noValueLine(std::string_view bytes) { return noLine(bytes, isValueLine); }

bool noLayoutLine(std::string_view bytes) { return noLine(bytes, isLayoutLine); }

bool looksAmiss(std::string_view firstBytes, const std::vector<Riik>& records) {
    const std::size_t looked = std::min(records.size(), kLookedAtRecords);
    for (std::size_t i = 0; i < looked; ++i)
        if (records[i].nimi.empty() || std::isnan(records[i].tihedus)) return true;
    return noLayoutLine(firstBytes) || noValueLine(firstBytes);
}

Hint hintOf(const FirstBytes& firstBytes) {
    FirstError first;
    const std::string_view bytes = firstBytes.bytes;
    const bool whole = firstBytes.ended && firstBytes.total == bytes.size();
    // The start of a longer input, to its last whole line: a line cut short would be read otherwise.
    LineInput in = memoryInput(whole ? bytes : bytes.substr(0, bytes.rfind('\n') + 1));
    const FindingSink sink{&first, firstError};
    const CheckResult result = whole ? checkCountries(in, 3, sink) : checkStart(in, 3, sink);
    Hint hint;
    if (!result.read || !first.found) return hint;
    hint.line = first.finding.line;
    if (first.finding.kind == FindingKind::kTable) {
        hint.kind = HintKind::kTable;
    } else if (first.finding.kind == FindingKind::kNotUtf8) {
        hint.kind = HintKind::kNotUtf8;
        hint.looks = first.finding.said;
    } else {
        hint.kind = noLayoutLine(bytes) ? HintKind::kNoLayoutLine : HintKind::kMisread;
        hint.wholeFile = whole;
        hint.looked = bytes.size();
    }
    return hint;
}

std::string shellWord(std::string_view word, bool& pastes) {
    std::string out = word.size() > 1 && word[0] == '-' ? "-- " : "";  // a FILE, not an option
    pastes = escapeText(word) == word;
    if (!pastes) return out + escapeText(word);
#ifdef _WIN32
    const std::string_view plainToo = "_-./:\\+=";  // as cmd and PowerShell take them bare
    const char quote = '"';                         // which no Windows file name holds
#else
    const std::string_view plainToo = "_-./:@%+,=";
    const char quote = '\'';
#endif
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               plainToo.find(c) != std::string_view::npos || static_cast<unsigned char>(c) >= 0x80;
    });
    if (plain) return out.append(word);
    out += quote;
    for (const char c : word) out += c == '\'' && quote == '\'' ? std::string("'\\''") : std::string(1, c);
    return out += quote;
}

std::string hintLine(const Hint& hint, std::string_view name, std::string_view argument) {
    bool pastes = true;
    const std::string check = "tihedus-check " + shellWord(argument, pastes);
    // The advice is tihedus-check's own, which knows what the file needs; a name that does not paste is
    // said so.
    const std::string says = pastes ? "" : " (its name is shown with escapes: the command does not paste as it stands)";
    const std::string from = std::to_string(hint.line);
    const std::string line = std::string(name) + ": ";
    switch (hint.kind) {
        case HintKind::kNone: return {};
        case HintKind::kTable:
            return line + "this looks like a table, which the report does not read: " + check + " says what to do" +
                   says;
        case HintKind::kNotUtf8:
            return line + "the file looks like " + hint.looks + ", which the report does not read: " + check +
                   " says what to do" + says;
        case HintKind::kNoLayoutLine:
            return line +
                   (hint.wholeFile ? "no line of the file"
                                   : "no line of the file's first " + std::to_string(hint.looked >> 10) + " KiB") +
                   " is in the layout the report reads, and it is misread: " + check + " finds an error on line " +
                   from + " and says what to do" + says;
        case HintKind::kMisread:
            return line + "the report misreads this file: " + check + " finds an error on line " + from +
                   " and says what to do" + says;
    }
    return {};
}
