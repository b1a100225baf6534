// Tests of the markup scanner: what pieces of markup it gives for bytes, in pieces of any size.
#include "markup.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// What the scanner gives for a file, fed line by line in pieces of `piece` bytes (0: whole), the text
// of values wanted throughout: "<a", "@b", ">", "/>", "</a", "'text'", "!" for markup; the text of
// neighbouring pieces joined.
std::string scanned(std::string_view file, std::size_t piece = 0, MarkupScan* end = nullptr) {
    MarkupScan scan;
    // Set before the first byte is fed, so that text outside tags comes out as kText from the
    // start; values are asked for one by one below.
    scan.wantText = true;
    std::string out;
    const auto feed = [&](const char* p, const char* stop) {
        // One piece can hold several tags, so the same piece is asked again until kNone says it is
        // used up. What is unfinished then stays in scan for the next piece.
        for (Markup m; (m = nextMarkup(scan, p, stop)) != Markup::kNone;) {
            const std::string name(nameText(scan.name));
            switch (m) {
                case Markup::kStart: out += " <" + name; break;
                case Markup::kAttribute:
                    out += " @" + name;
                    // Asked for at each attribute, before the next call, so that the quoted value
                    // following the name comes as kText.
                    scan.wantValue = true;
                    break;
                case Markup::kStartEnd: out += scan.selfClosing ? " />" : " >"; break;
                case Markup::kEnd: out += " </" + name; break;
                case Markup::kText:
                    // Text cut by a piece's end comes in several kText. The closing quote is taken
                    // off and written again after the new bytes: " 'x'" and then "y" give " 'xy'".
                    // Without this the result would change with the piece size.
                    if (out.empty() || out.back() != '\'')
                        out += " '";
                    else
                        out.pop_back();
                    out += std::string(scan.text) + "'";
                    break;
                case Markup::kMarkup: out += " !"; break;
                // The loop has ended before this value gets here; the case only makes the switch
                // complete.
                case Markup::kNone: break;
            }
        }
    };
    // The break below ends this loop. A file ending in a line end gets one more round with an
    // empty line: for "a\n" at becomes 2, lf is 2 as well, and nothing is fed.
    for (std::size_t at = 0; at <= file.size();) {
        const std::size_t lf = std::min(file.find('\n', at), file.size());
        for (std::size_t p = at; p < lf;) {
            // A line's last piece may be shorter: 5 bytes in pieces of 2 are fed as 2, 2 and 1.
            const std::size_t size = piece == 0 ? lf - p : std::min(piece, lf - p);
            feed(file.data() + p, file.data() + p + size);
            p += size;
        }
        if (lf == file.size()) break;
        static constexpr char kLineEnd[] = "\n";
        // The line end is a piece of its own, one byte without the array's closing zero, so no
        // piece spans two lines whatever its size.
        feed(kLineEnd, kLineEnd + 1);
        // Called once for each line end, after its byte was fed; a last line without a line end
        // gets no call.
        endMarkupLine(scan);
        at = lf + 1;
    }
    finishMarkup(scan);
    // Copied after finishMarkup, so that the caller sees the state at the end of the file.
    if (end != nullptr) *end = scan;
    return out;
}

TEST(Markup, WhatBytesAreReadAs) {
    struct {
        const char* what;
        std::string file;
        std::string says;
    } const cases[] = {
        {"tags, text, an end tag", "<a>x</a>", " <a > 'x' </a"},
        {"a self-closing tag, attributes quoted either way", "<a b=\"1\" c = '2'/>", " <a @b '1' @c '2' />"},
        {"an unquoted value is no value", "<a b=1 c>", " <a @b @c >"},
        {"a tag over lines, a line end as text", "<a\nb='x\ny'>z\n", " <a @b 'x\ny' > 'z\n'"},
        {"comments, instructions, CDATA: markup, CDATA's content text", "<!-- <a> --><?pi x?><![CDATA[<b>]]]>",
         " ! ! ! '<b>]'"},
        {"a '<' that begins nothing is text", "a < b <1 </ c", " 'a < b <1 </ c'"},
        {"markup begun at a line's end is text", "<!-\n-", " '<!-\n-'"},
        {"a tag left open ends at the next one", "<a b<c>", " <a @b > <c >"},
        {"an end tag left open ends at the next one", "</a <b>", " </a <b >"},
        {"a DOCTYPE with a subset holding > and ] in quotes and a comment",
         "<!DOCTYPE a [<!ENTITY x \"]>\"><!-- ] > -->]><b>", " ! <b >"},
        {"-- then a line end does not close a comment", "<!-- --\n> x --><a>", " ! <a >"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scanned(c.file), c.says) << c.what;
        // With pieces of 1 byte each delimiter, such as --> or <![CDATA[, is cut at every place it
        // can be, so a match begun must live on in scan between calls.
        for (std::size_t piece = 1; piece <= 5; ++piece) EXPECT_EQ(scanned(c.file, piece), c.says) << c.what;
    }
}

TEST(Markup, TellsTheFileAsAWhole) {
    MarkupScan end;
    scanned("\xEF\xBB\xBF<?xml version='1.0'?>\n<a/>\n<?XML?>", 0, &end);
    EXPECT_TRUE(end.byteOrderMark);
    EXPECT_EQ(end.declarationLine, 1u);
    EXPECT_EQ(end.open, OpenMarkup::kNone);
    // Markup left open to the end of the file: what, since which line, and whether it swallows tags.
    struct {
        std::string file;
        OpenMarkup open;
        // Lines count from 1; a tag of 0 means that no tag was met inside the open markup, as with
        // <!ELEMENT x> in the DOCTYPE.
        std::uint64_t since, tag;
    } const cases[] = {
        {"<a>\n<!-- x\n<riik>\n", OpenMarkup::kComment, 2, 3},
        {"<a>\n<!-- x\ny\n", OpenMarkup::kComment, 2, 0},
        {"<![CDATA[\n</a>", OpenMarkup::kCData, 1, 2},
        {"<a b=\"\n<c>", OpenMarkup::kQuote, 1, 2},
        {"<?pi\n<c>", OpenMarkup::kInstruction, 1, 2},
        {"<!DOCTYPE a [\n<!ELEMENT x>", OpenMarkup::kDoctype, 1, 0},
        {"<!-- <a> -->", OpenMarkup::kNone, 0, 0},
    };
    for (const auto& c : cases) {
        scanned(c.file, 2, &end);
        EXPECT_EQ(end.open, c.open) << c.file;
        // With nothing left open the row's two lines are only fillers and are not compared.
        if (c.open == OpenMarkup::kNone) continue;
        EXPECT_EQ(end.openLine, c.since) << c.file;
        EXPECT_EQ(end.tagInOpen, c.tag) << c.file;
    }
}

// Random fragments: any pieces give what the whole gives, and nothing hangs.
TEST(Markup, PiecesOfAnySizeGiveTheSame) {
    // Delimiters stand here whole and as single characters, so they also arise by chance from
    // parts, and broken ones such as "<!-" come up too.
    static const char* const kFragments[] = {
        "<", ">",  "/",   "!",    "-",   "?",         "[",   "]",  "\"", "'",         "=",     " ",       "\n",
        "a", "<a", "</a", "<!--", "-->", "<![CDATA[", "]]>", "<?", "?>", "<!DOCTYPE", "&amp;", "\xC3\xA4"};
    // A fixed seed gives the same files on each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        std::string file;
        // From 0 to 39 fragments; the empty file is among the cases.
        for (int i = static_cast<int>(random() % 40); i > 0; --i) file += kFragments[random() % std::size(kFragments)];
        const std::string whole = scanned(file);
        ASSERT_EQ(scanned(file, 1 + random() % 4), whole) << file;
    }
}

// A name as a message shows it: whole up to the bytes kept, else cut at a character boundary and marked.
TEST(ShownName, ACutNameIsMarkedAndNeverSplitsACharacter) {
    // 64 bytes are kept, so 63 letters put the next character across the limit: of é only the
    // first byte would fit, and it is dropped with the rest. The mark is U+2026, added beyond the
    // 64 bytes.
    const std::string a63(63, 'a');
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"riik", "riik"},
        {std::string(64, 'r'), std::string(64, 'r')},
        {std::string(65, 'r'), std::string(64, 'r') + "\xE2\x80\xA6"},
        {a63 + "\xC3\xA9", a63 + "\xE2\x80\xA6"},                           // é cut after its lead
        {a63.substr(1) + "\xE2\x80\xA8x", a63.substr(1) + "\xE2\x80\xA6"},  // U+2028 cut after two
        {a63.substr(3) + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", a63.substr(3) + "\xF0\x9F\x98\x80\xE2\x80\xA6"},  // whole
        {std::string(62, 'a') + "\xC3\xA9" + "b", std::string(62, 'a') + "\xC3\xA9\xE2\x80\xA6"},
    };
    for (const auto& c : cases) {
        MarkupScan scan;
        const std::string tag = "<" + c.name + ">";
        const char* p = tag.data();
        // The whole tag is one piece, and its first markup must be the start tag, or scan.name
        // would not hold the name to show.
        const Markup m = nextMarkup(scan, p, tag.data() + tag.size());
        ASSERT_EQ(m, Markup::kStart) << c.name;
        EXPECT_EQ(shownName(scan.name), c.shown) << c.name;
    }
}

}  // namespace
