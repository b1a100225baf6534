// Tests of the table reading: small tables and what they give, the same read in pieces, random tables
// against a plain split of the whole text, and what the reading holds.
#include "table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tags.h"

namespace {

using namespace std::string_literals;

// Indexed by the number of a TableNoteKind, so the order here must be that of the enumerators: a
// kind added or moved there without the same change here shows under a wrong word, or reads past
// the end of the array.
const char* const kKinds[] = {"encoding",    "no-header", "separator", "given",    "unclear",     "skipped",
                              "name-chosen", "twice",     "missing",   "count",    "after-quote", "open-quote",
                              "not-utf8",    "no-rows",   "cr",        "area-unit"};
// Indexed by the number of a TableColumn, in the same way as kKinds.
const char* const kColumns[] = {"name", "population", "area"};

// A row as "LINE-LAST name|population|area", a '+' after a number cut; a note as "E" (refuses) or
// "W", its line, its kind, and what it holds.
void showRow(void* context, const TableRow& row) {
    // The context is the vector that was put beside the callbacks in tableReading. Rows and notes
    // go into the same one, so the expected lists check their order among each other as well as
    // their text.
    static_cast<std::vector<std::string>*>(context)->push_back(
        std::to_string(row.line) + "-" + std::to_string(row.lastLine) + " " + row.nimi + "|" + row.rahvaarv +
        (row.rahvaarvCut ? "+" : "") + "|" + row.pindala + (row.pindalaCut ? "+" : ""));
}

void showNote(void* context, const TableNote& n) {
    std::string shown = (n.refuses ? "E" : "W") + std::to_string(n.line) + " " + kKinds[static_cast<int>(n.kind)];
    // Only these kinds show their column: in the others the field may hold no more than its
    // default, and showing it would put a column into notes that are not about one.
    if (n.kind == TableNoteKind::kMissingColumn || n.kind == TableNoteKind::kColumnTwice ||
        n.kind == TableNoteKind::kTextAfterQuote)
        shown += " "s + kColumns[static_cast<int>(n.column)];
    if (!n.text.empty()) shown += " [" + n.text + "]";
    for (const std::string& name : n.names) shown += " <" + name + ">";
    // One count that is not zero brings out both, so skipped columns, which have a count and
    // nothing expected, show as "4/0".
    if (n.fields != 0 || n.expected != 0) shown += " " + std::to_string(n.fields) + "/" + std::to_string(n.expected);
    if (n.lastLine != 0) shown += " to " + std::to_string(n.lastLine);
    static_cast<std::vector<std::string>*>(context)->push_back(shown);
}

// Feeds bytes as the line reader delivers them: lines at LF, a CR before the LF removed, each line
// whole or, with `random`, in pieces of 1 to 8 bytes.
std::vector<std::string> readAll(std::string_view bytes, std::mt19937* random = nullptr) {
    // The reading keeps the address of this vector and writes to it until finishTable returns, so
    // it must live at least as long as the reading.
    std::vector<std::string> out;
    TableReading reading = tableReading({&out, showRow, showNote});
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        // Without a further LF, lf is npos and substr takes all that is left.
        std::string_view line = bytes.substr(0, lf);
        // Just one CR goes, and only when an LF follows it. A CR inside a line, or at the end of a
        // text without a last LF, reaches the reading as a byte of the table.
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        // An empty line makes no call of readTable at all: the reading learns of it from
        // endTableLine alone.
        while (!line.empty()) {
            std::size_t size = line.size();
            // A piece may end inside a UTF-8 sequence, between two quotes or within the byte-order
            // mark, so the reading has to carry its state from one call to the next.
            if (random != nullptr) size = std::min(size, std::uniform_int_distribution<std::size_t>(1, 8)(*random));
            readTable(reading, line.data(), size);
            line.remove_prefix(size);
        }
        // The last line has no LF here and gets no endTableLine; finishTable has to complete its
        // row. The "tab" case ends so, and its row 2-2 is still expected.
        if (lf == std::string_view::npos) break;
        endTableLine(reading);
        bytes.remove_prefix(lf + 1);
    }
    // Needed after a text that ends in LF too: what can be said only at the end, such as "no-rows"
    // or a quote left open, comes from here.
    finishTable(reading);
    return out;
}

// One table and the full list of rows and notes it must give, in order. The text in what is
// printed when they differ.
struct Case {
    const char* what;
    std::string table;
    std::vector<std::string> gives;
};

// Widens each byte to two by adding a zero byte, before it for big-endian and after it for
// little-endian, which is right for ASCII text only. The zero is written "\0"s because a plain
// "\0" would be taken as an empty string and add nothing.
std::string utf16(std::string_view text, bool big, bool mark) {
    std::string out = mark ? (big ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (const char c : text) out += big ? "\0"s + c : c + "\0"s;
    return out;
}

const std::vector<Case>& smallTables() {
    static const std::vector<Case> cases = {
        {"comma", "nimi,rahvaarv,pindala\nEesti,\"1365,9\",45227\n", {"2-2 Eesti|1365,9|45227"}},
        {"semicolon, decimal commas",
         "Nimi;Rahvaarv;Pindala\nEesti;1365,9;45227\nLäti;1883,0;64589\n",
         {"W1 separator [;]", "2-2 Eesti|1365,9|45227", "3-3 Läti|1883,0|64589"}},
        {"tab", "name\tpopulation\tarea\nEesti\t1365.9\t45 227", {"W1 separator [\t]", "2-2 Eesti|1365.9|45 227"}},
        {"quoted separators, quotes, line ends",
         "country,pop,area\n\"Bonaire, Saba\",\"2\"\"0\",\"3\n\"\"x\"\"\"\n\"\",\"\",\"\"\n",
         {"2-3 Bonaire, Saba|2\"0|3\n\"x\"", "4-4 ||"}},
        {"byte-order mark", "\xEF\xBB\xBFname,pop,area\nA,1,2\n", {"2-2 A|1|2"}},
        {"CR LF, a bare CR", "name,pop,area\r\nA\rB,1,2\r\n\"C\r\nD\",3,4\r\n", {"2-2 A\rB|1|2", "3-4 C\nD|3|4"}},
        {"Estonian headers, any case, blanks", " NIMI ,\tRahvaArv , pindala \nA, 1 , 2\n", {"2-2 A| 1 | 2"}},
        {"English headers", "Country,Population,Area_km2\nA,1,2\n", {"2-2 A|1|2"}},
        {"quoted headers", "\"km2\";\" pop \";\"riik\"\n1;2;A\n", {"W1 separator [;]", "2-2 A|2|1"}},
        {"extra columns",
         ",id,name,capital,population,area,gdp\n0,1,Eesti,Tallinn,1365.9,45227,x\n",
         {"W1 skipped <> <id> <capital> <gdp> 4/0", "2-2 Eesti|1365.9|45227"}},
        {"the name's column by preference",
         "country,name,pop,area\nx,Eesti,1,2\n",
         {"W1 name-chosen [name] <country>", "2-2 Eesti|1|2"}},
        {"the same name twice", "Name,name,pop,area\nA,B,1,2\n", {"E1 twice name <Name> <name>"}},
        {"a population twice", "name,pop,population,area\nA,1,2,3\n", {"E1 twice population <pop> <population>"}},
        {"missing column",
         "name,population,size\nA,1,2\n",
         {"E1 missing area [name,population,size]", "W1 skipped <size> 1/0"}},
        {"no column at all",
         "a|b\n",
         {"E1 missing name [a|b]", "E1 missing population [a|b]", "E1 missing area [a|b]", "W1 skipped <a|b> 1/0"}},
        {"too few and too many fields",
         "name,pop,area\nA,1\nEesti,1365.9,45,227\nB,2,3\n",
         {"E2 count 2/3", "E3 count 4/3", "4-4 B|2|3"}},
        {"blank lines", "\n  \nname,pop,area\n\nA,1,2\n\t \n\"B\n\n \",3,4\n\n", {"5-5 A|1|2", "7-9 B\n\n |3|4"}},
        {"a header on two lines",
         "\"notes\nmore\";name;pop;area\nx;A;1;2\n",
         {"W1 separator [;]", "W1 skipped <notes\nmore> 1/0", "3-3 A|1|2"}},
        {"text after a closing quote",
         "name,pop,area,x\n\"A\"x,\"1\"2 ,3,\"y\"z\n",
         {"W1 skipped <x> 1/0", "W2 after-quote name", "W2 after-quote population", "2-2 Ax|12 |3"}},
        {"a quote left open", "name,pop,area\nA,1,2\n\"B,1,2\nC,3,4\n", {"2-2 A|1|2", "E3 open-quote to 4"}},
        {"a quote left open in the header", "\"name,pop,area\nA,1,2", {"E1 open-quote to 2"}},
        {"a line end inside a quoted header field of a comma table",
         "name,pop,area,\"a\nb\"\nA,1,2,3\n",
         {"W1 skipped <a\nb> 1/0", "3-3 A|1|2"}},
        {"a quote left open by one split of the header only", "a;\"b,c;d\n", {"E1 open-quote to 1"}},
        {"not UTF-8 in a row",
         "name,pop,area\nA,1,2\nK\xF6ln,1,2\nB,1,\xE2\x82\n",
         {"2-2 A|1|2", "E3 not-utf8", "E4 not-utf8"}},
        {"not UTF-8 from the start", "Nim\xE4,pop,area\n", {"E1 encoding [another encoding than UTF-8]"}},
        {"a broken byte-order mark", "\xEF\xBBname,pop,area\n", {"E1 encoding [another encoding than UTF-8]"}},
        {"a byte-order mark begun, and other text",
         "\xEF\xBB\xBE,name,pop,area\nx,A,1,2\n",
         {"W1 skipped <\xEF\xBB\xBE> 1/0", "2-2 A|1|2"}},
        {"UTF-16 LE with a byte-order mark: its first bytes are no UTF-8",
         utf16("name,pop,area\r\nA,1,2\r\n", false, true),
         {"E1 encoding [another encoding than UTF-8]"}},
        {"lines ended by CR alone, as Python's csv writes them with lineterminator='\\r'",
         "name,pop,area\rA,1,2\rB,3,4\r",
         {"E1 cr"}},
        {"a CR LF header", "name,pop,area\r\nA,1,2\r\n", {"2-2 A|1|2"}},
        {"not UTF-8 in the header, past its first bytes",
         "name,pop,area,a heading of some length \xE9\nA,1,2,x\n",
         {"W1 skipped <a heading of some length \xE9> 1/0", "E1 not-utf8"}},
        {"the separator unclear", "name;pop;area;x,name,pop,area\n", {"E1 unclear <,> <;>"}},
        {"the separator given first, as spreadsheets write it",
         "sep=;\r\nnimi;rahvaarv;pindala\r\nEesti;1365,9;45227\r\n",
         {"W1 given [;]", "3-3 Eesti|1365,9|45227"}},
        {"the separator given, a header that would be unclear",
         "\nsep=,\nname;pop;area;x,name,pop,area\nA;1;2;3,B,4,5\n",
         {"W2 given [,]", "W3 skipped <name;pop;area;x> 1/0", "4-4 B|4|5"}},
        {"the separator given, a header split by another",
         "sep=\t\nname,pop,area\nA,1,2\n",
         {"W1 given [\t]", "E2 missing name [name,pop,area]", "E2 missing population [name,pop,area]",
          "E2 missing area [name,pop,area]", "W2 skipped <name,pop,area> 1/0"}},
        {"sep=; inside a quoted header field is text",
         "\"a\nsep=;\n\",name,pop,area\nx,A,1,2\n",
         {"W1 skipped <a\nsep=;\n> 1/0", "4-4 A|1|2"}},
        {"sep=; as a row is a row", "name;pop;area\nsep=;\n", {"W1 separator [;]", "E2 count 2/3"}},
        {"a number cut",
         "name,pop,area\nA," + std::string(300, '1') + ",2\n",
         {"2-2 A|" + std::string(kMostNumberText, '1') + "+|2"}},
        {"no rows", "name,pop,area\n\n", {"E1 no-rows"}},
        {"empty", "", {"E0 no-header"}},
        {"blank", "\n \t\n", {"E0 no-header"}},
    };
    return cases;
}

TEST(TableReading, SmallTables) {
    // EXPECT and not ASSERT, so one failing table does not keep the later ones from being tried.
    for (const Case& c : smallTables()) EXPECT_EQ(readAll(c.table), c.gives) << c.what;
}

// A table of random rows written with random quoting, and what a plain split of the whole text says
// the reading gives.
struct RandomTable {
    // The table as it is fed, with its quotes, separators and blank lines.
    std::string text;
    std::vector<std::string> gives;
};

// Gives up to six picks from kBytes, so at most 12 bytes, as "ä" takes two. Each pick is whole, so
// the field is valid UTF-8. The search for "\r\n" starts again after each erase, because taking
// one CR out of "\r\r\n" leaves another before the LF; CRs at the end go as well, since the row's
// own LF may come next.
std::string randomField(std::mt19937& random) {
    static const std::string kBytes[] = {"a", "Z", "ä", "1", ",", ";", "\t", "\"", "\n", " ", ".", "\r"};
    std::string field;
    for (int n = std::uniform_int_distribution<int>(0, 6)(random); n > 0; --n)
        field += kBytes[std::uniform_int_distribution<std::size_t>(0, std::size(kBytes) - 1)(random)];
    // A CR before a line end is the line end's: the line reader takes it away.
    for (std::size_t cr = field.find("\r\n"); cr != std::string::npos; cr = field.find("\r\n")) field.erase(cr, 1);
    while (!field.empty() && field.back() == '\r') field.pop_back();
    return field;
}

// Quotes the field when asked, and also when it holds a quote, an LF or the separator, which would
// otherwise change how the row is split. A quote inside is doubled: a"b is written "a""b". A lone
// CR does not force quotes.
std::string written(const std::string& field, char separator, bool quote) {
    if (!quote && field.find_first_of("\"\n"s + separator) == std::string::npos) return field;
    std::string out = "\"";
    for (const char c : field) out += c == '"' ? "\"\""s : std::string(1, c);
    return out + "\"";
}

// The reference: the whole text split as RFC 4180 says, lines of nothing but blanks between records
// skipped. Each record with its first and last line.
struct Record {
    // Both are counted from 1, and they differ when a quoted field holds an LF.
    int line = 0, lastLine = 0;
    // Starts with one empty field, so a record with n separators ends up with n + 1 fields and
    // back() is valid from the first byte on.
    std::vector<std::string> fields{""};
};

// Expects text as written() makes it: every quote that opens is closed, and nothing stands between
// a closing quote and the next separator or LF.
std::vector<Record> splitWhole(const std::string& text, char separator) {
    std::vector<Record> records;
    int line = 1;
    // Each round takes one record or one blank line and leaves i on its LF; the step then passes
    // the LF and counts the line.
    for (std::size_t i = 0; i < text.size(); ++i, ++line) {
        // The line is blank when the first byte that is no space or tab lies at or after its end.
        // In " \nA" that byte is the LF at 1, and the line ends at 1, so it is skipped. With
        // nothing but blanks left the search gives npos, which also passes. A tab-separated row of
        // unquoted empty fields counts as blank too, and no row is expected for it.
        if (text.find_first_not_of(" \t", i) >= std::min(text.find('\n', i), text.size())) {
            i = std::min(text.find('\n', i), text.size());
            continue;
        }
        Record record;
        record.line = line;
        // An LF ends the record only outside quotes; inside them it belongs to the field.
        for (bool quoted = false; i < text.size() && (quoted || text[i] != '\n'); ++i) {
            // Taken anew for every byte: emplace_back below makes another field the last one and
            // may move them all, which would leave an older reference dangling.
            std::string& field = record.fields.back();
            // A doubled quote must be tested before a single one. Otherwise its first half would
            // close the field, and a separator later in the same field would split it. The i++
            // here and the step of the loop together pass both quotes, and one is kept.
            if (quoted && text.compare(i, 2, "\"\"") == 0)
                field += text[i++];
            else if (text[i] == '"' && (quoted || field.empty()))
                quoted = !quoted;
            else if (!quoted && text[i] == separator)
                record.fields.emplace_back();
            else
                field += text[i], line += text[i] == '\n';
        }
        // The line has been moved on by each LF inside the fields, so this is where the record
        // ends, and the count goes on from there.
        record.lastLine = line;
        records.push_back(record);
    }
    return records;
}

// Writes the table first and then works out the expected list from its text through splitWhole,
// not from the fields drawn, because blank lines and LFs inside fields shift the line numbers and
// a row of blanks disappears.
RandomTable randomTable(std::mt19937& random) {
    // Both ends are included: pick(2) gives 0, 1 or 2.
    const auto pick = [&](int most) { return std::uniform_int_distribution<int>(0, most)(random); };
    const char separator = ",;\t"[pick(2)];
    // The spellings differ in case and blanks on purpose, as headings are matched without regard
    // to either. The three needed columns must stay in front of the two extra ones until the
    // resize.
    std::vector<std::string> header = {"Nimi", "population", " AREA ", "id", "notes"};
    std::shuffle(header.begin(), header.begin() + 3, random);
    // Cuts only from the extra columns: 3 keeps neither, 4 keeps "id", 5 keeps both. Shuffling all
    // five before this could drop a needed column; the shuffle after it is what mixes the extra
    // ones in.
    header.resize(3 + static_cast<std::size_t>(pick(2)));
    std::shuffle(header.begin(), header.end(), random);
    RandomTable table;
    const auto writeRow = [&](const std::vector<std::string>& fields) {
        for (std::size_t f = 0; f < fields.size(); ++f)
            table.text += (f == 0 ? "" : std::string(1, separator)) + written(fields[f], separator, pick(1) == 1);
        // One row in four, on average, is followed by a line with a single space, which gives no
        // row but moves the numbers of all later lines.
        table.text += pick(3) == 0 ? "\n \n" : "\n";
    };
    writeRow(header);
    for (int n = pick(8); n > 0; --n) {
        std::vector<std::string> fields;
        // As many fields as the header has, so no note about the count is ever expected.
        for (std::size_t f = 0; f < header.size(); ++f) fields.push_back(randomField(random));
        writeRow(fields);
    }
    const std::vector<Record> records = splitWhole(table.text, separator);
    // The notes about the header come before the first row, this one ahead of the skipped columns.
    // A comma is the usual separator and gets no note.
    if (separator != ',') table.gives.push_back("W1 separator ["s + separator + "]");
    std::string skipped;
    // In the order of the shuffled header, since the note lists the columns as they stand in the
    // file.
    for (const std::string& h : header)
        if (h == "id" || h == "notes") skipped += " <" + h + ">";
    if (!skipped.empty())
        table.gives.push_back("W1 skipped" + skipped + " " + std::to_string(header.size() - 3) + "/0");
    // Looks for the exact spelling in header, whose order is that of the fields in each record.
    // The three names asked for are never cut from the header, so the search cannot come to its
    // end.
    const auto at = [&](const Record& r, const char* name) {
        return r.fields[static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin())];
    };
    // Record 0 is the header. No '+' is put after a number, as the fields drawn are too short to
    // be cut.
    for (std::size_t r = 1; r < records.size(); ++r)
        table.gives.push_back(std::to_string(records[r].line) + "-" + std::to_string(records[r].lastLine) + " " +
                              at(records[r], "Nimi") + "|" + at(records[r], "population") + "|" +
                              at(records[r], " AREA "));
    // Also true when rows were written but all of them were blank.
    if (records.size() == 1) table.gives.push_back("E1 no-rows");
    return table;
}

TEST(TableReading, RandomTablesAsAPlainSplitSaysThem) {
    // A fixed seed gives the same tables on each run with the same standard library, so a failure
    // can be repeated. The table itself is printed with it.
    std::mt19937 random(31);
    for (int round = 0; round < 3000; ++round) {
        const RandomTable table = randomTable(random);
        ASSERT_EQ(readAll(table.text), table.gives) << table.text;
    }
}

// Compares two readings of the same bytes instead of an expected list, so it also works for texts
// whose right result nobody has worked out.
TEST(TableReading, PiecesGiveWhatTheWholeGives) {
    std::mt19937 random(4180);
    // The generator runs on through the rounds, so the 20 readings of a table are cut at different
    // places.
    for (const Case& c : smallTables())
        for (int round = 0; round < 20; ++round) ASSERT_EQ(readAll(c.table, &random), readAll(c.table)) << c.what;
    for (int round = 0; round < 1000; ++round) {
        const std::string text = randomTable(random).text;
        ASSERT_EQ(readAll(text, &random), readAll(text)) << text;
    }
    // Bytes of every kind in any order: the notes and their lines too.
    static const std::string kBytes[] = {"name", "pop", "area", ",",    ";",    "\t",   "\"",   "\n",   "\r",
                                         " ",    "\0"s, "\xEF", "\xBB", "\xBF", "\xC3", "\xA4", "\xFF", "1"};
    // Up to 40 picks make mostly broken tables: open quotes, cut sequences, half a byte-order
    // mark, zero bytes.
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int n = std::uniform_int_distribution<int>(0, 40)(random); n > 0; --n)
            text += kBytes[std::uniform_int_distribution<std::size_t>(0, std::size(kBytes) - 1)(random)];
        ASSERT_EQ(readAll(text, &random), readAll(text)) << text;
    }
}

// A skipped column of 10 MB is never stored, in a header field or in a row; a number's text is kept to
// its bound; only the name may be as long as the file says.
TEST(TableReading, HoldsOnlyTheKeptFields) {
    std::vector<std::string> out;
    TableReading reading = tableReading({&out, showRow, showNote});
    // 65,536 bytes, so 160 chunks make 10,485,760.
    const std::string chunk(1 << 16, 'x');
    const auto feedLong = [&](const char* before, std::size_t chunks) {
        readTable(reading, before, std::char_traits<char>::length(before));
        for (std::size_t i = 0; i < chunks; ++i) readTable(reading, chunk.data(), chunk.size());
    };
    // Adds up capacities, not sizes: a string that grew to 10 MB and was then cleared would have
    // size 0 and still hold the memory. The splits are counted as well, since the header is kept
    // there while its separator is being found.
    const auto held = [&] {
        std::size_t bytes =
            reading.row.nimi.capacity() + reading.row.rahvaarv.capacity() + reading.row.pindala.capacity();
        for (const TableSplit& s : reading.splits) {
            bytes += s.heading.capacity() + s.text.capacity();
            for (const std::string& o : s.others) bytes += o.capacity();
        }
        return bytes;
    };
    feedLong("name,pop,area,", 160);
    // Asked before endTableLine, when the long field is still open: a reading that stored it and
    // let it go at the line's end would fail here.
    EXPECT_LT(held(), 4096u);
    endTableLine(reading);
    feedLong("Eesti,1365.9,45227,", 160);
    EXPECT_LT(held(), 4096u);
    endTableLine(reading);
    // Now the long field is the population, which is kept, but only up to its bound.
    feedLong("Eesti,", 160);
    readTable(reading, ",1", 2);
    EXPECT_LT(held(), 4096u);
    EXPECT_EQ(reading.row.rahvaarv.size(), kMostNumberText);
    EXPECT_TRUE(reading.row.rahvaarvCut);
    // This row has three fields under a header of four, so it ends in a note about the count and
    // not in a row.
    endTableLine(reading);
    feedLong("", 160);
    // The comma at the end opens an empty fourth field, without which this row would be refused
    // too.
    readTable(reading, ",1,2,", 5);
    // 160 times 65,536 bytes, the whole name. It is checked before the line ends, while the row is
    // still being filled.
    EXPECT_EQ(reading.row.nimi.size(), 160u << 16);
    endTableLine(reading);
    finishTable(reading);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], "W1 skipped <" + std::string(kMostHeaderText, 'x') + "> 1/0");
}

// The line is given without its LF. One separator must give all three columns, so "name;pop,area"
// is no header; neither is one with a field like "<x>", even beside all three, nor one with an
// open quote. A "sep=" line counts when it names a semicolon or a tab and nothing follows.
TEST(TableReading, IsTableHeader) {
    const std::pair<std::string, bool> cases[] = {
        {"name,pop,area", true},
        {"nimi;rahvaarv;pindala", true},
        {"\xEF\xBB\xBF Country\tPopulation\tKM2", true},
        {"\"name\",\"pop\",\"area\",\"gdp\"", true},
        {"id,riik,area_km2,population", true},
        {"name,pop", false},
        {"name;pop,area", false},
        {"<riigid>", false},
        {"name,pop,area,<x>", false},
        {"\"name,pop,area", false},
        {"", false},
        {"sep=;", true},
        {"sep=\t", true},
        {"sep=|", false},
        {"sep=;;", false},
    };
    for (const auto& [line, header] : cases) EXPECT_EQ(isTableHeader(line), header) << line;
}

// The table's first bytes are UTF-8, or it is refused whole; a sequence cut off where the bytes looked
// at end is no sign. (Whether a file is UTF-16 or UTF-32 is decided before a table is read: file_kind.)
TEST(TableReading, FirstBytesNotUtf8) {
    const std::pair<std::string, bool> cases[] = {
        {"name,pop,area\n"s, true},
        {"N\xC3\xA4me,pop,area,aaaaaaaaaaaaaaaaa\xE2\x82\xAC\n"s, true},  // a sequence across the 32nd byte
        {"N\xE4me,pop"s, false},
        {"\xC0\xAE"s, false},          // an overlong form
        {"\xED\xA0\x80"s, false},      // a surrogate
        {"\xE0\x9F\xBF"s, false},      // an overlong form of three bytes
        {"\xF4\x90\x80\x80"s, false},  // beyond U+10FFFF
        {"\xF0\x9F\x98\x80\xED\x9F\xBF\xEF\xBF\xBF,pop,area\n"s, true},
    };
    for (const auto& [bytes, utf8] : cases) {
        // Only the first result is looked at, and only for being this refusal: the valid texts may
        // go on to give other notes, such as "no-rows" for a header alone.
        const std::vector<std::string> got = readAll(bytes);
        EXPECT_EQ(!got.empty() && got[0] == "E1 encoding [another encoding than UTF-8]", !utf8) << bytes;
    }
}

// Compares whole sentences, so any change of wording in describe has to be made here too.
TEST(TableReading, EachKindsSentence) {
    const auto note = [](TableNoteKind kind, std::string text = "", std::vector<std::string> names = {},
                         TableColumn column = TableColumn::kName, std::uint64_t fields = 0,
                         std::uint64_t expected = 0) {
        TableNote n;
        n.kind = kind;
        n.line = 3;
        n.lastLine = 9;
        n.text = text;
        n.names = names;
        n.column = column;
        n.fields = fields;
        n.expected = expected;
        return n;
    };
    using enum TableNoteKind;
    // Some kinds have more than one wording. For skipped columns, fields is the number of all of
    // them and names holds those listed: 40 with one name gives "and 39 more", 2 with two names
    // gives no rest. A missing column with a name in names was asked for by an option, and the
    // sentence then speaks of that option. One field is "1 field", four are "4 fields".
    const std::pair<TableNote, std::string> cases[] = {
        {note(kNotUtf8File, "UTF-16, little-endian"),
         "the file is not UTF-8: it looks like UTF-16, little-endian; give --encoding utf-16le, or save it as UTF-8"},
        {note(kNotUtf8File, "UTF-16, big-endian"),
         "the file is not UTF-8: it looks like UTF-16, big-endian; give --encoding utf-16be, or save it as UTF-8"},
        {note(kNotUtf8File, "UTF-32, little-endian"),
         "the file is not UTF-8: it looks like UTF-32, little-endian; save it as UTF-8"},
        {note(kNotUtf8File, "another encoding than UTF-8"),
         "the file is not UTF-8: it looks like another encoding than UTF-8; give --encoding windows-1252 if a "
         "Windows program saved it (or the encoding it is in), or save it as UTF-8"},
        {note(kNoHeader), "the file holds no table: every line is blank"},
        {note(kSeparator, ";"), "the fields are separated by ';', as the header is"},
        {note(kSeparator, "\t"), "the fields are separated by a tab, as the header is"},
        {note(kSeparatorGiven, ";"), "the fields are separated by ';', as this line \"sep=;\" says: it is no row"},
        {note(kSeparatorGiven, "\t"), "the fields are separated by a tab, as this line \"sep=\\t\" says: it is no row"},
        {note(kSeparatorUnclear, "", {",", "\t"}),
         "the header names the name, population and area columns both when split by ',' and by a tab: which "
         "one separates the fields is unclear; put the header's fields in double quotes"},
        {note(kSkippedColumns, "", {"id", "gdp"}, TableColumn::kName, 2), "columns skipped: \"id\", \"gdp\""},
        {note(kSkippedColumns, "", {"id"}, TableColumn::kName, 40), "columns skipped: \"id\" and 39 more"},
        {note(kSkippedColumns, "", {"\x1B[31mred", "p\xE2\x80\xAEx"}, TableColumn::kName, 2),
         "columns skipped: \"\\x1B[31mred\", \"p\\u202Ex\""},  // escaped as all text from a file
        {note(kNameChosen, "name", {"country", "riik"}),
         "the name is read from the column \"name\", not from \"country\" or \"riik\""},
        {note(kColumnTwice, "", {"pop", "Population"}, TableColumn::kPopulation),
         "the population could be read from each of the columns \"pop\" and \"Population\": keep one, or "
         "rename the others"},
        {note(kMissingColumn, "name;pop", {}, TableColumn::kArea),
         "the header \"name;pop\" has no area column: head it \"pindala\", \"area\", \"area_km2\" or \"km2\", or "
         "give its heading with --area-column"},
        {note(kMissingColumn, "name;pop;area", {"nimi2"}, TableColumn::kName),
         "the header \"name;pop;area\" has no column headed \"nimi2\", as --name-column gives: give it one of the "
         "header's headings"},
        {note(kFieldCount, "", {}, TableColumn::kName, 4, 3),
         "this row has 4 fields and the header 3: a field that holds the separator (an unquoted 45,227 in a comma "
         "table) must be in double quotes"},
        {note(kFieldCount, "", {}, TableColumn::kName, 1, 3),
         "this row has 1 field and the header 3: a field or a separator is missing"},
        {note(kTextAfterQuote, "", {}, TableColumn::kArea),
         "the area field has text after its closing double quote, read as part of it"},
        {note(kOpenQuote),
         "a double quote opened here is never closed: lines 3 to 9 are read as one field, and no row after it "
         "is read"},
        {note(kNotUtf8),
         "this row holds bytes that are not UTF-8: give --encoding windows-1252 if a Windows program saved the table "
         "(or the encoding it is in), or save it as UTF-8"},
        {note(kNoRows), "the table has a header and no rows"},
        {note(kCrLineEnds),
         "the lines end in a CR alone, as old Mac files have them, and a table is read by LF or CR LF: save it with "
         "those"},
        {note(kAreaUnit, "Area (mi\xC2\xB2)"),
         "the area column \"Area (mi\xC2\xB2)\" names another unit than km², and the layout holds km²: give the areas "
         "in km²"},
    };
    for (const auto& [n, sentence] : cases) EXPECT_EQ(describe(n), sentence) << kKinds[static_cast<int>(n.kind)];
}

}  // namespace
