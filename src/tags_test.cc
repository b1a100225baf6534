// Tests of the tag reading: files and the countries they say, numbers as a person reads them.
#include "tags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "number.h"

namespace {

using namespace std::string_literals;

// What one file says: the countries in the order the reading hands them over, filled by keep, and
// what finishTags returns. The list of countries is complete only once finishTags has run, since a
// country still open at the end is handed over there.
struct Read {
    std::vector<TagCountry> countries;
    TagFile file;
};

// The country callback of a TagSink. The context is the address of the vector that the sink was
// built with, so that vector has to stay in place until finishTags returns. Countries are appended
// as they come, so their order is the order in which they ended.
void keep(void* context, TagCountry&& country) {
    static_cast<std::vector<TagCountry>*>(context)->push_back(std::move(country));
}

// Feeds bytes as the checker does: line by line, without the line ends (LF, and a CR before it),
// each line in pieces of `piece` bytes (0: whole), or of random sizes when `random` is set.
Read readFile(std::string_view bytes, std::size_t piece = 0, std::mt19937* random = nullptr) {
    Read read;
    // The sink's found stays null here, so findings of the reading are not collected, only
    // countries. The sink points into read, which outlives reading: both are locals of this
    // function and the last callback runs inside finishTags.
    TagReading reading = tagReading({&read.countries, keep});
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        // Without another LF, lf is npos and substr takes all that is left, so the last line needs
        // no case of its own.
        std::string_view line = bytes.substr(0, lf);
        // One CR is dropped, and just where an LF follows it: "a\r\n" is fed as "a", "a\r\r\n" as
        // "a\r", and "a\r" at the end of the file keeps its CR as text.
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        // An empty line makes no call of readTags at all; the reading learns of it from endTagLine
        // alone.
        while (!line.empty()) {
            std::size_t size = piece == 0 ? line.size() : piece;
            // A set random takes the place of piece. Sizes from 0 to 9 are drawn, so calls with no
            // bytes are tried as well; the loop still ends, as the other draws move it on.
            if (random != nullptr) size = std::uniform_int_distribution<std::size_t>(0, 9)(*random);
            size = std::min(size, line.size());
            readTags(reading, line.data(), size);
            line.remove_prefix(size);
        }
        // A last line without an LF is left unended, so finishTags meets bytes of a line that
        // never got its endTagLine. A file that ends in an LF leaves the loop by its condition
        // instead, so no empty line is added: "\n" is one line, not two.
        if (lf == std::string_view::npos) break;
        endTagLine(reading);
        bytes.remove_prefix(lf + 1);
    }
    // This has to come before read is returned: it hands a country cut by the end of the file to
    // keep, so it may still add to read.countries.
    read.file = finishTags(reading);
    return read;
}

// Writes text in quotes on one line, so that an expected string can show line ends and lone CRs.
// The backslash is escaped too, or a text holding a backslash and an n would look the same as one
// holding a line end. Other bytes, a zero byte among them, pass as they are.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '"' || c == '\\')
            out += "\\"s + c;
        else
            out += c;
    }
    return out + "\"";
}

// A span on one line is written as a single number: (3, 3) gives "3" and (2, 6) gives "2-6".
std::string lines(std::uint64_t line, std::uint64_t endLine) {
    return std::to_string(line) + (endLine == line ? "" : "-" + std::to_string(endLine));
}

// Every field that matters, the usual values left out: 'nimi 3 "Eesti"', '2-6 [unclosed] ...'.
std::string describe(const TagText& value, int field) {
    // The order is that of the index into TagCountry::values, which is also the first index into
    // kValueWords: 0, 1, 2. A changed order would name the wrong value in the expected texts.
    static const char* const kNames[] = {"nimi", "rahvaarv", "pindala"};
    // An absent value adds nothing, while a present but empty one still shows: <nimi></nimi> gives
    // nimi 1 "". That keeps an element without text apart from no element.
    if (!value.present) return "";
    // The leading blank lets the caller join values without a separator. The cdata and unit
    // members are not written here, so a difference in them does not show in these texts; the test
    // of lines read at once adds cdata itself.
    std::string out = " "s + kNames[field] + " " + lines(value.line, value.endLine) + " " + quoted(value.text);
    // Alias 0 is the layout's own word and goes unsaid. Another is shown by its word rather than
    // its number: a <name> element gives [as name].
    if (value.alias != 0) out += " [as "s + std::string(kValueWords[field][value.alias]) + "]";
    if (value.capital) out += " [capital]";
    if (value.attribute) out += " [attribute]";
    if (value.reference) out += " [reference]";
    if (value.markup) out += " [markup]";
    if (value.unclosed) out += " [unclosed]";
    if (value.cut) out += " [cut]";
    if (value.unclear) out += " [unclear " + std::to_string(value.unclearLine) + "]";
    return out;
}

// Puts the lines first, then the marks, then the values in index order, whatever order the file
// had them in. The expected strings depend on this order, so a mark added in the middle changes
// them. The members depth and others are not shown.
std::string describe(const TagCountry& country) {
    std::string out = lines(country.line, country.endLine);
    if (!country.tag.empty()) out += " <" + country.tag + ">";
    if (country.cut) out += " [cut]";
    if (country.unclosed) out += " [unclosed]";
    if (country.afterList) out += " [after list]";
    if (country.outsideList) out += " [outside list]";
    for (int i = 0; i < kFields; ++i) out += describe(country.values[i], i);
    return out;
}

std::string describe(const TagFile& file) {
    std::string out = "lines " + std::to_string(file.lines);
    if (file.byteOrderMark) out += " bom";
    if (file.declarationLine != 0) out += " declaration " + std::to_string(file.declarationLine);
    if (file.listLine != 0) out += " list " + std::to_string(file.listLine);
    if (file.listEndLine != 0) out += " list end " + std::to_string(file.listEndLine);
    return out;
}

std::vector<std::string> describe(const Read& read) {
    std::vector<std::string> out;
    for (const TagCountry& country : read.countries) out.push_back(describe(country));
    out.push_back(describe(read.file));
    return out;
}

// Used with a 1 or a 2 after it, to make two names that differ only in their 101st byte. Taking
// them for the same name needs no more than a comparison that stops earlier.
const std::string kLong(100, 'x');

// One file and what it is expected to say, in the very format of describe(const Read&). The what
// text is printed when the comparison fails.
struct FileCase {
    const char* what;
    std::string file;
    std::vector<std::string> says;  // the countries, then the file as a whole
};

// The table is built once, on the first call, and shared by the tests that use it. To add a case,
// write the countries in the order they end, not the order they start, and the file's own string
// last, even where no country is expected.
const std::vector<FileCase>& fileCases() {
    static const std::vector<FileCase> cases = {
        {"the sample's layout",
         "<riigid>\n<riik>\n<nimi>Eesti</nimi>\n<rahvaarv>1365,9</rahvaarv>\n<pindala>45227</pindala>\n</riik>\n"
         "<riik>\n<nimi>Läti</nimi>\n<rahvaarv>1883,0</rahvaarv>\n<pindala>64589</pindala>\n</riik>\n</riigid>\n",
         {"2-6 nimi 3 \"Eesti\" rahvaarv 4 \"1365,9\" pindala 5 \"45227\"",
          "7-11 nimi 8 \"Läti\" rahvaarv 9 \"1883,0\" pindala 10 \"64589\"", "lines 12 list 1 list end 12"}},
        {"the whole list on one line, without a last line end",
         "<riigid><riik><nimi>Eesti</nimi><rahvaarv>1365,9</rahvaarv><pindala>45227</pindala></riik></riigid>",
         {"1 nimi 1 \"Eesti\" rahvaarv 1 \"1365,9\" pindala 1 \"45227\"", "lines 1 list 1 list end 1"}},
        {"any order, several on a line, one over several lines, indented, blank lines",
         "<riigid>\n\n  <riik>\t<pindala>45227</pindala> <nimi>Eesti</nimi>\n\n    <rahvaarv>\n1365,9\n"
         "</rahvaarv></riik>\n</riigid>",
         {"3-7 nimi 3 \"Eesti\" rahvaarv 5-7 \"\\n1365,9\\n\" pindala 3 \"45227\"", "lines 8 list 1 list end 8"}},
        {"CR LF line ends are line ends, a lone CR is text",
         "<riigid>\r\n<riik>\r\n<nimi>Ee\rsti</nimi>\r\n<rahvaarv>\r\n1,5</rahvaarv>\r\n</riik>\r\n</riigid>\r\n",
         {"2-6 nimi 3 \"Ee\\rsti\" rahvaarv 4-5 \"\\n1,5\"", "lines 7 list 1 list end 7"}},
        {"a byte-order mark and a declaration",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<riigid>\n<riik><nimi>A</nimi></riik>\n</riigid>\n",
         {"3 nimi 3 \"A\"", "lines 4 bom declaration 1 list 2 list end 4"}},
        {"two bytes of a byte-order mark are none",
         "\xEF\xBB<riigid><riik/></riigid>",
         {"1", "lines 1 list 1 list end 1"}},
        {"a byte-order mark only at the very start",
         "\n\xEF\xBB\xBF<riigid><riik/></riigid>",
         {"2", "lines 2 list 2 list end 2"}},
        {"declarations: any case, a line end after the target, a later one not noted",
         "<riigid>\n<?XML\nversion='1.0'?><?xml?>\n<riik/></riigid>",
         {"4", "lines 4 declaration 2 list 1 list end 4"}},
        {"instructions that are no declaration, one over lines holding tags",
         "<?xml-stylesheet href=\"a.xsl\"?><?xmlx?><?x <riik/> ?\n> <riik/> ?>\n<riigid><riik/></riigid>",
         {"3", "lines 3 list 3 list end 3"}},
        {"a lone '?' or a '?' right after <? does not end an instruction",
         "<riigid><?>?<riik/>? >?><riik/></riigid>",
         {"1", "lines 1 list 1 list end 1"}},
        {"comments: at a value's place, over lines holding a country, ending in --->",
         "<riigid>\n<riik><nimi>A</nimi><!-- puudub --></riik>\n<!--\n<riik><nimi>X</nimi></riik>\n-> <riik/> -- -->\n"
         "<!----><!-- a --->\n<riik/></riigid>",
         {"2 nimi 2 \"A\"", "7", "lines 7 list 1 list end 7"}},
        {"<!--> opens a comment, -- then a line end does not close it",
         "<riigid><!--> <riik/> --\n> <riik/> --><riik/></riigid>",
         {"2", "lines 2 list 1 list end 2"}},
        {"a comment, an instruction, CDATA and an element inside a value",
         "<riik><nimi>Ees<!-- x -->ti</nimi><rahvaarv>1<?pi?>5</rahvaarv><pindala><![CDATA[4]]>5<b>2</b></pindala>"
         "</riik>",
         {"1 [outside list] nimi 1 \"Eesti\" [markup] rahvaarv 1 \"15\" [markup] pindala 1 \"452\" [markup]",
          "lines 1"}},
        {"CDATA: markup and references inside are text, ] and ]] too, over lines",
         "<riik><nimi><![CDATA[A &amp; <B>]]></nimi><rahvaarv><![CDATA[x]]]></rahvaarv>"
         "<pindala><![CDATA[a]b]]c\n]]d]]></pindala></riik>",
         {"1-2 [outside list] nimi 1 \"A &amp; <B>\" [markup] rahvaarv 1 \"x]\" [markup] "
          "pindala 1-2 \"a]b]]c\\n]]d\" [markup]",
          "lines 2"}},
        {"CDATA outside a value is skipped with what it holds",
         "<riigid><![CDATA[<riik><nimi>X</nimi></riik>]]><riik/></riigid>",
         {"1", "lines 1 list 1 list end 1"}},
        {"a DOCTYPE with an internal subset holding > and ] in quotes and a comment",
         "<!DOCTYPE riigid SYSTEM \"a>b\" [\n<!ENTITY a \"x>]y<riik/>\">\n<!-- ] > <riik/> --><!ENTITY b '<riik/>'>\n"
         "<?pi > ?>\n<!ELEMENT riik (nimi)>\n]>\n<riigid><riik/></riigid>",
         {"7", "lines 7 list 7 list end 7"}},
        {"a DOCTYPE in lower case, without a subset",
         "<!doctype riigid SYSTEM '<riik/>'><riigid><riik/></riigid>",
         {"1", "lines 1 list 1 list end 1"}},
        {"attributes, quoted values holding > < and tags, blanks and line ends in tags",
         "<riigid kood='x>y'>\n<riik id=\"1\" a = \t'b>'>\n<nimi keel =\t\"e>t\">Eesti</nimi>\n"
         "<rahvaarv x=\"</rahvaarv><riik>\">1</rahvaarv >\n<pindala\n  ühik=\"km²\"\n>2</pindala\n>\n</riik\t>\n"
         "</riigid >",
         {"2-9 nimi 3 \"Eesti\" rahvaarv 4 \"1\" pindala 5-7 \"2\"", "lines 10 list 1 list end 10"}},
        {"a quoted attribute value over lines",
         "<riigid><riik><nimi a=\"\n</nimi></riik>\n\">A</nimi></riik></riigid>",
         {"1-3 nimi 1-3 \"A\"", "lines 3 list 1 list end 3"}},
        {"a quote without = before it is no attribute value",
         "<riigid><riik><nimi a\"b>A</nimi><pindala x=y>1</pindala></riik></riigid>",
         {"1 nimi 1 \"A\" pindala 1 \"1\"", "lines 1 list 1 list end 1"}},
        {"a '/' then a line end does not close a tag",
         "<riik><nimi/\n>A</nimi></riik>",
         {"1-2 [outside list] nimi 1-2 \"A\"", "lines 2"}},
        {"empty and self-closing values, an empty country",
         "<riigid><riik><nimi></nimi><rahvaarv/><pindala a=\"/>\" /></riik><riik/><riik></riik></riigid>",
         {"1 nimi 1 \"\" rahvaarv 1 \"\" pindala 1 \"\"", "1", "1", "lines 1 list 1 list end 1"}},
        {"a '<' that begins no markup is text",
         "<riik><nimi>a < b<</nimi><rahvaarv>1<2 <!x </ y</rahvaarv><pindala><![CDA</pindala></riik>",
         {"1 [outside list] nimi 1 \"a < b<\" rahvaarv 1 \"1<2 <!x </ y\" pindala 1 \"<![CDA\"", "lines 1"}},
        {"markup begun at a line's end is text",
         "<riik><nimi>a<\n<!-\n-</\nb</nimi></riik>",
         {"1-4 [outside list] nimi 1-4 \"a<\\n<!-\\n-</\\nb\"", "lines 4"}},
        {"capitalised and English tags",
         "<riigid><riik><Nimi>A</Nimi><RAHVAARV>1</RAHVAARV><pinDala>2</pinDala></riik>\n"
         "<riik><name>B</name><Population>3</Population><AREA>4</AREA></riik></riigid>",
         {"1 nimi 1 \"A\" [capital] rahvaarv 1 \"1\" [capital] pindala 1 \"2\" [capital]",
          "2 nimi 2 \"B\" [as name] rahvaarv 2 \"3\" [as population] [capital] pindala 2 \"4\" [as area] [capital]",
          "lines 2 list 1 list end 2"}},
        {"a riik in any case is a country, also in another element; nimi2 is no value",
         "<riigid><Riik><nimi>A</nimi></Riik><RIIGID><riik/></RIIGID><riik><nimi2>B</nimi2></riik></riigid>",
         {"1 nimi 1 \"A\"", "1", "1", "lines 1 list 1 list end 1"}},
        {"names alike in their first bytes are other names",
         "<riigid><riigix><riik/></riigix><riik><pindalx>9</pindalx><nimi>A<nimi2>B</nimi3>C</nimi></riik></riigid>",
         {"1", "1 nimi 1 \"ABC\" [markup]", "lines 1 list 1 list end 1"}},
        {"an end tag in another case closes nothing: the value ends with its line",
         "<riigid><riik><Nimi>Eesti</nimi>\n</riik></riigid>",
         {"1-2 nimi 1 \"Eesti\" [capital] [unclosed]", "lines 2 list 1 list end 2"}},
        {"a country inside another element is a country; that element's name is no country's",
         "<riigid>\n<allikas><nimi>Statistikaamet</nimi>\n<riik><nimi>X</nimi></riik>\n</allikas>\n"
         "<riik><nimi>A</nimi></riik></riigid>",
         {"3 nimi 3 \"X\"", "5 nimi 5 \"A\"", "lines 5 list 1 list end 5"}},
        {"an element in a riik that holds a name and an area is the country; what is around it is no country's",
         "<riigid><riik>text<lipp><nimi>X</nimi><pindala>9</pindala></lipp>more<nimi>A</nimi><x><y><nimi>Y</nimi>"
         "</y></x></riik></riigid>",
         {"1 <lipp> nimi 1 \"X\" pindala 1 \"9\"", "lines 1 list 1 list end 1"}},
        {"a second value: the same text changes nothing, another makes it unclear",
         "<riigid><riik>\n<nimi>A</nimi><name>A</name><nimi><![CDATA[A]]></nimi>\n<pindala>1</pindala>\n"
         "<pindala>2</pindala>\n<Pindala>3</Pindala><rahvaarv>5</rahvaarv><rahvaarv/>\n</riik></riigid>",
         {"1-6 nimi 2 \"A\" rahvaarv 5 \"5\" [unclear 5] pindala 3 \"1\" [unclear 4]", "lines 6 list 1 list end 6"}},
        {"references: entities and characters, a lone & is none",
         "<riigid><riik><nimi>Trinidad &amp; Tobago</nimi><rahvaarv>&#49;</rahvaarv><pindala>A & B; &x y;</pindala>"
         "</riik><riik><nimi>&&#x41;;</nimi><pindala>&;</pindala></riik></riigid>",
         {"1 nimi 1 \"Trinidad &amp; Tobago\" [reference] rahvaarv 1 \"&#49;\" [reference] pindala 1 \"A & B; &x y;\"",
          "1 nimi 1 \"&&#x41;;\" [reference] pindala 1 \"&;\"", "lines 1 list 1 list end 1"}},
        {"a reference far into a long text",
         "<riik><nimi>Demokraatlik Vabariik São Tomé &amp; Príncipe</nimi></riik>",
         {"1 [outside list] nimi 1 \"Demokraatlik Vabariik São Tomé &amp; Príncipe\" [reference]", "lines 1"}},
        {"a reference broken by markup or a line end is none",
         "<riik><nimi>&amp<!-- -->;</nimi><pindala>&amp\n;</pindala></riik>",
         {"1-2 [outside list] nimi 1 \"&amp;\" [markup] pindala 1-2 \"&amp\\n;\"", "lines 2"}},
        {"a new <riik> ends the open country, also from inside a value or another element",
         "<riigid>\n<riik><nimi>A</nimi>\n<riik><nimi>B<riik><x><riik/>\n<riik><nimi>D</nimi></riik></riigid>",
         {"2-3 [unclosed] nimi 2 \"A\"", "3 [unclosed] nimi 3 \"B\"", "3 [unclosed]", "3", "4 nimi 4 \"D\"",
          "lines 4 list 1 list end 4"}},
        {"the list's end tag ends an open country and its value",
         "<riigid><riik><nimi>A\n</riigid>",
         {"1-2 [unclosed] nimi 1 \"A\" [unclosed]", "lines 2 list 1 list end 2"}},
        {"cut by the end of the file, inside a value",
         "<riigid>\n<riik>\n<nimi>Ees",
         {"2-3 [cut] nimi 3 \"Ees\" [cut]", "lines 3 list 1"}},
        {"cut by the end of the file after a value, with a tag begun",
         "<riigid>\n<riik>\n<nimi>Eesti</nimi>\n\n<rahvaarv",
         {"2-5 [cut] nimi 3 \"Eesti\"", "lines 5 list 1"}},
        {"cut after a last line end: the last line is the last that has bytes or ends",
         "<riik><nimi>A</nimi></ni\n\n",
         {"1-2 [cut] [outside list] nimi 1 \"A\"", "lines 2"}},
        {"a second value cut by the end of the file is compared as far as it goes",
         "<riik><nimi>A</nimi><nimi>A",
         {"1 [cut] [outside list] nimi 1 \"A\"", "lines 1"}},
        {"before the list, after it, in a second list, with no list",
         "<riik/>\n<riigid><riik/></riigid>\n<riik/>\n<riigid><riik/></riigid>",
         {"1 [outside list]", "2", "3 [after list]", "4 [after list]", "lines 4 list 2 list end 2"}},
        {"<riigid/> is a list that ends where it starts; a nested list's end is not the list's end",
         "<riik/>\n<riigid/>\n<riik/>\n<riigid><riigid></riigid><riik/></riigid>",
         {"1 [outside list]", "3 [after list]", "4 [after list]", "lines 4 list 2 list end 2"}},
        {"a stray </riigid> is the list's end; stray end tags are ignored",
         "</nimi></riik></riigid>\n<riigid><riik><nimi>A</x></nimi></riik></riigid>",
         {"2 [after list] nimi 2 \"A\"", "lines 2 list 2 list end 1"}},
        {"a <riigid> inside a country is an element of it, and no list",
         "<riik><riigid><nimi>X</nimi></riigid><nimi>A</nimi></riik>",
         {"1 [outside list] nimi 1 \"A\"", "lines 1"}},
        {"numbers keep at most kMostNumberText bytes, names all",
         "<riik><nimi>" + std::string(300, 'n') + "</nimi><rahvaarv>" + std::string(300, '1') + "</rahvaarv><pindala>" +
             std::string(256, '2') + "</pindala></riik>",
         {"1 [outside list] nimi 1 \"" + std::string(300, 'n') + "\" rahvaarv 1 \"" + std::string(256, '1') +
              "\" [cut] pindala 1 \"" + std::string(256, '2') + "\"",
          "lines 1"}},
        {"long numbers: the same kept text and cut is the same value, another text not",
         "<riik><rahvaarv>" + std::string(300, '1') + "</rahvaarv><rahvaarv>" + std::string(299, '1') +
             "</rahvaarv><pindala>" + std::string(300, '2') + "</pindala><pindala>" + std::string(256, '2') +
             "</pindala></riik>",
         {"1 [outside list] rahvaarv 1 \"" + std::string(256, '1') + "\" [cut] pindala 1 \"" + std::string(256, '2') +
              "\" [cut] [unclear 1]",
          "lines 1"}},
        {"long tag names are other elements, matched by their whole name",
         "<riigid><" + kLong + "1></" + kLong + "2><riik/></" + kLong + "1 ><riik/></riigid>",
         {"1", "1", "lines 1 list 1 list end 1"}},
        {"nesting deeper than is kept is counted: a country there is none",
         "<riigid>" +
             [] {
                 std::string s;
                 // With <riigid> this makes 101 open elements. 64 of them are kept, so 37 are only
                 // counted, and the <riik/> at the bottom is handed over as no country.
                 for (int i = 0; i < 100; ++i) s += "<a>";
                 s += "<riik/>";
                 // 99 of the 100 are ended here, which leaves one <a> open in the list. The
                 // <riik/> after it is therefore back within the kept depth and is the first of
                 // the two expected countries; the one after the function's result is the second.
                 for (int i = 0; i < 99; ++i) s += "</a>";
                 return s + "<riik/></a>";
             }() +
             "<riik/></riigid>",
         {"1", "1", "lines 1 list 1 list end 1"}},
        {"beyond the kept depth an end tag closes the country, its value or a list of its name",
         [] {
             const std::string deep = [] {
                 std::string s;
                 // 70 elements pass the kept depth in each of the three places they are used.
                 // Inside <riigid><riik> there are 72 open elements, so 8 are beyond the 64;
                 // inside the <nimi> there are 73, and directly in the list 71.
                 for (int i = 0; i < 70; ++i) s += "<x>";
                 return s;
             }();
             // None of the <x> elements is ever ended. The end tags </riik>, </nimi> and </riigid>
             // have to find their own element below them: the first country is not marked
             // unclosed, the <pindala> after </nimi> is read as the second one's, and the <riik/>
             // after </riigid> is after the list.
             return "<riigid><riik>" + deep + "</riik>\n<riik><nimi>B" + deep + "</nimi><pindala>1</pindala></riik>\n" +
                    deep + "</riigid><riik/>";
         }(),
         {"1", "2 nimi 2 \"B\" [markup] pindala 2 \"1\"", "3 [after list]", "lines 3 list 1 list end 3"}},
        {"a country at the deepest kept level cannot hold a value",
         [] {
             std::string s;
             // 63 elements, from 1 up to kMostOpenElements - 1, so the <riik> that follows is the
             // 64th and the last that is kept. Its <nimi> would be the 65th, so the country is
             // told with no value.
             for (std::size_t i = 1; i < kMostOpenElements; ++i) s += "<riigid>";
             return s + "<riik><nimi>A</nimi></riik><riik/>";
         }(),
         {"1", "1", "lines 1 list 1"}},
        {"an unquoted < ends a tag left open; so does a line end then <",
         "<riigid><riik><nimi Eesti</nimi><rahvaarv>1</rahvaarv\n<pindala>2</pindala></riik></riigid>",
         {"1-2 nimi 1 \"\" rahvaarv 1 \"1\" pindala 2 \"2\"", "lines 2 list 1 list end 2"}},
        {"a riik's text past what a name holds is no name, and is not kept",
         "<riik>" + std::string(70000, 'x') + "<nimi>A</nimi></riik><row><country>" + std::string(70000, 'y') +
             "</country><pop>1</pop></row>",
         {"1 [outside list] nimi 1 \"A\"", "lines 1 list 1"}},
        {"an empty file", "", {"lines 0"}},
        {"an empty line", "\n", {"lines 1"}},
    };
    return cases;
}

// Each case is fed in whole lines, the way a line can be read in one go. EXPECT rather than ASSERT
// lets the cases after a failing one still run.
TEST(TagReading, FilesAndTheCountriesTheySay) {
    for (const FileCase& c : fileCases()) EXPECT_EQ(describe(readFile(c.file)), c.says) << c.what;
}

// Runs the same table with lines broken up, so that a call may end inside a tag name, a reference,
// a byte-order mark or an opening such as <![CDATA[. What is half read then has to be held in
// TagReading between calls, and the result must not depend on where the breaks fall.
TEST(TagReading, PiecesOfAnySizeSayTheSame) {
    // The fixed seed makes a failure come back on the next run. The generator runs on from case to
    // case, so a case added or moved changes the random pieces of those after it.
    std::mt19937 random(20);
    for (const FileCase& c : fileCases()) {
        // Sizes start at 1 because 0 means whole lines to readFile. At 1 there is a break between
        // any two bytes of a line; the larger sizes mix whole and broken tokens in one call.
        for (std::size_t piece = 1; piece <= 7; ++piece)
            EXPECT_EQ(describe(readFile(c.file, piece)), c.says) << c.what << ", pieces of " << piece;
        EXPECT_EQ(describe(readFile(c.file, 0, &random)), c.says) << c.what << ", random pieces";
    }
}

// Checks when countries are handed over, not just that they are: the callback notes the line the
// scan is on at that moment. A reading that gathered countries and gave them out at the end would
// pass the table of files but not this test.
TEST(TagReading, HandsEachCountryOverWhenItEnds) {
    struct Seen {
        // Filled in after the reading is made, since the sink needs the address of seen before
        // there is a reading to point to. It has to be set before the first readTags, because the
        // callback reads through it.
        TagReading* reading = nullptr;
        std::vector<std::uint64_t> atLine;
    } seen;
    // The lambda captures nothing, which is what lets it become the plain function pointer that
    // TagSink takes; what it needs comes through the context.
    TagReading reading = tagReading({&seen, [](void* context, TagCountry&&) {
                                         auto* s = static_cast<Seen*>(context);
                                         s->atLine.push_back(s->reading->scan.line);
                                     }});
    seen.reading = &reading;
    for (const std::string_view line :
         {"<riigid><riik>", "<nimi>A</nimi></riik>", "<riik><nimi>B</nimi>", "", "<riik><nimi>C</nimi>"}) {
        readTags(reading, line.data(), line.size());
        endTagLine(reading);
    }
    EXPECT_EQ(seen.atLine, (std::vector<std::uint64_t>{2, 5}));
    // finishTags hands over C, so the count goes from two to three during this call, and the
    // callback has run a third time when the next line looks.
    EXPECT_EQ(finishTags(reading).countries, 3u);
    EXPECT_EQ(seen.atLine.size(), 3u);
}

// The file opens 200,001 elements and ends none, while TagReading has room for 64. The test would
// show a write past that array, or memory that grows with the depth. The <riik/> at the bottom is
// beyond the kept depth, so no country is expected.
TEST(TagReading, NestingWithoutEndIsBounded) {
    const std::string deep = [] {
        std::string s = "<riigid>";
        for (int i = 0; i < 100000; ++i) s += "<a><riigid>";
        return s + "<riik/>";
    }();
    const Read read = readFile(deep);
    EXPECT_TRUE(read.countries.empty());
    EXPECT_EQ(read.file.lines, 1u);
}

// Files built from markup fragments at random: they never crash or hang, they say the same in any
// pieces, and what they say hangs together.
TEST(TagReading, RandomFragments) {
    // Openings and ends stand apart here, so that comments, CDATA, instructions, a DOCTYPE and
    // quotes are often left open or closed out of turn. The last entry is a single zero byte,
    // which as a C string has length 0 and needs its own treatment where it is appended.
    static const char* const kFragments[] = {"<riigid>",
                                             "</riigid>",
                                             "<riik>",
                                             "</riik>",
                                             "<riik/>",
                                             "<nimi>",
                                             "</nimi>",
                                             "<rahvaarv>",
                                             "</rahvaarv>",
                                             "<pindala>",
                                             "</pindala>",
                                             "<Nimi>",
                                             "<name>",
                                             "<area/>",
                                             "<x>",
                                             "</x>",
                                             "<!--",
                                             "-->",
                                             "<![CDATA[",
                                             "]]>",
                                             "<?xml ",
                                             "?>",
                                             "<!DOCTYPE r [",
                                             "]>",
                                             "\"",
                                             "'",
                                             "<",
                                             ">",
                                             "/",
                                             "=",
                                             "&amp;",
                                             "&",
                                             ";",
                                             "\n",
                                             "\r\n",
                                             "\r",
                                             " ",
                                             "Eesti",
                                             "1365,9",
                                             "\xEF\xBB\xBF",
                                             "\xC2\xA0",
                                             "]",
                                             "-",
                                             "?",
                                             "!",
                                             "<a b=\"",
                                             "\0"};
    std::mt19937 random(2024);
    for (int round = 0; round < 4000; ++round) {
        std::string file;
        const int count = std::uniform_int_distribution<int>(0, 80)(random);
        for (int i = 0; i < count; ++i) {
            // About one piece in ten is one byte of any value, including bytes that are no valid
            // UTF-8 and line ends that no fragment brought.
            if (random() % 10 == 0) {
                file += static_cast<char>(random());
            } else {
                const char* fragment = kFragments[random() % std::size(kFragments)];
                // The length of a C string stops at the first zero byte, so the zero byte fragment
                // would add nothing; it is appended with the length 1 instead.
                file.append(fragment, *fragment == '\0' ? 1 : std::char_traits<char>::length(fragment));
            }
        }
        // Whole lines give the standard for this file. There is no expected text for random input,
        // so the test compares readings with one another and then checks rules that hold for any
        // file.
        const Read whole = readFile(file);
        ASSERT_EQ(describe(readFile(file, 1)), describe(whole)) << quoted(file);
        ASSERT_EQ(describe(readFile(file, 0, &random)), describe(whole)) << quoted(file);
        ASSERT_EQ(whole.file.countries, whole.countries.size());
        for (const TagCountry& country : whole.countries) {
            // Lines have to nest: a country ends no earlier than it starts and within the lines of
            // the file, and its values lie within the country. A country cut by the end of the
            // file is held to this too, also where the file ends in empty lines.
            ASSERT_LE(country.line, country.endLine) << quoted(file);
            ASSERT_LE(country.endLine, whole.file.lines) << quoted(file);
            for (const TagText* value : {&country.values[0], &country.values[1], &country.values[2]}) {
                if (!value->present) continue;
                ASSERT_LE(country.line, value->line) << quoted(file);
                ASSERT_LE(value->line, value->endLine) << quoted(file);
                ASSERT_LE(value->endLine, country.endLine) << quoted(file);
            }
            // The bound is for the population and the area, indexes 1 and 2. The name, index 0, is
            // kept whole and has no such limit.
            ASSERT_LE(country.values[1].text.size(), kMostNumberText);
            ASSERT_LE(country.values[2].text.size(), kMostNumberText);
        }
    }
}

// Files of lines of every kind, values' lines among them spoilt at random: each line read at once where
// it can be says what its pieces of markup say, countries and findings alike.
TEST(TagReading, LinesReadAtOnceSayAsTheirMarkup) {
    // Words for values in the layout's own form, in other case and as aliases, then countries, a
    // list, and names that hold a dot or a prefix. An end tag may get a name picked anew, so start
    // and end often do not match.
    static const char* const kNames[] = {"nimi",    "rahvaarv", "pindala", "Nimi", "name", "pop",    "area",  "riik",
                                         "country", "RIIK",     "riigid",  "x",    "a.b",  "x:nimi", "x:riik"};
    // Texts that are plain, that need a closer look (a reference, a lone &, a > in the text) or
    // that hold markup. The blank before the 5 is a literal of its own because a hex escape takes
    // in the hex digits after it: \xA05 would be one escape.
    static const char* const kTexts[] = {"",
                                         "Eesti",
                                         "1365,9",
                                         " 45 227 ",
                                         "&amp;",
                                         "&#x41;",
                                         "&",
                                         "a>b",
                                         " ",
                                         ("\xC2\xA0"
                                          "5"),
                                         "1,5 tuhat",
                                         "x&amp",
                                         "&e;",
                                         "<![CDATA[a&b]]>"};
    // Several of these leave something open past the line's end: a comment, CDATA, a quoted
    // attribute value. The same <nimi>Eesti</nimi> on the next line then says nothing, and a
    // reading that takes lines at once has to notice it. The DOCTYPE declares the entity that &e;
    // refers to.
    static const char* const kLines[] = {"<riigid>",   "</riigid>",
                                         "<riik>",     "</riik>",
                                         "",           "<x>",
                                         "</x>",       "<riik/>",
                                         "<!--",       "-->",
                                         "<![CDATA[",  "]]>",
                                         "text",       "<riik><nimi>A</nimi>",
                                         "  <riik>",   "<country>",
                                         "</country>", "<nimi>",
                                         "</nimi>",    "<a b='",
                                         "'>",         "<!DOCTYPE riigid [<!ENTITY e '<riik/>'>]>",
                                         "&e;",        "&e;<nimi>A</nimi>",
                                         "<x:riik>",   "</x:riik>"};
    static const char* const kIndents[] = {" ", "  ", "\t", " \t"};
    // The 300 digits are more than the 256 bytes kept of a number, so the two ways of reading also
    // have to agree on what is kept and on the cut.
    const std::string longName(70, 'p'), longText(300, '7');
    std::mt19937 random(31);
    const auto pick = [&](const auto& list) { return std::string(list[random() % std::size(list)]); };
    // Feeds a file in whole lines and returns all it says as texts. Countries and findings go into
    // the same vector, so the comparison also covers their order among each other. It drops no CR,
    // unlike readFile; the lines put together in this test hold none.
    const auto read = [](const std::string& file, bool atOnce) {
        std::vector<std::string> said;
        TagReading reading =
            tagReading({&said,
                        [](void* context, TagCountry&& country) {
                            // Adds what describe leaves out, whether a value has CDATA and the
                            // other tags in the country, since the two ways of reading must agree
                            // on these too.
                            std::string said = describe(country);
                            for (const TagText& value : country.values) said += value.cdata ? " [cdata]" : "";
                            for (const auto& [line, name] : country.others)
                                said += " other " + std::to_string(line) + " " + name;
                            static_cast<std::vector<std::string>*>(context)->push_back(said);
                        },
                        [](void* context, const Finding& f) {
                            static_cast<std::vector<std::string>*>(context)->push_back(
                                std::to_string(static_cast<int>(f.kind)) + " " + std::to_string(f.line) + " " +
                                std::to_string(f.field) + " " + std::to_string(f.lines[0]) + " " + quoted(f.said));
                            return true;
                        }});
        // Has to be set before the first bytes are read. It is true by default, so the other tests
        // here run with it on.
        reading.lineAtOnce = atOnce;
        for (std::size_t at = 0; at <= file.size();) {
            const std::size_t lf = std::min(file.find('\n', at), file.size());
            readTags(reading, file.data() + at, lf - at);
            if (lf == file.size()) break;
            endTagLine(reading);
            at = lf + 1;
        }
        // finishTags may itself add to said, a cut country or a finding of markup left open. It
        // runs before the push, so the file's own text comes last.
        said.push_back(describe(finishTags(reading)));
        return said;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string file;
        for (int i = static_cast<int>(random() % 30); i > 0; --i) {
            // A third of the turns add a line from kLines. Of the rest, a third add a whole
            // country in the layout's own lines, and the others make up one value line: 1/3, 2/9
            // and 4/9 of all turns.
            if (random() % 3 == 0) {
                file += pick(kLines) + "\n";
                continue;
            }
            if (random() % 3 == 0) {  // the layout's own, maybe indented or spoilt
                static const char* const kLayout[] = {"<riik>", "<nimi>Eesti</nimi>", "<rahvaarv>1365,9</rahvaarv>",
                                                      "<pindala>45227</pindala>", "</riik>"};
                for (const char* line : kLayout) file += (random() % 8 == 0 ? pick(kIndents) : "") + line + "\n";
                continue;
            }
            std::string name = random() % 16 == 0 ? longName : pick(kNames);
            std::string text = random() % 16 == 0 ? longText : pick(kTexts);
            // Builds one value line and spoils it now and then: in one of six something stands
            // before the tag, a blank indent or a text, in one of ten the end tag's name is picked
            // anew, and in one of ten a blank follows.
            file += (random() % 6 == 0 ? (random() % 2 ? pick(kIndents) : pick(kTexts)) : "") + "<" + name + ">" +
                    text + "</" + (random() % 10 == 0 ? pick(kNames) : name) + ">" + (random() % 10 == 0 ? " " : "") +
                    "\n";
        }
        // Gives half the files a last line that does not end, so finishTags also comes upon a line
        // begun but not closed by endTagLine.
        if (random() % 2 == 0) file += pick(kLines);
        ASSERT_EQ(read(file, true), read(file, false)) << quoted(file);
    }
}

// A number padded past the room kept for its text, with runs of blanks of
// every kind in any mix or of zeros, between characters that only look like the
// start of a blank: what the reading keeps reads as the whole text does.
TEST(TagReading, PaddedNumbersReadAsTheirWholeText) {
    // Forms that readTagNumber has to tell apart once the padding is taken away: signs, a decimal
    // comma or point, blanks between digits, leading zeros, units, and texts that are no number.
    static const char* const kCores[] = {"45227", "1365,9", "1 365,9", "-3",  "+0,5",   "12 km²",    "0.000,0",
                                         "x",     "1..2",   "",        "7 7", "1\t234", "00012,500", "9 tuh"};
    // Blanks of one, two and three bytes, and the zero. The zero has to stay last: mixed runs
    // leave out the last entry.
    static const char* const kPads[] = {" ", "\t", "\xC2\xA0", "\xE2\x80\x89", "\xE2\x80\xAF", "0"};
    // Characters that share their first byte or two with a blank of kPads: C2 A9 starts like C2
    // A0, and E2 80 8B like E2 80 89. The reading may hold such bytes until it knows them whole,
    // and must then keep them as text. The lone E2 and C2 begin a character that never comes.
    static const char* const kOthers[] = {"\xC2\xA9", "\xE2\x80\x8B", "\xE2\x80\xA0", "\xE2", "\xC2", "a"};
    std::mt19937 random(256);
    // Makes one to three runs of 0 to 149 pads, as the count goes down to 0 inclusive. With
    // three-byte blanks one run may reach 447 bytes, well past the 256 that are kept. In one of
    // four a character from kOthers goes before the run and parts it from what came before.
    const auto pad = [&] {
        std::string text;
        for (int runs = static_cast<int>(random() % 3); runs >= 0; --runs) {
            if (random() % 4 == 0) text += kOthers[random() % std::size(kOthers)];
            const int length = static_cast<int>(random() % 150);
            const bool mixed = random() % 2 == 0;
            const char* one = kPads[random() % std::size(kPads)];  // blanks mixed, or one of them, or zeros
            for (int i = 0; i < length; ++i) text += mixed ? kPads[random() % (std::size(kPads) - 1)] : one;
        }
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string text = pad() + kCores[random() % std::size(kCores)] + pad();
        const std::string file = "<riik><nimi>A</nimi><rahvaarv>" + text + "</rahvaarv><pindala>1</pindala></riik>";
        const Read said = readFile(file, 1 + random() % 40, &random);
        ASSERT_EQ(said.countries.size(), 1u);
        const TagText& kept = said.countries[0].values[1];
        // Shortening runs of padding is not a cut. The text may be far longer than the room kept
        // for it, but what stands between the runs is short, so nothing that counts is lost.
        // Compare the table's 300 ones, which are cut.
        ASSERT_FALSE(kept.cut) << quoted(text);
        // Trailing zeros of a fraction say nothing: compared without them.
        const auto read = [](std::string_view t) {
            TagNumber n = readTagNumber(t);
            for (; n.decimals > 0 && !n.digits.empty() && n.digits.back() == '0'; --n.decimals) n.digits.pop_back();
            if (n.digits.empty()) n.decimals = 0;  // zero, however written
            return n;
        };
        const TagNumber whole = read(text), squeezed = read(kept.text);
        // Both must be numbers or neither: shortening may not turn a text into a number, nor spoil
        // one. Where neither is, there is nothing further to compare.
        ASSERT_EQ(squeezed.number, whole.number) << quoted(text) << " kept as " << quoted(kept.text);
        if (!whole.number) continue;
        EXPECT_EQ(squeezed.negative, whole.negative) << quoted(text);
        // Counts the digits before the decimal mark. A small fraction may have fewer digits than
        // decimals, and the unsigned subtraction would then wrap to a huge count, so that case
        // gives 0.
        const auto wholeDigits = [](const TagNumber& n) {
            const auto decimals = static_cast<std::size_t>(n.decimals);
            return n.digits.size() > decimals ? n.digits.size() - decimals : 0;
        };
        // A long run of zeros inside a number is shortened too, so its digits need not match:
        // 45227 followed by 100 zeros has 105 of them. It is enough that the kept text stays above
        // 16 digits and so is still too large. Up to 16, digits, decimals and unit must be the
        // same.
        if (wholeDigits(whole) > 16) {  // beyond any number the report reads, both
            EXPECT_GT(wholeDigits(squeezed), 16u) << quoted(text);
            continue;
        }
        EXPECT_EQ(squeezed.digits, whole.digits) << quoted(text);
        EXPECT_EQ(squeezed.decimals, whole.decimals) << quoted(text);
        EXPECT_EQ(squeezed.unit, whole.unit) << quoted(text);
    }
}

// Countries written in many layouts that say the same: the reading gives back exactly them.
TEST(TagReading, LayoutsThatSayTheSame) {
    // A blank may come first or last in a name, and &amp; stays as written, so the names are
    // compared byte for byte. No entry holds a <, so a name never has markup inside it.
    static const char* const kSyllables[] = {"ka", "Le", "mi", "sä", "tõ", "ÖÖ", " ", "-", "'", "&amp;", "ri"};
    // What may stand between elements without changing a country. Some hold a <riik> or <nimi>
    // where it is no tag: in a comment, an instruction, a quoted attribute. The <nimi> in <muu> is
    // a real element, but not the country's own name.
    static const char* const kBetween[] = {"",
                                           "",
                                           " ",
                                           "\n",
                                           "\r\n",
                                           "\t  ",
                                           "\n\n  ",
                                           "<!-- märkus <riik> -->",
                                           "<?pi <nimi>?>",
                                           "<muu a=\"<riik>\"><nimi>X</nimi></muu>",
                                           "<muu/>",
                                           "text"};
    std::mt19937 random(7);
    const auto pick = [&](auto& list) { return std::string(list[random() % std::size(list)]); };
    // A third of the places get an entry of kBetween; the others get a line end or nothing,
    // evenly.
    const auto between = [&] { return random() % 3 == 0 ? pick(kBetween) : std::string(random() % 2 ? "\n" : ""); };
    for (int round = 0; round < 300; ++round) {
        struct Country {
            std::string nimi, rahvaarv, pindala;
        };
        // From 0 to 11 countries, so a list that holds none comes up as well.
        std::vector<Country> countries(random() % 12);
        for (Country& c : countries) {
            for (int i = 1 + static_cast<int>(random() % 4); i > 0; --i) c.nimi += pick(kSyllables);
            c.rahvaarv = std::to_string(random() % 100000) + "," + std::to_string(random() % 10);
            c.pindala = std::to_string(random() % 10000000);
        }
        std::string file;
        // This has to go first, since a byte-order mark counts only at the very start of the file.
        // The quoted '>' in the DOCTYPE further down must not be taken for its end.
        if (random() % 4 == 0) file += "\xEF\xBB\xBF";
        if (random() % 2 == 0) file += "<?xml version=\"1.0\"?>" + between();
        if (random() % 4 == 0) file += "<!DOCTYPE riigid [<!ENTITY a '>'>]>" + between();
        file += random() % 3 == 0 ? "<riigid kood=\"EE\">" : "<riigid>";
        for (const Country& c : countries) {
            file += between() + (random() % 3 == 0 ? "<riik id='1'\n>" : "<riik>");
            // Each value is one string with its tags, so the shuffle changes the order of whole
            // elements. The reading has to put them by their tag, not by their place.
            std::vector<std::string> values = {"<nimi>" + c.nimi + "</nimi>", "<rahvaarv>" + c.rahvaarv + "</rahvaarv>",
                                               random() % 4 == 0 ? "<pindala ühik=\"km²\">" + c.pindala + "</pindala >"
                                                                 : "<pindala>" + c.pindala + "</pindala>"};
            if (random() % 2 == 0) std::shuffle(values.begin(), values.end(), random);
            for (const std::string& value : values) file += between() + value;
            file += between() + (random() % 4 == 0 ? "</riik\n>" : "</riik>");
        }
        file += between() + "</riigid>" + (random() % 2 ? "\n" : "");
        if (random() % 2 == 0) {  // CR LF throughout
            std::string crlf;
            // An entry of kBetween that is already CR LF becomes CR CR LF. readFile drops one CR,
            // and the other stays as text between elements, where it belongs to no value.
            for (const char ch : file) crlf += ch == '\n' ? "\r\n" : std::string(1, ch);
            file = crlf;
        }

        const Read read = readFile(file, 0, random() % 2 ? &random : nullptr);
        // ASSERT, because the loop below takes countries by index and would run past the end of a
        // shorter vector.
        ASSERT_EQ(read.countries.size(), countries.size()) << file;
        for (std::size_t i = 0; i < countries.size(); ++i) {
            const TagCountry& got = read.countries[i];
            EXPECT_EQ(got.values[0].text, countries[i].nimi) << file;
            EXPECT_EQ(got.values[1].text, countries[i].rahvaarv) << file;
            EXPECT_EQ(got.values[2].text, countries[i].pindala) << file;
            // Each country has its own end tag and lies inside <riigid>, so none of these marks
            // may be set, whatever was put between. The file's own lines are not checked here: an
            // element before the list may move them.
            EXPECT_FALSE(got.cut || got.unclosed || got.afterList || got.outsideList) << file;
            for (const TagText& value : got.values) {
                EXPECT_TRUE(value.present && value.alias == 0 && !value.capital) << file;
                EXPECT_FALSE(value.cut || value.markup || value.unclear || value.unclosed) << file;
            }
            // The reference mark is the one that differs from country to country, so it is checked
            // against the name itself: it must be set exactly where the syllable &amp; was drawn.
            EXPECT_EQ(got.values[0].reference, countries[i].nimi.find("&amp;") != std::string::npos);
        }
    }
}

}  // namespace
