// The table reading: RFC 4180 fields split by ',', ';' or a tab, the columns found by their header,
// each row's three texts handed on as written. Until the header's first line has ended, that line is
// split three ways at once, so that no line is ever held whole.
#include "table.h"

#include <algorithm>
#include <bit>

#include "tags.h"  // kMostNumberText: a number's text is kept as the tag reading keeps it

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kSeparators[] = {',', ';', '\t'};

struct Word {
    std::string_view text;
    TableColumn column;
    int rank;  // among the name's words: the lower, the more surely the name
};
constexpr Word kWords[] = {
    {"nimi", TableColumn::kName, 0},
    {"name", TableColumn::kName, 1},
    {"country", TableColumn::kName, 2},
    {"riik", TableColumn::kName, 3},
    {"rahvaarv", TableColumn::kPopulation, 0},
    {"population", TableColumn::kPopulation, 0},
    {"pop", TableColumn::kPopulation, 0},
    {"pindala", TableColumn::kArea, 0},
    {"area", TableColumn::kArea, 0},
    {"area_km2", TableColumn::kArea, 0},
    {"km2", TableColumn::kArea, 0},
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

const Word* wordOf(std::string_view text) {
    for (const Word& word : kWords)
        if (std::equal(text.begin(), text.end(), word.text.begin(), word.text.end(),
                       [](char c, char w) { return (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) == w; }))
            return &word;
    return nullptr;
}

TableNote noteOf(TableNoteKind kind, std::uint64_t line) {
    TableNote note;
    note.kind = kind;
    note.line = line;
    return note;
}

void tell(TableReading& r, TableNote&& note) {
    using enum TableNoteKind;
    note.refuses = !(note.kind == kSeparator || note.kind == kSkippedColumns || note.kind == kNameChosen ||
                     note.kind == kTextAfterQuote);
    r.refused |= note.refuses;
    if (r.sink.note != nullptr) r.sink.note(r.sink.context, note);
}

// One byte of UTF-8: false when it breaks the text.
bool utf8Step(TableUtf8& u, unsigned char b) {
    if (u.need > 0) {
        const bool fits = b >= u.low && b <= u.high;
        u = {fits ? u.need - 1 : 0};
        return fits;
    }
    if (b < 0x80) return true;
    if (b < 0xC2 || b > 0xF4) return false;
    u.need = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    u.low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
    u.high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
    return true;
}

void keepBounded(std::string& text, bool& cut, const char* p, std::size_t size, std::size_t most) {
    const std::size_t room = most - std::min(most, text.size());
    text.append(p, std::min(size, room));
    cut |= size > room;
}

int columnAt(const TableReading& r, std::uint64_t field) {
    for (std::size_t c = 0; c < r.at.size(); ++c)
        if (r.at[c] == field) return static_cast<int>(c);
    return -1;
}

void freshSplits(TableReading& r) {
    for (std::size_t i = 0; i < r.splits.size(); ++i) {
        r.splits[i] = {};
        r.splits[i].separator = kSeparators[i];
    }
}

void clearRow(TableReading& r) {
    r.splits[0].field = 0;
    r.splits[0].scan = TableScan::kFieldStart;
    r.row.nimi.clear();
    r.row.rahvaarv.clear();
    r.row.pindala.clear();
    r.row.rahvaarvCut = r.row.pindalaCut = r.rowNotUtf8 = false;
    r.keep = columnAt(r, 0);
}

// A field's bytes: a header field's up to its bound, a kept column's into the row, others nowhere.
void take(TableReading& r, TableSplit& s, const char* p, std::size_t size) {
    if (s.header) {
        for (; s.heading.empty() && size > 0 && isBlank(*p); --size) ++p;
        keepBounded(s.heading, s.headingCut, p, size, kMostHeaderText);
    } else if (r.keep == 0) {
        r.row.nimi.append(p, size);
    } else if (r.keep > 0) {
        TableRow& row = r.row;
        keepBounded(r.keep == 1 ? row.rahvaarv : row.pindala, r.keep == 1 ? row.rahvaarvCut : row.pindalaCut, p, size,
                    kMostNumberText);
    }
}

void endHeading(TableSplit& s) {
    std::string& h = s.heading;
    while (!h.empty() && isBlank(h.back())) h.pop_back();
    bool cut = false;
    if (s.field > 0) keepBounded(s.text, cut, &s.separator, 1, kMostHeaderLine);
    keepBounded(s.text, cut, h.data(), h.size(), kMostHeaderLine);
    const Word* word = s.headingCut ? nullptr : wordOf(h);
    if (word != nullptr && s.headings.size() < kMostNamedColumns)
        s.headings.push_back({s.field, word->column, word->rank, h});
    if (word == nullptr && s.others.size() < kMostNamedColumns) s.others.push_back(h);
    s.otherCount += word == nullptr;
    h.clear();
    s.headingCut = false;
}

void endField(TableReading& r, TableSplit& s) {
    if (s.header) endHeading(s);
    ++s.field;
    s.scan = TableScan::kFieldStart;
    if (!s.header) r.keep = columnAt(r, s.field);
}

void scan(TableReading& r, TableSplit& s, const char* p, const char* end) {
    while (p != end) {
        switch (s.scan) {
            case TableScan::kFieldStart:
                if (*p == '"') {
                    s.scan = TableScan::kQuoted;
                    s.quoteLine = r.line;
                    ++p;
                    break;
                }
                s.scan = TableScan::kUnquoted;
                [[fallthrough]];
            case TableScan::kUnquoted:
            case TableScan::kAfterQuote: {
                const char* stop = std::find(p, end, s.separator);
                take(r, s, p, static_cast<std::size_t>(stop - p));
                p = stop;
                if (p != end) {
                    endField(r, s);
                    ++p;
                }
                break;
            }
            case TableScan::kQuoted: {
                const char* quote = std::find(p, end, '"');
                take(r, s, p, static_cast<std::size_t>(quote - p));
                p = quote;
                if (p != end) {
                    s.scan = TableScan::kQuoteInQuoted;
                    ++p;
                }
                break;
            }
            case TableScan::kQuoteInQuoted:
                if (*p == '"') {
                    take(r, s, p++, 1);
                    s.scan = TableScan::kQuoted;
                } else if (*p == s.separator) {
                    endField(r, s);
                    ++p;
                } else {
                    s.scan = TableScan::kAfterQuote;
                    if (s.header || r.keep < 0) break;
                    TableNote note = noteOf(TableNoteKind::kTextAfterQuote, r.line);
                    note.column = static_cast<TableColumn>(r.keep);
                    tell(r, std::move(note));
                }
                break;
        }
    }
}

// The line ends: true when the row ends with it, false when a quoted field goes on.
bool endSplitLine(TableReading& r, TableSplit& s) {
    if (s.scan != TableScan::kQuoted) return true;
    take(r, s, "\n", 1);
    return false;
}

unsigned columnsFound(const TableSplit& s) {
    unsigned found = 0;
    for (const TableHeading& h : s.headings) found |= 1u << static_cast<unsigned>(h.column);
    return found;
}

void feed(TableReading& r, const char* p, std::size_t size) {
    if (r.stopped || size == 0) return;
    for (std::size_t i = 0; i < size; ++i)
        if ((r.utf8.need > 0 || static_cast<unsigned char>(p[i]) >= 0x80) &&
            !utf8Step(r.utf8, static_cast<unsigned char>(p[i])))
            r.rowNotUtf8 = true;
    if (r.lineBlank) r.lineBlank = std::all_of(p, p + size, isBlank);
    if (r.phase == TablePhase::kHeader)
        for (TableSplit& s : r.splits) scan(r, s, p, p + size);
    else
        scan(r, r.splits[0], p, p + size);
}

void checkHead(TableReading& r) {
    if (r.headChecked) return;
    r.headChecked = true;
    TableNote note = noteOf(TableNoteKind::kNotUtf8File, 1);
    note.text = nonUtf8Look(std::string_view(r.head.data(), r.headSize));
    if (note.text.empty()) return;
    tell(r, std::move(note));
    r.stopped = true;
}

void gatherHead(TableReading& r, const char* p, std::size_t size) {
    if (r.headChecked) return;
    const std::size_t n = std::min(size, r.head.size() - r.headSize);
    std::copy_n(p, n, r.head.begin() + static_cast<std::ptrdiff_t>(r.headSize));
    r.headSize += n;
    if (r.headSize == r.head.size()) checkHead(r);
}

// Bytes of a byte-order mark begun but broken off are text.
void endByteOrderMark(TableReading& r) {
    if (r.started) return;
    r.started = true;
    if (r.byteOrderMark < kByteOrderMark.size()) feed(r, kByteOrderMark.data(), r.byteOrderMark);
}

// The name column by the preference of its words; the others must be one each.
void chooseColumn(TableReading& r, const TableSplit& s, TableColumn column) {
    std::vector<const TableHeading*> found;
    for (const TableHeading& h : s.headings)
        if (h.column == column) found.push_back(&h);
    TableNote note = noteOf(TableNoteKind::kMissingColumn, r.headerLine);
    note.column = column;
    note.text = s.text;
    if (found.empty()) return tell(r, std::move(note));
    note.text.clear();
    const TableHeading* best = *std::min_element(
        found.begin(), found.end(), [](const TableHeading* a, const TableHeading* b) { return a->rank < b->rank; });
    const bool tie = std::count_if(found.begin(), found.end(), [&](auto* h) { return h->rank == best->rank; }) > 1;
    for (const TableHeading* h : found)
        if (tie || h != best) note.names.push_back(h->text);
    if (tie) {
        note.kind = TableNoteKind::kColumnTwice;
        return tell(r, std::move(note));
    }
    r.at[static_cast<std::size_t>(column)] = best->at;
    note.kind = TableNoteKind::kNameChosen;
    note.text = best->text;
    if (found.size() > 1) tell(r, std::move(note));
}

// The header row has ended: its columns chosen, what it says of them told.
void endHeader(TableReading& r) {
    TableSplit& s = r.splits[0];
    if (s.separator != ',') {
        TableNote note = noteOf(TableNoteKind::kSeparator, r.headerLine);
        note.text.assign(1, s.separator);
        tell(r, std::move(note));
    }
    for (const TableColumn c : {TableColumn::kName, TableColumn::kPopulation, TableColumn::kArea})
        chooseColumn(r, s, c);
    if (s.otherCount > 0) {
        TableNote note = noteOf(TableNoteKind::kSkippedColumns, r.headerLine);
        note.names = s.others;
        note.fields = s.otherCount;
        tell(r, std::move(note));
    }
    if (r.rowNotUtf8) tell(r, noteOf(TableNoteKind::kNotUtf8, r.headerLine));
    r.stopped = r.refused;
    r.headerFields = s.field;
    s.header = false;
    r.phase = TablePhase::kRows;
    clearRow(r);
}

// A line of the header has ended. The header is the row of the first split that ends it: of those,
// the one that finds the three columns.
void endHeaderLine(TableReading& r) {
    checkHead(r);
    if (r.stopped) return;
    std::size_t best = r.splits.size();
    int mostFound = -1;
    TableNote unclear = noteOf(TableNoteKind::kSeparatorUnclear, r.row.line);
    for (std::size_t i = 0; i < r.splits.size(); ++i) {
        TableSplit& s = r.splits[i];
        if (!endSplitLine(r, s)) continue;
        endField(r, s);
        const int found = std::popcount(columnsFound(s));
        if (found == 3) unclear.names.emplace_back(1, s.separator);
        if (found > mostFound) best = i, mostFound = found;
    }
    if (best == r.splits.size()) return;  // each split is inside quotes: the header goes on
    r.headerLine = r.row.line;
    if (unclear.names.size() > 1) {
        tell(r, std::move(unclear));
        r.stopped = true;
        return;
    }
    if (best != 0) r.splits[0] = std::move(r.splits[best]);
    endHeader(r);
}

void endRow(TableReading& r) {
    const TableSplit& s = r.splits[0];
    r.row.lastLine = r.line;
    ++r.rows;
    const bool counted = s.field == r.headerFields;
    if (!counted) {
        TableNote note = noteOf(TableNoteKind::kFieldCount, r.row.line);
        note.fields = s.field;
        note.expected = r.headerFields;
        tell(r, std::move(note));
    }
    if (r.rowNotUtf8) tell(r, noteOf(TableNoteKind::kNotUtf8, r.row.line));
    if (counted && !r.rowNotUtf8 && r.sink.row != nullptr) {
        r.sink.row(r.sink.context, r.row);
        ++r.handed;
    }
    clearRow(r);
}

}  // namespace

TableReading tableReading(TableSink sink) {
    TableReading reading;
    reading.sink = sink;
    reading.row.line = 1;
    freshSplits(reading);
    return reading;
}

void readTable(TableReading& r, const char* text, std::size_t size) {
    if (size == 0) return;
    r.lineHasBytes = true;
    gatherHead(r, text, size);
    for (; !r.started && size > 0; ++text, --size) {
        if (*text != kByteOrderMark[r.byteOrderMark]) {
            endByteOrderMark(r);
            break;
        }
        r.started = ++r.byteOrderMark == kByteOrderMark.size();
    }
    feed(r, text, size);
}

void endTableLine(TableReading& r) {
    gatherHead(r, "\n", 1);
    endByteOrderMark(r);
    if (r.utf8.need > 0) r.rowNotUtf8 = true;
    r.utf8 = {};
    TableSplit& s = r.splits[0];
    if (r.stopped) {
    } else if (r.lineBlank) {
        r.phase == TablePhase::kHeader ? freshSplits(r) : clearRow(r);
    } else if (r.phase == TablePhase::kHeader) {
        endHeaderLine(r);
    } else if (endSplitLine(r, s)) {
        endField(r, s);
        endRow(r);
    }
    ++r.line;
    r.lineHasBytes = false;
    r.lineBlank = s.field == 0 && s.scan == TableScan::kFieldStart;
    if (r.lineBlank) r.row.line = r.line;
}

TableFile finishTable(TableReading& r) {
    if (r.lineHasBytes) endTableLine(r);
    checkHead(r);
    const TableSplit& s = r.splits[0];
    if (r.stopped) {
    } else if (s.scan == TableScan::kQuoted) {
        TableNote note = noteOf(TableNoteKind::kOpenQuote, s.quoteLine);
        note.lastLine = r.line - 1;
        tell(r, std::move(note));
    } else if (r.phase == TablePhase::kHeader) {
        tell(r, noteOf(TableNoteKind::kNoHeader, 0));
    } else if (r.rows == 0) {
        tell(r, noteOf(TableNoteKind::kNoRows, r.headerLine));
    }
    return {r.line - 1, r.handed, r.refused};
}

bool isTableHeader(std::string_view line) {
    if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    if (line.find('<') != std::string_view::npos) return false;
    TableReading r = tableReading({});
    for (TableSplit& s : r.splits) {
        scan(r, s, line.data(), line.data() + line.size());
        if (s.scan != TableScan::kQuoted) endField(r, s);
        if (columnsFound(s) == 7) return true;
    }
    return false;
}

// The words: every sentence the table reading gives.

std::string nonUtf8Look(std::string_view b) {
    const auto starts = [&](std::string_view p) { return b.substr(0, p.size()) == p; };
    std::size_t zeros[4] = {}, places[4] = {};  // NUL bytes and all bytes, by their place in four
    for (std::size_t i = 0; i < b.size(); ++i) ++places[i % 4], zeros[i % 4] += b[i] == '\0';
    const auto nul = [&](std::size_t i, std::size_t j, std::size_t k) {
        return places[k] > 0 && zeros[i] == places[i] && zeros[j] == places[j] && zeros[k] == places[k];
    };
    const std::size_t even = zeros[0] + zeros[2], odd = zeros[1] + zeros[3];
    if (starts({"\xFF\xFE\0\0", 4}) || (nul(1, 2, 3) && zeros[0] < places[0])) return "UTF-32, little-endian";
    if (starts({"\0\0\xFE\xFF", 4}) || (nul(0, 1, 2) && zeros[3] < places[3])) return "UTF-32, big-endian";
    if (starts("\xFF\xFE") || (even == 0 && 2 * odd > places[1] + places[3])) return "UTF-16, little-endian";
    if (starts("\xFE\xFF") || (odd == 0 && 2 * even > places[0] + places[2])) return "UTF-16, big-endian";
    TableUtf8 u;
    for (const char c : b)
        if (!utf8Step(u, static_cast<unsigned char>(c))) return "another encoding than UTF-8";
    return {};
}

namespace {

std::string quotedList(const std::vector<std::string>& names, std::string_view last) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out.append(i == 0 ? "" : i + 1 == names.size() ? last : ", ").append("\"" + names[i] + "\"");
    return out;
}

std::string separatorWord(std::string_view s) { return s == "\t" ? "a tab" : "'" + std::string(s) + "'"; }

std::string columnWord(TableColumn c) {
    return c == TableColumn::kName ? "name" : c == TableColumn::kPopulation ? "population" : "area";
}

std::string count(std::uint64_t n, std::string_view what) {
    return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
}

}  // namespace

std::string describe(const TableNote& n) {
    using enum TableNoteKind;
    switch (n.kind) {
        case kNotUtf8File: return "the file is not UTF-8: it looks like " + n.text + "; save the table as UTF-8";
        case kNoHeader: return "the file holds no table: every line is blank";
        case kSeparator: return "the fields are separated by " + separatorWord(n.text) + ", as the header is";
        case kSeparatorUnclear: {
            std::string separators;
            for (std::size_t i = 0; i < n.names.size(); ++i)
                separators += (i == 0                    ? ""
                               : i + 1 == n.names.size() ? " and by "
                                                         : ", by ") +
                              separatorWord(n.names[i]);
            return "the header names the name, population and area columns both when split by " + separators +
                   ": which one separates the fields is unclear; put the header's fields in double quotes";
        }
        case kSkippedColumns: {
            const std::uint64_t more = n.fields - std::min<std::uint64_t>(n.fields, n.names.size());
            return "columns skipped: " + quotedList(n.names, ", ") +
                   (more > 0 ? " and " + std::to_string(more) + " more" : "");
        }
        case kNameChosen:
            return "the name is read from the column \"" + n.text + "\", not from " + quotedList(n.names, " or ");
        case kColumnTwice:
            return "the " + columnWord(n.column) + " could be read from each of the columns " +
                   quotedList(n.names, " and ") + ": keep one, or rename the others";
        case kMissingColumn: {
            std::vector<std::string> words;
            for (const Word& w : kWords)
                if (w.column == n.column) words.emplace_back(w.text);
            return "the header \"" + n.text + "\" has no " + columnWord(n.column) + " column: head it " +
                   quotedList(words, " or ");
        }
        case kFieldCount:
            return "this row has " + count(n.fields, "field") + " and the header " + std::to_string(n.expected) +
                   (n.fields > n.expected ? ": a field that holds the separator (an unquoted 45,227 in a comma table) "
                                            "must be in double quotes"
                                          : ": a field or a separator is missing");
        case kTextAfterQuote:
            return "the " + columnWord(n.column) + " field has text after its closing double quote, read as part of it";
        case kOpenQuote:
            return "a double quote opened here is never closed: lines " + std::to_string(n.line) + " to " +
                   std::to_string(n.lastLine) + " are read as one field, and no row after it is read";
        case kNotUtf8: return "this row holds bytes that are not UTF-8: save the table as UTF-8";
        case kNoRows: return "the table has a header and no rows";
    }
    return {};
}
