// Tests of what a file is: the look of its first bytes, the decision on small files, and the check and
// --fix deciding alike on random ones.
#include "file_kind.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "check.h"
#include "country_files.h"

namespace {

using namespace std::string_literals;

// The cases are std::string with the s suffix wherever they hold NULs, since a plain literal would
// end at its first one. The UTF-32 little-endian mark begins with the two bytes of the UTF-16 one,
// so FF FE 00 00 must be told as UTF-32 and not as UTF-16 with a NUL after it.
TEST(FileKind, Utf16Or32Look) {
    const std::pair<std::string, std::string> cases[] = {
        {"name,pop,area\n"s, ""},
        {"N\xE4me,pop"s, ""},
        {"\xFF\xFEn\0"s, "UTF-16, little-endian"},
        {"\xFE\xFF\0n"s, "UTF-16, big-endian"},
        {"n\0a\0m\0e\0"s, "UTF-16, little-endian"},
        {"\0n\0a\0m\0e"s, "UTF-16, big-endian"},
        {"\xFF\xFE\0\0n\0\0\0"s, "UTF-32, little-endian"},
        {"n\0\0\0a\0\0\0"s, "UTF-32, little-endian"},
        {"\0\0\0n\0\0\0a"s, "UTF-32, big-endian"},
    };
    for (const auto& [bytes, look] : cases) EXPECT_EQ(utf16Or32Look(bytes), look) << bytes;
}

// The file's lines as the report's reading splits them, and the decision.
FileDecision decide(std::string_view bytes) {
    FileDecision d;
    // Empty input skips the loop, so its kind comes from seeFileEnd alone. Input ending in LF
    // leaves nothing after it, so no extra empty line is seen.
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        std::string_view line = bytes.substr(0, lf);
        // Only a CR right before an LF belongs to the line end. One inside a line, or at the end
        // of a last line without LF, stays in the line's bytes.
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        seeFilePiece(d, line.data(), line.size());
        seeFileLineEnd(d);  // a last line without LF counts
        // Without this the loop would not end: npos + 1 wraps to 0, and nothing would be removed
        // from bytes.
        if (lf == std::string_view::npos) break;
        bytes.remove_prefix(lf + 1);
    }
    seeFileEnd(d);
    return d;
}

// Little-endian without a mark, for ASCII text only: "<a>" becomes the six bytes '<' 0 'a' 0 '>'
// 0. The s suffix keeps the NUL and makes the + join strings.
std::string utf16(std::string_view text) {
    std::string out;
    for (const char c : text) out += c + "\0"s;
    return out;
}

TEST(FileKind, SmallFiles) {
    using enum FileKind;
    const struct {
        const char* what;
        std::string bytes;
        FileKind kind;
        // The expected FileDecision::line, counted from 1 with blank lines included: a header
        // after three blank lines is told at 4. Markup leaves it 0.
        std::uint64_t line;
    } cases[] = {
        {"the layout", "<riigid>\n<riik>\n", kMarkup, 0},
        {"a table", "name,pop,area\nA,1,2\n", kTable, 1},
        {"a table after blank lines and a byte-order mark", "\n \n\xEF\xBB\xBF\t\nname;pop;area\n", kTable, 4},
        {"a header lacking a column, then a row", "Country Name,Population,Area\nA,1,2\n", kTable, 1},
        {"... and nothing after it", "Country Name,Population,Area", kTable, 1},
        {"a title line, then markup", "Riigid, 2023\n\n<riigid>\n", kMarkup, 0},
        {"a '<' after a CR on the first line: markup", "a,b\r<x>\n", kMarkup, 0},
        {"a header after a CR: a table unless markup follows", "Riigid\rname,pop,area\rA,1,2\r", kTable, 1},
        {"past 64 KiB undecided: markup", std::string(1 << 16, ',') + "x\nname,pop,area\n", kMarkup, 0},
        {"UTF-16 with a byte-order mark", "\xFF\xFE" + utf16("<riigid>\n"), kUtf16Or32, 1},
        {"UTF-16 after a blank line", utf16("\n<riigid>\n<riik>\n"), kUtf16Or32, 1},
        {"UTF-16 in a short file", utf16("<a>"), kUtf16Or32, 1},
        // The first 32 bytes decide, not the first line's alone.
        {"a NUL in a short first line", "x\0,\nEesti,1,2\nLati,3,4\nMore,5,6\n"s, kTable, 1},
        {"empty", "", kMarkup, 0},
    };
    for (const auto& c : cases) {
        const FileDecision d = decide(c.bytes);
        EXPECT_EQ(d.kind, c.kind) << c.what;
        EXPECT_EQ(d.line, c.line) << c.what;
    }
}

// The check and --fix decide alike: the check's one error for a table or UTF-16 comes exactly where --fix
// reads a table or refuses UTF-16.
TEST(FileKind, TheCheckAndFixDecideAlike) {
    // A fixed seed, with % in place of a library distribution, gives the same files on every
    // standard library, so a failing round can be run again.
    std::mt19937 random(39);
    static const char* const kPieces[] = {
        "<", ",", ";", "\t", "\r", " ", "\0", "x", "1", "name,pop,area", "\xEF\xBB\xBF", "\xFF\xFE", "<riik>", "\n"};
    int tables = 0, wide = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string bytes;
        for (int n = static_cast<int>(random() % 40); n > 0; --n) {
            const char* piece = kPieces[random() % std::size(kPieces)];
            // The "\0" piece looks like an empty C string through its pointer, so it is put in as
            // one NUL byte by hand; otherwise no file would hold a NUL.
            bytes += *piece == '\0' ? "\0"s : std::string(piece);
        }
        struct Seen {
            // Stays kCount when the check tells neither kind, which is read below as markup.
            FindingKind whole = FindingKind::kCount;
        } seen;
        LineInput in = memoryInput(bytes);
        checkCountries(in, 3, {&seen, [](void* context, const Finding& f) {
                                   if (f.kind == FindingKind::kTable || f.kind == FindingKind::kNotUtf8)
                                       static_cast<Seen*>(context)->whole = f.kind;
                                   return true;
                               }});
        if (encodingSaid(bytes).encoding != Encoding::kUtf8) continue;  // --fix reads it decoded: UTF-16 by its mark
        FixOptions options;
        options.units.thousands = true;
        // The check has read the first input to its end, so --fix gets a fresh one over the same
        // bytes.
        LineInput again = memoryInput(bytes);
        const FixResult fixed =
            fixCountries(again, options, {nullptr, [](void*, const char*, std::size_t) { return true; }},
                         {nullptr, [](void*, const Finding&) { return true; }});
        const FileKind said = seen.whole == FindingKind::kTable     ? FileKind::kTable
                              : seen.whole == FindingKind::kNotUtf8 ? FileKind::kUtf16Or32
                                                                    : FileKind::kMarkup;
        // fixed.input is set once the input is read, whether or not the file is then refused, so
        // random contents that cannot be written still compare.
        ASSERT_EQ(fixed.input, said) << bytes;
        tables += said == FileKind::kTable;
        wide += said == FileKind::kUtf16Or32;
    }
    // Agreement alone would also pass if nearly every random file were markup; these floors make
    // sure that tables and wide text came up. Changing the pieces or the seed can move the counts.
    EXPECT_GT(tables, 200);
    EXPECT_GT(wide, 20);
}

}  // namespace
