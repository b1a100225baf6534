// The table reading: RFC 4180 fields split by ',', ';' or a tab, the columns found by their header,
// each row's three texts handed on as written.
#include "table.h"

#include <algorithm>
#include <bit>

#include "ascii.h"
#include "quote.h"
#include "values.h"

namespace {

using enum TableColumn;
using enum TableNoteKind;
using enum TablePhase;
using enum TableScan;

// readTable matches these bytes one at a time, since the mark may be split over several calls. A
// prefix that breaks off is given back to the text from here by endByteOrderMark.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The order carries meaning: split i reads by separator i, and when two splits find equally many
// columns endHeaderLine keeps the earlier, so a comma wins a draw.
constexpr char kSeparators[] = {',', ';', '\t'};

TableNote noteOf(TableNoteKind kind, std::uint64_t line, std::string text = {}) {
    TableNote note;
    note.kind = kind;
    note.line = line;
    note.text = std::move(text);
    return note;
}

// Decides here, for every note, whether it refuses: the five kinds listed are warnings and any
// other kind is an error. A new kind is therefore an error unless it is added to this list.
// r.refused is only ever set here, never cleared.
void tell(TableReading& r, TableNote note) {
    note.refuses = !(note.kind == kSeparator || note.kind == kSeparatorGiven || note.kind == kSkippedColumns ||
                     note.kind == kNameChosen || note.kind == kTextAfterQuote);
    r.refused |= note.refuses;
    if (r.sink.note != nullptr) r.sink.note(r.sink.context, note);
}

// Appends what still fits within `most` bytes and sets cut if some did not. With 60 bytes held, a
// bound of 64 and 10 more coming, 4 are appended and cut becomes true. cut is never cleared here,
// so one flag can gather over many pieces; the caller resets it.
void keepBounded(std::string& text, bool& cut, const char* p, const char* end, std::size_t most) {
    const std::size_t size = static_cast<std::size_t>(end - p), room = most - std::min(most, text.size());
    // The inner min keeps the subtraction from wrapping round if text is already longer than the
    // bound.
    text.append(p, std::min(size, room));
    cut |= size > room;
}

// Readies the state for a row's first field. It needs r.at filled, since keep becomes the index of
// the column whose place is 0: with places {2, 0, 1} the first field is the population and keep is
// 1; if no column stands there, find returns the end and keep is 3. The row's line number is left
// to endTableLine.
void clearRow(TableReading& r) {
    r.splits[0].field = 0;
    r.splits[0].scan = kFieldStart;
    r.row.nimi.clear();
    r.row.rahvaarv.clear();
    r.row.pindala.clear();
    r.row.rahvaarvCut = r.row.pindalaCut = r.rowNotUtf8 = false;
    r.keep = static_cast<int>(std::find(r.at.begin(), r.at.end(), 0) - r.at.begin());
}

// A field's bytes: a header field's up to its bound, a kept column's into the row, others nowhere.
void take(TableReading& r, TableSplit& s, const char* p, const char* end) {
    TableRow& row = r.row;
    if (s.header) {
        while (s.heading.empty() && p != end && isSpaceOrTab(*p)) ++p;
        // A field can come in several pieces, so blanks are skipped only while nothing of it is
        // kept; headingCut remembers that the bound was passed, which bars the field from naming a
        // column.
        keepBounded(s.heading, s.headingCut, p, end, kMostHeaderText);
    } else if (r.keep == 0) {
        row.nimi.append(p, end);
    } else if (r.keep < 3) {
        std::string& text = r.keep == 1 ? row.rahvaarv : row.pindala;
        // Leading zeros past a few say nothing, and are not kept: a long zero-padded number reads as in XML.
        if (text.size() + static_cast<std::size_t>(end - p) > kMostNumberText &&
            text.find_first_not_of('0') == std::string::npos) {
            // Text is empty or all zeros here, so the zeros at p are still leading ones. They fill
            // text up to 16 bytes and the rest are skipped without reaching keepBounded, so they
            // do not mark the number as cut: 100 zeros before 45227, if that is over the bound,
            // leave 16 zeros and 45227.
            const char* zeros = std::find_if(p, end, [](char c) { return c != '0'; });
            const std::size_t keep = text.size() < 16 ? 16 - text.size() : 0;
            keepBounded(text, r.keep == 1 ? row.rahvaarvCut : row.pindalaCut, p,
                        p + std::min(keep, static_cast<std::size_t>(zeros - p)), kMostNumberText);
            p = zeros;
        }
        keepBounded(text, r.keep == 1 ? row.rahvaarvCut : row.pindalaCut, p, end, kMostNumberText);
    }
}

// Whether a heading names a column: the heading given for it, or one of its words with no unit or one of
// its own; the rank of the word.
bool namesColumn(const TableReading& r, std::string_view h, std::size_t c, int& rank, HeadingUnit& unit) {
    std::string_view word;
    unit = headingUnit(h, word);
    // The range test relies on kPeople, kThousands and kMillions standing together in the enum.
    // kOtherArea fits the area too, so that chooseColumn can say the unit is wrong instead of
    // calling the column missing. kUnknown fits no column.
    const bool fits = unit == HeadingUnit::kNone ||
                      (c == 1 && unit >= HeadingUnit::kPeople && unit <= HeadingUnit::kMillions) ||
                      (c == 2 && (unit == HeadingUnit::kSquareKm || unit == HeadingUnit::kOtherArea));
    rank = 0;
    const auto given = [&](std::size_t of) {  // the heading given for a column, or its word with a unit
        return !r.chosen[of].empty() &&
               (sameAnyCase(h, r.chosen[of]) || (unit != HeadingUnit::kNone && sameAnyCase(word, r.chosen[of])));
    };
    // Once a heading is given for a column its usual words no longer count. The full heading
    // matches whatever its unit; the word alone needs a unit that fits: with "Residents" given for
    // the population, "Residents (thousands)" matches and "Residents (km2)" does not.
    if (!r.chosen[c].empty()) return given(c) && (fits || sameAnyCase(h, r.chosen[c]));
    if (given(0) || given(1) || given(2)) return false;  // another column's, as given
    // The words stand in order of preference, and a list shorter than four ends at its first empty
    // word.
    for (; fits && rank < 4 && !kValueWords[c][rank].empty(); ++rank)
        if (sameAnyCase(word, kValueWords[c][rank])) return true;
    return false;
}

// A header field has ended: kept when it names a column, and the first few others to be named.
void endHeading(const TableReading& r, TableSplit& s) {
    std::string& h = s.heading;
    while (!h.empty() && isSpaceOrTab(h.back())) h.pop_back();
    // Thrown away on purpose: the header kept for messages simply stops at its bound, and no note
    // tells of it.
    bool cut = false;
    if (s.field > 0) keepBounded(s.text, cut, &s.separator, &s.separator + 1, kMostHeaderLine);
    keepBounded(s.text, cut, h.data(), h.data() + h.size(), kMostHeaderLine);
    bool names = false;
    // A heading that was cut is known only by its beginning, so it is not compared and counts
    // among the other columns. The loop does not stop at a match, as the same heading may be given
    // for two columns.
    for (std::size_t c = 0; c < 3 && !s.headingCut; ++c) {
        int rank = 0;
        HeadingUnit unit = HeadingUnit::kNone;
        if (!namesColumn(r, h, c, rank, unit)) continue;
        if (s.headings.size() < kMostNamedColumns)
            s.headings.push_back({s.field, static_cast<TableColumn>(c), rank, h, unit});
        names = true;
    }
    if (!names && s.field == 0 && h.empty()) s.firstUnnamed = true;
    if (!names && s.others.size() < kMostNamedColumns) s.others.push_back(h);
    // Counts past the bound on `others`, so that the note can say how many more columns were
    // skipped than it names.
    s.otherCount += !names;
    h.clear();
    s.headingCut = false;
}

// Closes the current field and moves to the next. It must also be called for a row's last field,
// which no separator ends; after that s.field is the number of fields in the row. In a row, keep
// then turns to the new field's column, or 3 for none.
void endField(TableReading& r, TableSplit& s) {
    if (s.header) endHeading(r, s);
    ++s.field;
    s.scan = kFieldStart;
    if (!s.header) r.keep = static_cast<int>(std::find(r.at.begin(), r.at.end(), s.field) - r.at.begin());
}

// Runs one split over a piece of a line; all state is in s, so a piece may end anywhere, even
// between two quotes. For "a""b",c the a is taken, the doubled quote gives one quote, b is taken,
// and the comma after the closing quote ends the field as a"b.
void scan(TableReading& r, TableSplit& s, const char* p, const char* end) {
    while (p != end) {
        // A quote opens a quoted field only as its very first byte; after a blank or any other
        // byte it is ordinary text.
        if (s.scan == kFieldStart && *p == '"') {
            s.scan = kQuoted;
            s.quoteLine = r.line;
            ++p;
        } else if (s.scan == kQuoted) {
            const char* quote = std::find(p, end, '"');
            take(r, s, p, quote);
            p = quote == end ? end : quote + 1;
            if (quote != end) s.scan = kQuoteInQuoted;
        } else if (s.scan == kQuoteInQuoted && *p == '"') {
            take(r, s, p, p + 1);
            s.scan = kQuoted;
            ++p;
        } else if (s.scan == kQuoteInQuoted && *p != s.separator) {
            s.scan = kUnquoted;  // text after the closing quote: tolerated, and told
            // p has not moved, so the same byte is read again as unquoted text by the last branch.
            // No note is given for a header or for a column that is not kept.
            if (s.header || r.keep > 2) continue;
            TableNote note = noteOf(kTextAfterQuote, r.line);
            note.column = static_cast<TableColumn>(r.keep);
            tell(r, std::move(note));
        } else {
            // After a closing quote *p can only be the separator here, so the stop is p itself and
            // nothing is taken.
            const char* stop = s.scan == kQuoteInQuoted ? p : std::find(p, end, s.separator);
            // Set even when the piece ends before a separator, so that a quote at the start of the
            // next piece is not mistaken for an opening one. endField sets it back to kFieldStart.
            s.scan = kUnquoted;
            take(r, s, p, stop);
            p = stop == end ? end : stop + 1;
            if (stop != end) endField(r, s);
        }
    }
}

// The line ends: true when the row ends with it, false when a quoted field goes on.
bool endSplitLine(TableReading& r, TableSplit& s) {
    static constexpr char kLineEnd = '\n';
    // Line ends never come through readTable, so the one inside a quoted field is put back here.
    if (s.scan == kQuoted) take(r, s, &kLineEnd, &kLineEnd + 1);
    return s.scan != kQuoted;
}

// Passes a piece of the current line through the checks and then the splits. The UTF-8 state lives
// in r, so a character split between two pieces is still read as one.
void feed(TableReading& r, const char* p, std::size_t size) {
    if (r.stopped || size == 0) return;
    for (std::size_t i = 0; i < size; ++i)
        if (!utf8Step(r.utf8, static_cast<unsigned char>(p[i]))) r.rowNotUtf8 = true;
    if (r.lineBlank) r.lineBlank = std::all_of(p, p + size, isSpaceOrTab);
    if (r.phase == kHeader && std::find(p, p + size, '\r') != p + size) r.headerCr = true;
    if (r.phase == kHeader) {
        // lineStart holds one byte more than "sep=;" has, so a longer line such as "sep=;x" fills
        // 6 bytes and fails the length test in givenSeparator.
        const std::size_t n = std::min(size, r.lineStart.size() - r.lineStartSize);
        std::copy_n(p, n, r.lineStart.data() + r.lineStartSize);
        r.lineStartSize += n;
    }
    // While the header is open all three splits read each byte, as the separator is not yet known;
    // afterwards splits[0] alone goes on.
    for (std::size_t i = 0; i < (r.phase == kHeader ? r.splits.size() : 1); ++i) scan(r, r.splits[i], p, p + size);
}

// The file's first bytes, looked at once: when kTableHead of them have come, or sooner when `now`.
void lookAtHead(TableReading& r, const char* p, std::size_t size, bool now) {
    if (r.headChecked) return;
    const std::size_t n = std::min(size, r.head.size() - r.headSize);
    std::copy_n(p, n, r.head.data() + r.headSize);
    r.headSize += n;
    if (!now && r.headSize < r.head.size()) return;
    r.headChecked = true;
    Utf8Check u;  // a sequence cut off at the end of the bytes looked at is no sign
    r.stopped = !std::all_of(r.head.data(), r.head.data() + r.headSize,
                             [&](char c) { return utf8Step(u, static_cast<unsigned char>(c)); });
    if (r.stopped) tell(r, noteOf(kNotUtf8File, 1, "another encoding than UTF-8"));
}

// Bytes of a byte-order mark begun but broken off are text.
void endByteOrderMark(TableReading& r) {
    if (r.started) return;
    r.started = true;
    // If a line starts with two bytes of the mark and then an x, those two are fed here and the
    // caller goes on with the x. With no byte matched, feed gets size 0 and does nothing.
    feed(r, kByteOrderMark.data(), r.byteOrderMark);
}

// A column by its heading: the name by the preference of its words; the others must be one each.
void chooseColumn(TableReading& r, const TableSplit& s, TableColumn column) {
    std::vector<const TableHeading*> found;
    for (const TableHeading& h : s.headings)
        if (h.column == column) found.push_back(&h);
    TableNote note = noteOf(kMissingColumn, r.headerLine, s.text);
    note.column = column;
    if (found.empty() && !r.chosen[static_cast<std::size_t>(column)].empty())
        note.names.push_back(r.chosen[static_cast<std::size_t>(column)]);  // the heading given, not found
    if (found.empty()) return tell(r, std::move(note));
    const TableHeading* best = *std::ranges::min_element(found, {}, &TableHeading::rank);
    // Two headings for the population or area always tie. Names tie only when they share the best
    // rank: of "Country" and "nimi", nimi has rank 0 and wins, and Country is listed in the note.
    const bool tie =
        column != kName ? found.size() > 1 : std::ranges::count(found, best->rank, &TableHeading::rank) > 1;
    for (const TableHeading* h : found)
        if (tie || h != best) note.names.push_back(h->text);
    note.kind = tie ? kColumnTwice : kNameChosen;
    note.text = tie ? "" : best->text;
    if (!tie) r.at[static_cast<std::size_t>(column)] = best->at;
    // With a single heading found, names is empty and the kNameChosen note made above is not told.
    if (!note.names.empty()) tell(r, std::move(note));
    if (tie) return;
    if (column == kPopulation) {
        r.populationUnit = best->unit;
        r.populationHeading = best->text;
    }
    if (column == kArea && best->unit == HeadingUnit::kOtherArea) tell(r, noteOf(kAreaUnit, r.headerLine, best->text));
}

// The header row has ended: its columns chosen, what it says of them told.
void endHeader(TableReading& r) {
    TableSplit& s = r.splits[0];
    // When a "sep=" line gave the separator, endTableLine has already told of it.
    if (s.separator != ',' && r.given == 0) tell(r, noteOf(kSeparator, r.headerLine, std::string(1, s.separator)));
    for (const TableColumn column : {kName, kPopulation, kArea}) chooseColumn(r, s, column);
    TableNote skipped = noteOf(kSkippedColumns, r.headerLine);
    skipped.names = s.others;
    skipped.fields = s.otherCount;
    skipped.toolDefault = s.otherCount == 1 && s.firstUnnamed;  // pandas' index, R's row names
    if (s.otherCount > 0) tell(r, std::move(skipped));
    if (r.rowNotUtf8) tell(r, noteOf(kNotUtf8, r.headerLine));
    // Any refusing note told so far, such as a missing column, ends the reading here, before a row
    // is read.
    r.stopped = r.refused;
    r.headerFields = s.field;
    s.header = false;
    r.phase = kRows;
    // Comes last: it needs the places chooseColumn has set, and it clears rowNotUtf8, which the
    // header's own note has just used.
    clearRow(r);
}

// The columns a split finds in the header, one bit each.
unsigned columnsOf(const TableSplit& s) {
    // The name is bit 1, the population 2 and the area 4, so 7 means all three were found; a
    // column found twice sets the same bit.
    unsigned columns = 0;
    for (const TableHeading& h : s.headings) columns |= 1u << static_cast<unsigned>(h.column);
    return columns;
}

// The separator a line "sep=;" gives (',', ';' or a tab), as spreadsheets write it before the header; 0: none.
char givenSeparator(std::string_view line) {
    const bool given = line.size() == 5 && line.starts_with("sep=") &&
                       std::ranges::find(kSeparators, line[4]) != std::end(kSeparators);
    return given ? line[4] : '\0';
}

// A line of the header has ended. The header is the row of the first split that ends it there: of
// those, the one that finds the three columns.
void endHeaderLine(TableReading& r) {
    lookAtHead(r, nullptr, 0, true);
    std::size_t best = r.splits.size();
    // Starts below zero so that a split that ends the line but finds no column can still be
    // chosen, and its missing columns told.
    int mostFound = -1;
    bool quoted = false;
    TableNote unclear = noteOf(kSeparatorUnclear, r.row.line);
    for (std::size_t i = 0; i < r.splits.size() && !r.stopped; ++i) {
        TableSplit& s = r.splits[i];
        if (r.given != 0 && s.separator != r.given) continue;
        if (!endSplitLine(r, s)) {
            quoted = true;
            continue;
        }
        endField(r, s);
        const unsigned columns = columnsOf(s);
        if (columns == 7) unclear.names.emplace_back(1, s.separator);
        // Strictly more is needed to replace an earlier split. For "name;population;area" the
        // comma split finds 0, the semicolon split 3 and the tab split 0, so the second is taken.
        if (std::popcount(columns) > mostFound) best = i, mostFound = std::popcount(columns);
    }
    // Inside quotes by one split and no split's header whole: the header goes on.
    if (r.stopped || (quoted && mostFound < 3 && !r.headerCr)) return;
    // The row's first line, not the current one, since a quoted heading may run over several
    // lines.
    r.headerLine = r.row.line;
    r.stopped = r.headerCr;
    if (r.stopped) return tell(r, noteOf(kCrLineEnds, r.headerLine));
    r.stopped = unclear.names.size() > 1;
    if (r.stopped) return tell(r, std::move(unclear));
    // best is a real split by now: had none ended the line, quoted would be set, and then either
    // the header goes on or the CR note has returned.
    if (best != 0) r.splits[0] = std::move(r.splits[best]);
    endHeader(r);
}

// Ends a row whose last field endField has closed. The row is handed on only with the header's
// number of fields and valid UTF-8; either failing gives a refusing note, and later rows are still
// read.
void endRow(TableReading& r) {
    const TableSplit& s = r.splits[0];
    r.row.lastLine = r.line;
    // Counts refused rows too, so a table whose rows all failed is not also said to have none.
    ++r.rows;
    TableNote count = noteOf(kFieldCount, r.row.line);
    count.fields = s.field;
    count.expected = r.headerFields;
    if (s.field != r.headerFields) tell(r, std::move(count));
    if (r.rowNotUtf8) tell(r, noteOf(kNotUtf8, r.row.line));
    if (s.field == r.headerFields && !r.rowNotUtf8 && r.sink.row != nullptr) {
        r.sink.row(r.sink.context, r.row);
        ++r.handed;
    }
    clearRow(r);
}

}  // namespace

TableReading tableReading(TableSink sink, const std::array<std::string, 3>& chosen) {
    TableReading reading;
    reading.sink = sink;
    reading.chosen = chosen;
    reading.row.line = 1;
    for (std::size_t i = 0; i < reading.splits.size(); ++i) reading.splits[i].separator = kSeparators[i];
    return reading;
}

void readTable(TableReading& r, const char* text, std::size_t size) {
    if (size == 0) return;
    // Set before the byte-order mark is taken off, so a last line holding only the mark still
    // counts as a line.
    r.lineHasBytes = true;
    lookAtHead(r, text, size, false);
    for (; !r.started && size > 0; ++text, --size) {
        if (*text != kByteOrderMark[r.byteOrderMark]) {
            endByteOrderMark(r);
            break;
        }
        r.started = ++r.byteOrderMark == kByteOrderMark.size();
    }
    feed(r, text, size);
}

// Steps before the branches settle what the line held: its end counts towards the head, a broken
// mark becomes text, and the UTF-8 check is closed. The branches then choose by the line's kind,
// and the end prepares the next line, also when the reading has stopped, so lines are still
// counted.
void endTableLine(TableReading& r) {
    lookAtHead(r, "\n", 1, false);
    endByteOrderMark(r);
    // A character cannot go on past a line end, so one still wanting bytes makes the row invalid;
    // the state is then reset for the next line.
    r.rowNotUtf8 |= r.utf8.need > 0;
    r.utf8 = {};
    TableSplit& s = r.splits[0];
    if (r.stopped) {
    } else if (r.lineBlank && r.phase == kHeader) {
        // The blanks of this line have already gone into the splits, so they are replaced by fresh
        // ones before the header begins.
        r.splits = tableReading({}).splits;
    } else if (const char given = r.phase == kHeader ? givenSeparator({r.lineStart.data(), r.lineStartSize}) : '\0';
               given != 0 && r.given == 0 && !r.headerCr && r.row.line == r.line) {
        r.given = given;
        r.splits = tableReading({}).splits;
        tell(r, noteOf(kSeparatorGiven, r.line, std::string(1, r.given)));
    } else if (r.lineBlank) {
        // A blank line between rows is no row and gives no field count note. With tabs as
        // separators its fields were already counted, which this undoes.
        clearRow(r);
    } else if (r.phase == kHeader) {
        endHeaderLine(r);
    } else if (endSplitLine(r, s)) {
        endField(r, s);
        endRow(r);
    }
    ++r.line;
    r.lineHasBytes = false;
    r.lineStartSize = 0;
    // True only where a new row begins. Inside an open quoted field it is false, so a blank line
    // there stays part of the field and row.line keeps the row's first line.
    r.lineBlank = s.field == 0 && s.scan == kFieldStart;
    if (r.lineBlank) r.row.line = r.line;
}

TableFile finishTable(TableReading& r) {
    // Handles a last line without a line end. "a\nb" ends with r.line at 3, giving 2 lines; with a
    // final line end no bytes are pending and nothing is added.
    if (r.lineHasBytes) endTableLine(r);
    lookAtHead(r, nullptr, 0, true);
    const auto open = [&](const TableSplit& q) {
        return q.scan == kQuoted && (r.given == 0 || q.separator == r.given);
    };
    const auto quoted = std::ranges::find_if(r.splits, open);  // in the header, any split's quote left open
    const TableSplit& s = r.phase == kHeader && quoted != r.splits.end() ? *quoted : r.splits[0];
    // An open quote outweighs the other two and is told even after rows were read. With no header
    // found headerLine is still 0, which stands for the file as a whole.
    TableNote note = noteOf(s.scan == kQuoted    ? kOpenQuote
                            : r.phase == kHeader ? kNoHeader
                                                 : kNoRows,
                            s.scan == kQuoted ? s.quoteLine : r.headerLine);
    note.lastLine = s.scan == kQuoted ? r.line - 1 : 0;
    if (!r.stopped && (s.scan == kQuoted || r.rows == 0)) tell(r, std::move(note));
    return {r.line - 1, r.handed, r.refused};
}

std::uint64_t heldFrom(const TableReading& r) {
    if (r.phase == kHeader) return 1;
    // After a row ends, row.line has already moved to the line where the next can begin, so lines
    // before it need not be held.
    return r.rows == 0 ? std::max<std::uint64_t>(r.headerLine, 1) : r.row.line;
}

HeadingUnit headingUnit(std::string_view heading, std::string_view& word) {
    using enum HeadingUnit;
    word = heading;
    const char close = heading.empty() ? '\0' : heading.back();
    // The last opening bracket of the same kind is taken: "Area (land) (km2)" gives the unit km2
    // and the word "Area (land)". Without a matching bracket the whole heading is the word.
    const std::size_t open = close == ')' ? heading.rfind('(') : close == ']' ? heading.rfind('[') : heading.npos;
    if (open == heading.npos) return kNone;
    // The 2 stands for both brackets: "pop [m]" has 7 bytes and opens at 4, leaving 1 byte, "m".
    std::string_view unit = heading.substr(open + 1, heading.size() - open - 2);
    while (!unit.empty() && isSpaceOrTab(unit.front())) unit.remove_prefix(1);
    while (!unit.empty() && isSpaceOrTab(unit.back())) unit.remove_suffix(1);
    word = heading.substr(0, open);
    while (!word.empty() && isSpaceOrTab(word.back())) word.remove_suffix(1);
    static constexpr struct {
        std::string_view unit;
        HeadingUnit is;
    } kUnits[] = {
        {"people", kPeople},
        {"persons", kPeople},
        {"inhabitants", kPeople},
        {"thousands", kThousands},
        {"thousand", kThousands},
        {"000", kThousands},
        {"'000", kThousands},
        {"000s", kThousands},
        {"1000", kThousands},
        {"1 000", kThousands},
        {"tuhat", kThousands},
        {"tuh", kThousands},
        {"tuh.", kThousands},
        {"millions", kMillions},
        {"million", kMillions},
        {"mln", kMillions},
        {"mio", kMillions},
        {"m", kMillions},
        {"km\xC2\xB2", kSquareKm},
        {"km2", kSquareKm},
        {"km^2", kSquareKm},
        {"sq km", kSquareKm},
        {"sq. km", kSquareKm},
        {"square km", kSquareKm},
        {"square kilometres", kSquareKm},
        {"square kilometers", kSquareKm},
        {"mi\xC2\xB2", kOtherArea},
        {"mi2", kOtherArea},
        {"sq mi", kOtherArea},
        {"sq. mi", kOtherArea},
        {"square miles", kOtherArea},
        {"ha", kOtherArea},
        {"hectares", kOtherArea},
        {"acres", kOtherArea},
        {"m\xC2\xB2", kOtherArea},
        {"m2", kOtherArea},
        {"sq m", kOtherArea},
        {"square metres", kOtherArea},
        {"square meters", kOtherArea},
    };
    for (const auto& u : kUnits)
        if (sameAnyCase(unit, u.unit)) return u.is;
    // Brackets holding something else, as in "Population (2020)", are not the same as no unit:
    // namesColumn refuses such a heading unless it was given in full.
    return kUnknown;
}

bool isTableHeader(std::string_view line) {
    if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    if (givenSeparator(line) != 0) return true;
    if (line.find('<') != std::string_view::npos) return false;
    TableReading r = tableReading({});
    for (TableSplit& s : r.splits) {
        scan(r, s, line.data(), line.data() + line.size());
        // A quote still open leaves its field unfinished, and that field does not count; the
        // columns found before it do.
        if (s.scan != kQuoted) endField(r, s);
        if (columnsOf(s) == 7) return true;
    }
    return false;
}

FirstLine firstLineSays(std::string_view line) {
    if (isTableHeader(line)) return FirstLine::kTable;
    // "name,population" has a separator but lacks the area, so the next line decides; a line with
    // no separator at all is taken for markup.
    const bool maybe = line.find('<') == std::string_view::npos && line.find_first_of(",;\t") != std::string_view::npos;
    return maybe ? FirstLine::kTableUnlessMarkupFollows : FirstLine::kMarkup;
}

// The words: every sentence the table reading gives.

namespace {

// Joins with commas and puts `last` before the final item: a, b, c with " or " gives "a, b or c".
// One item stands alone, and none gives an empty text.
std::string listed(const std::vector<std::string>& items, std::string_view last) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i)
        out.append(i == 0 ? "" : i + 1 == items.size() ? last : ", ").append(items[i]);
    return out;
}

// Header texts in double quotes; separators in single quotes, but a tab.
std::vector<std::string> quoted(std::vector<std::string> items, bool separators = false) {
    for (std::string& item : items)
        item = !separators ? quoteText(item, kMostHeaderLine) : item == "\t" ? "a tab" : "'" + item + "'";
    return items;
}

}  // namespace

std::string describe(const TableNote& n) {
    const std::string column(kValueNames[static_cast<std::size_t>(n.column)]);
    switch (n.kind) {
        case kCrLineEnds:
            return "the lines end in a CR alone, as old Mac files have them, and a table is read by LF or CR LF: save "
                   "it with those";
        case kNotUtf8File:
            // The two UTF-16 tests must come before the plain "UTF-" one, which would match them
            // as well.
            return "the file is not UTF-8: it looks like " + n.text + "; " +
                   (n.text.starts_with("UTF-16, l")   ? "give --encoding utf-16le, or save it as UTF-8"
                    : n.text.starts_with("UTF-16, b") ? "give --encoding utf-16be, or save it as UTF-8"
                    : n.text.starts_with("UTF-")      ? "save it as UTF-8"
                                                      : "give --encoding windows-1252 if a Windows program saved "
                                                        "it (or the encoding it is in), or save it as UTF-8");
        case kNoHeader: return "the file holds no table: every line is blank";
        case kSeparator: return "the fields are separated by " + quoted({n.text}, true)[0] + ", as the header is";
        case kSeparatorGiven:
            return "the fields are separated by " + quoted({n.text}, true)[0] +
                   ", as this line \"sep=" + (n.text == "\t" ? "\\t" : n.text) + "\" says: it is no row";
        case kSeparatorUnclear:
            return "the header names the name, population and area columns both when split by " +
                   listed(quoted(n.names, true), " and by ") +
                   ": which one separates the fields is unclear; put the header's fields in double quotes";
        case kSkippedColumns:
            // With 40 columns skipped and 32 named, this adds "and 8 more".
            return "columns skipped: " + listed(quoted(n.names), ", ") +
                   (n.fields > n.names.size() ? " and " + std::to_string(n.fields - n.names.size()) + " more" : "");
        case kNameChosen:
            return "the name is read from the column " + quoteText(n.text, kMostHeaderLine) + ", not from " +
                   listed(quoted(n.names), " or ");
        case kColumnTwice:
            return "the " + column + " could be read from each of the columns " + listed(quoted(n.names), " and ") +
                   ": keep one, or rename the others";
        case kMissingColumn: {
            const auto option = std::string(kColumnOptions[static_cast<std::size_t>(n.column)]);
            // For this kind chooseColumn fills names only when a heading was given and not found;
            // otherwise the sentence lists the usual words.
            if (!n.names.empty())
                return "the header " + quoteText(n.text, kMostHeaderLine) + " has no column headed " +
                       quoted(n.names)[0] + ", as " + option + " gives: give it one of the header's headings";
            const auto& words = kValueWords[static_cast<std::size_t>(n.column)];
            return "the header " + quoteText(n.text, kMostHeaderLine) + " has no " + column + " column: head it " +
                   listed(quoted({words, std::ranges::find(words, "")}), " or ") + ", or give its heading with " +
                   option;
        }
        case kFieldCount:
            return "this row has " + std::to_string(n.fields) + (n.fields == 1 ? " field" : " fields") +
                   " and the header " + std::to_string(n.expected) +
                   (n.fields > n.expected ? ": a field that holds the separator (an unquoted 45,227 in a comma table) "
                                            "must be in double quotes"
                                          : ": a field or a separator is missing");
        case kTextAfterQuote:
            return "the " + column + " field has text after its closing double quote, read as part of it";
        case kOpenQuote:
            return "a double quote opened here is never closed: lines " + std::to_string(n.line) + " to " +
                   std::to_string(n.lastLine) + " are read as one field, and no row after it is read";
        case kNotUtf8:
            return "this row holds bytes that are not UTF-8: give --encoding windows-1252 if a Windows program saved "
                   "the table (or the encoding it is in), or save it as UTF-8";
        case kNoRows: return "the table has a header and no rows";
        case kAreaUnit:
            return "the area column " + quoteText(n.text, kMostHeaderLine) +
                   " names another unit than km², and the layout holds km²: give the areas in km²";
    }
    return {};
}
