// The table reading: a table of countries (CSV or TSV, as spreadsheets and data libraries save it)
// read row by row as it streams past, its name, population and area texts handed on as written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utf8.h"

// The three columns a country table has.
enum class TableColumn : std::uint8_t { kName, kPopulation, kArea };

// The unit a heading names after its word, in parentheses or brackets ("Area (km²)", "pop [millions]").
enum class HeadingUnit : std::uint8_t { kNone, kPeople, kThousands, kMillions, kSquareKm, kOtherArea, kUnknown };

// One country row: its texts as its fields say them after unquoting ("" inside quotes is ", a line
// end inside quotes is "\n"), numbers not read. A number's text keeps at most kMostNumberText bytes.
struct TableRow {
    std::uint64_t line = 0;      // the line it starts on
    std::uint64_t lastLine = 0;  // the line it ends on: a quoted field may hold line ends
    std::string nimi, rahvaarv, pindala;
    bool rahvaarvCut = false;  // the text was longer than what is kept
    bool pindalaCut = false;
};

// What a note is about, and the members of TableNote it fills.
enum class TableNoteKind : std::uint8_t {
    kNotUtf8File,       // the file's first bytes are not UTF-8; text: what they look like
    kNoHeader,          // every line is blank
    kSeparator,         // the fields are separated by text (";" or a tab), not by ","
    kSeparatorGiven,    // the first line, "sep=" and text, gives the separator (as spreadsheets write it)
    kSeparatorUnclear,  // the header names the three columns when split by each separator in names
    kSkippedColumns,    // columns that are none of the three: names, the first kMostNamedColumns of
                        // their headers; fields, how many they are
    kNameChosen,        // the name is read from the column headed text, not from those headed names
    kColumnTwice,       // column could be read from each of the columns headed names
    kMissingColumn,     // no header names column; text: the header as read
    kFieldCount,        // a row of another number of fields than the header: fields, and the header's expected
    kTextAfterQuote,    // a field of column goes on after its closing quote: the text is kept as written
    kOpenQuote,         // a quote opened on line is never closed: lines line to lastLine are read as one field
    kNotUtf8,           // the row (the header, on its line) holds bytes that are not UTF-8
    kNoRows,            // the header, on line, and no row
    kCrLineEnds,        // the header's line holds a CR: the lines end in CR alone, which is not read
    kAreaUnit,          // the area column's heading, text, names another unit than km²
};

// What the reading says about the table. A refusing note means nothing may be written from it:
// the row it names is not handed on, and after a note about the header or the file as a whole
// nothing more is read.
struct TableNote {
    TableNoteKind kind = TableNoteKind::kNoHeader;
    bool refuses = false;      // an error; false: a warning, the table is read as it says
    bool toolDefault = false;  // ... a note: what a tool writes by default (pandas' index, R's row names)
    std::uint64_t line = 0;    // the line it is about (a row's first line); 0: the file as a whole
    std::uint64_t lastLine = 0;
    TableColumn column = TableColumn::kName;
    std::string text;
    std::vector<std::string> names;
    std::uint64_t fields = 0;
    std::uint64_t expected = 0;
};

// The sentence a message gives for a note.
std::string describe(const TableNote& note);

// Where the reading hands each country row as it ends (its buffers are the reading's, reused for
// the next row), and each note as it is known.
struct TableSink {
    void* context = nullptr;
    void (*row)(void* context, const TableRow& row) = nullptr;
    void (*note)(void* context, const TableNote& note) = nullptr;
};

constexpr std::size_t kMostHeaderText = 64;    // bytes kept of a header field
constexpr std::size_t kMostHeaderLine = 256;   // bytes kept of the header as read
constexpr std::size_t kMostNamedColumns = 32;  // header fields kept to be named in a note
constexpr std::size_t kTableHead = 32;         // the table's first bytes, looked at for UTF-8

// Where a split stands in its row.
enum class TableScan : std::uint8_t {
    kFieldStart,
    kUnquoted,
    kQuoted,
    kQuoteInQuoted,  // after a '"' inside quotes: an escaped quote, or the closing one
};

// A header field that names a column.
struct TableHeading {
    std::uint64_t at = 0;  // its place in the header, from 0
    TableColumn column = TableColumn::kName;
    int rank = 0;  // for the name: 0 nimi, 1 name, 2 country, 3 riik
    std::string text;
    HeadingUnit unit = HeadingUnit::kNone;
};

// Lines split into fields by one separator, with RFC 4180 quoting.
struct TableSplit {
    char separator = ',';
    TableScan scan = TableScan::kFieldStart;
    std::uint64_t field = 0;      // the current field's place in its row, from 0
    bool firstUnnamed = false;    // the header's first field is empty and names no column
    std::uint64_t quoteLine = 0;  // the line of the current quoted field's opening quote
    bool header = true;           // it reads the header row
    // The header as this split reads it:
    std::string heading;  // the current field, blanks before it left out, at most kMostHeaderText bytes
    bool headingCut = false;
    std::vector<TableHeading> headings;  // fields that name a column, at most kMostNamedColumns
    std::vector<std::string> others;     // the first kMostNamedColumns other fields
    std::uint64_t otherCount = 0;
    std::string text;  // the header as read: its fields joined by the separator, at most kMostHeaderLine bytes
};

// The header is split three ways at once, by ',', ';' and a tab, each split keeping only what the
// header names; the first split to end the header row at a line end decides.
enum class TablePhase : std::uint8_t { kHeader, kRows };

// The reading's state: plain data, changed only by the functions below.
struct TableReading {
    TableSink sink;
    std::array<std::string, 3> chosen;                // the heading of each column, where given, in place of its words
    HeadingUnit populationUnit = HeadingUnit::kNone;  // what the population's heading says it counts
    std::string populationHeading;
    std::uint64_t line = 1;  // the current line
    bool lineHasBytes = false;
    bool lineBlank = true;          // the line began a row and holds only spaces and tabs so far
    bool stopped = false;           // refused as a whole: nothing more is read
    bool refused = false;           // a refusing note was given
    std::size_t byteOrderMark = 0;  // bytes of a UTF-8 byte-order mark matched at the start
    bool started = false;           // past the place of a byte-order mark
    std::array<char, kTableHead> head{};
    std::size_t headSize = 0;
    bool headChecked = false;
    Utf8Check utf8;
    bool rowNotUtf8 = false;
    bool headerCr = false;            // a CR inside the header's line: the file's lines end in CR alone
    std::array<char, 6> lineStart{};  // the header's line's first bytes, to see a line "sep=;"
    std::size_t lineStartSize = 0;
    char given = 0;  // the separator a first line "sep=;" gives; 0: none, each is tried
    TablePhase phase = TablePhase::kHeader;
    std::array<TableSplit, 3> splits;  // by ',', ';' and tab; once the header has ended, [0] is the table's
    std::uint64_t headerLine = 0;
    std::uint64_t headerFields = 0;
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    std::array<std::uint64_t, 3> at{kNone, kNone, kNone};  // the place of each column
    int keep = 3;                                          // the column of the current field; 3: none
    TableRow row;
    std::uint64_t rows = 0;    // rows read after the header
    std::uint64_t handed = 0;  // rows handed on
};

// What the table says as a whole, known at its end.
struct TableFile {
    std::uint64_t lines = 0;  // lines read (a last line without a line end counts)
    std::uint64_t rows = 0;   // rows handed on
    bool refused = false;     // a refusing note was given
};

// chosen: the heading of each column as the user gives it, or empty: the column by its words.
TableReading tableReading(TableSink sink, const std::array<std::string, 3>& chosen = {});
// The bytes of the current line: any number of calls per line, never with a line end.
void readTable(TableReading& reading, const char* text, std::size_t size);
// The current line ended; what follows is the next line. Lines are numbered from 1.
void endTableLine(TableReading& reading);
// The input ended (after the last line's bytes, whether or not that line ended).
TableFile finishTable(TableReading& reading);
// The first line a note still to come can name: 1 before the header has ended (what the file is), the
// header's line before a row (no rows), and the current row's first line after.
std::uint64_t heldFrom(const TableReading& reading);

// The unit a heading names after its word (kNone: none; then word is the heading), and the word.
HeadingUnit headingUnit(std::string_view heading, std::string_view& word);

// Whether a file's first non-blank line is a table's header: it holds no '<' and names a name, a
// population and an area column when split by ',', ';' or a tab.
bool isTableHeader(std::string_view line);

// What a file is, by its first line that is not blank: a table when that is a table's header (or a
// line "sep=;"); when it holds no '<' and a separator but not the three columns, a table too if the
// next line that is not blank holds no '<' either, or there is none (a header lacking a column, which
// the table reading names), else markup after a title line (which the report skips). What a file is,
// is decided by these words and its first bytes in one place (file_kind.h).
enum class FirstLine : std::uint8_t { kTable, kMarkup, kTableUnlessMarkupFollows };
FirstLine firstLineSays(std::string_view line);
