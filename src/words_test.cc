// Tests of the words: each kind of finding's sentence, with what fills it in.
#include <gtest/gtest.h>

#include <string>

#include "finding.h"
#include "utf8.h"

namespace {

using K = FindingKind;
// One-letter severities keep a row of the table below to its kind, its severity and its sentence,
// so the sentences can be read down the page.
constexpr Severity E = Severity::kError, W = Severity::kWarning, N = Severity::kNote;

// One finding for every kind, filled in alike: line 7, naming lines 8, 9 (an empty line) and 10, a count of
// 2, the population and the area.
Finding filled(FindingKind kind) {
    Finding f = findingAt(kind, 7);
    f.lines[0] = 8;
    f.lines[1] = 9;
    f.lines[2] = 10;
    // What the count means depends on the kind. In most line kinds it is a number of lines or
    // places, as in "2 places early"; in kFixNameControl and kFixReference it is a character's
    // code, so the same 2 is shown there as "U+0002 (a control character)". It is above 1 so that
    // the table holds the plural sentences; the singular one is tested further down.
    f.count = 2;
    // Fields are numbered 0 for the name, 1 for the population and 2 for the area, so 1 gives the
    // word "population" and the tag <rahvaarv>, and makes <nimi> the line to add it after.
    f.field = 1;
    // As a field, 2 is the area: kTwoOnALine names <pindala> from it. In the kinds about units the
    // same member says where the units came from, and 2 gives "as --millions says", so changing it
    // here changes those sentences as well.
    f.other = 2;
    // The text as the file has it, mostly shown in quotes. Some kinds use it for other things, a
    // tag in kCountryTag or an encoding in kFixEncoding, and kTableError, kTableWarning and
    // kTableNote show it alone as their whole sentence.
    f.said = "1365.9";
    // This and the next value differ by a single digit, so a sentence that swaps what is meant for
    // what the report reads does not pass. Both are finished text and not numbers, so the expected
    // sentences do not depend on how a number is printed.
    f.meant = "1.3659e+006";
    f.read = "1.365e+006";
    // Placed wherever a kind offers a correction, also where a real finding would hold something
    // else. That is why kOtherLayout says that this element "writes it in that layout" and
    // kFixUndecodable calls it a byte: the rows test where the text goes, not whether it makes
    // sense there.
    f.fix = "<rahvaarv>1365,9</rahvaarv>";
    // The second way out where a number reads two ways: kAmbiguous gives the text above for
    // grouped thousands and this one for a decimal fraction.
    f.otherFix = "<rahvaarv>1,4</rahvaarv>";
    f.heads[0] = "<riik>";
    f.heads[2] = "</riigid>";
    // State 1 lets a line's head be told: quoted if it has text, "(an empty line)" if it has none.
    // With state 0 the line's number stands alone, which PartsLeftOutCountsAndRuns tests.
    f.headState[0] = f.headState[1] = f.headState[2] = 1;
    return f;
}

// Every kind's sentence, in one table.
TEST(Words, EachKindsSentence) {
    // Rows stand in the order of the kinds' numbers, without gaps, because the loop at the end
    // matches them by index. A new kind needs its row at the same place as in FindingKind, and a
    // kind that moves there must move here too.
    struct {
        FindingKind kind;
        // Written out for each row and not worked out from the sentence, so a kind whose severity
        // changes fails here until its row is changed as well.
        Severity severity;
        // The whole sentence, compared character for character, so any change of wording, however
        // small, has to be made here too.
        const char* sentence;
    } const table[] = {
        {K::kCut, E, "the file ends inside this country, before its <rahvaarv>1365,9</rahvaarv>"},
        {K::kCutUnread, E,
         "the file ends inside this country, before its <rahvaarv>1365,9</rahvaarv>: the report does not read it"},
        {K::kRunsOn, E,
         "<rahvaarv> is not ended on its line: the file's <rahvaarv> runs on to line 8 and holds the values after it; "
         "end it on its line with </rahvaarv>"},
        {K::kMissing, E, "this country has no <rahvaarv>; add it on a line of its own after <nimi>"},
        {K::kMissingRead, E,
         "this country has no <rahvaarv>: the report reads the population from line 8 \"<riik>\", as 1.365e+006; add "
         "it on a line of its own after <nimi>"},
        {K::kTwice, E,
         "a second <rahvaarv> in this country says another number than the first, \"1365.9\" on line 8: keep one of "
         "them"},
        {K::kUnquoted, E,
         "the population is an attribute with no value in quotes, which XML does not read: put its value in quotes"},
        {K::kNotNumber, E,
         "the population \"1365.9\" is not a number: the report reads it as 1.365e+006; write it in thousands, as "
         "<rahvaarv>1365,9</rahvaarv>"},
        {K::kAmbiguous, E,
         "the population \"1365.9\" reads two ways (the report reads 1.365e+006): with its thousands grouped, write it "
         "as <rahvaarv>1365,9</rahvaarv>; as a decimal fraction, <rahvaarv>1,4</rahvaarv>"},
        {K::kWrongUnit, E,
         "the population \"1365.9\" has another value's unit word: the report reads it as 1.365e+006; the report "
         "reads it in 1.3659e+006: write it so, without the word"},
        {K::kAreaNotWhole, E,
         "the area \"1365.9\" is not a whole number of 32 bits: the report reads it as 1.365e+006; the report reads "
         "whole numbers only: write it as <rahvaarv>1365,9</rahvaarv>"},
        {K::kAreaBeyond, E,
         "the area \"1365.9\" is not a whole number of 32 bits: the report reads it as 1.365e+006; the report reads no "
         "area beyond 2147483647"},
        {K::kLoose, E,
         "the population \"1365.9\" belongs to no country: a country is an element that holds a name and a population "
         "or an area, and nothing here holds this one with them; put it in its country's element"},
        {K::kInRegion, E,
         "the population \"1365.9\" stands in the element on line 8, which holds countries of its own: no country "
         "holds it; move it into the country it belongs to"},
        {K::kInValue, E,
         "the population here stands inside the value on line 8: put it beside that value, not inside it"},
        {K::kNested, E,
         "the population \"1365.9\" stands in an element inside the country on line 8, which holds no country: the "
         "country does not hold it; put it in the country's own values, or in a country of its own"},
        {K::kTooDeep, E,
         "the population here stands inside more than 64 elements, one in another, deeper than the file is read: no "
         "country holds it; end the elements it stands in"},
        {K::kOpenMarkup, E,
         "the CDATA section that opens here is not closed before the end of the file, and holds what looks like tags "
         "from line 8 on: close it where it ends"},
        {K::kEntityReference, E,
         "a reference stands here, and the DOCTYPE declares entities on line 8: what an entity stands for is read "
         "neither by the report nor by --fix; expand the file's entities first (xmllint --noent)"},
        {K::kNoCountry, E, "the file holds no country: no element in it holds a name and a population or an area"},
        {K::kNameSlip, E,
         "the name \"1365.9\" is read as 1.365e+006: the report takes the text between the line's first '>' and the "
         "next '<': write the line as \"<rahvaarv>1365,9</rahvaarv>\""},
        {K::kNameHoldsBreak, E,
         "the name \"1365.9\" is read as 1.365e+006: the report cannot read a name that holds '<' or a line end"},
        {K::kNameRunsOn, E,
         "the name \"1365.9\" is read as 1.365e+006: the name runs on to line 8: write it on one line, "
         "\"<rahvaarv>1365,9</rahvaarv>\""},
        {K::kNameMarkup, E,
         "the name \"1365.9\" is read as 1.365e+006: the report takes the text between the line's first '>' and the "
         "next '<' as it stands: write the name as plain text, \"<rahvaarv>1365,9</rahvaarv>\""},
        {K::kPopulationSlip, E,
         "the population \"1365.9\" (1.3659e+006 people) is read as 1.365e+006: write it as "
         "<rahvaarv>1365,9</rahvaarv>"},
        {K::kPopulationRound, E,
         "the population \"1365.9\" (1.3659e+006 people) is read as 1.365e+006: the report reads one digit of hundreds "
         "after the comma: round it to <rahvaarv>1365,9</rahvaarv>"},
        {K::kPopulationBelowZero, E,
         "the population \"1365.9\" (1.3659e+006 people) is read as 1.365e+006: the report adds the hundreds after the "
         "comma to the thousands, also below 0"},
        {K::kPopulationBeyond, E,
         "the population \"1365.9\" (1.3659e+006 people) is read as 1.365e+006: the report reads at most 2147483647 "
         "thousand"},
        {K::kAreaSlip, E,
         "the area \"1365.9\" (1.3659e+006) is read as 1.365e+006: write it as <rahvaarv>1365,9</rahvaarv>"},
        {K::kAreaSlipFraction, E,
         "the area \"1365.9\" (1.3659e+006) is read as 1.365e+006: the report reads whole numbers only: write it as "
         "<rahvaarv>1365,9</rahvaarv>"},
        {K::kAreaSlipBeyond, E,
         "the area \"1365.9\" (1.3659e+006) is read as 1.365e+006: the report reads no area beyond 2147483647"},
        {K::kListLater, E,
         "the report skips only line 1 as the list's opening line, but the list opens on line 8 \"<riik>\": every line "
         "after it is read 2 places early; delete lines 1 to 2"},
        {K::kListEnd, E,
         "the list's end on line 8 \"<riik>\" is no end line for the report, which ends the list only at a line whose "
         "second character is '/' where a country would open, so it reads on; write <rahvaarv>1365,9</rahvaarv> at the "
         "start of its line"},
        {K::kLinesTooMany, E,
         "lines 8 to 9 are 2 lines too many before the country that opens on line 10: the report reads that country "
         "from line 8 on, 2 places early (its name from line 9 (an empty line)); delete them"},
        {K::kLinesTooManyValues, E,
         "lines 8 to 9 are 2 lines too many before the country that opens on line 10: the report reads that country "
         "from line 8 on, 2 places early (its name from line 9 (an empty line)); they hold values: move them into "
         "their countries"},
        {K::kOpensOnLine1, E,
         "this country opens on line 1, which the report skips whatever it holds: put <riigid> on a line of its own "
         "before it"},
        {K::kTwoOnALine, E,
         "line 7 holds <rahvaarv> and <pindala>: the report reads every line after it 2 places late, so this country's "
         "lines from line 8 are read as the wrong parts; put <pindala> on a line of its own after <rahvaarv>"},
        {K::kLinesMissing, E,
         "the report reads line 8 \"<riik>\", where this country opens, as the end of the list: 2 lines are missing "
         "before it, so every line from here is read 2 places late; give each of the country before it <riik>, <nimi>, "
         "<rahvaarv>, <pindala> and </riik> a line of its own"},
        {K::kValueEarly, E,
         "line 7 holds <rahvaarv> after <nimi>: the report reads the population from the next line, line 8 \"<riik>\", "
         "as 1.365e+006; put <rahvaarv> on a line of its own after <nimi>"},
        {K::kValueOverLines, E,
         "<rahvaarv> runs over lines 7 to 8: the report reads the area from line 9 (an empty line); write it on one "
         "line"},
        {K::kValueOrder, E,
         "this country's <pindala> on line 7 comes before its <rahvaarv> on line 8: the report reads the population "
         "from line 7, as 1.365e+006; put <rahvaarv> on the line after <nimi>"},
        {K::kLineTooMany, E,
         "line 8 \"<riik>\" is one line too many in this country: the report reads it as the population, 1.365e+006, "
         "and the country's lines after it one place early; delete it"},
        {K::kLineTooManyValue, E,
         "line 8 \"<riik>\" is one line too many in this country: the report reads it as the population, 1.365e+006, "
         "and the country's lines after it one place early; it holds a value: give it its own place among the "
         "country's lines"},
        {K::kLineTooManyMarkupEnd, E,
         "line 8 \"<riik>\" is one line too many in this country: the report reads it as the population, "
         "1.365e+006, and the country's lines after it one place early; it ends what opens on line 9, and deleting "
         "it would leave that open: put it at the end of line 9"},
        {K::kMadeUp, E,
         "the report reads lines 7 to 8 as a country that the file does not have, named 1.365e+006 (from line 9 (an "
         "empty line)): delete these lines, or move what they hold out of the list"},
        {K::kMadeUpListEnd, E,
         "the report reads lines 7 to 8 as a country that the file does not have, named 1.365e+006 (from line 9 (an "
         "empty line)): the list's end on line 10 \"</riigid>\" is no end line for the report, which ends the list "
         "only at a line whose second character is '/' where a country would open; write <rahvaarv>1365,9</rahvaarv> "
         "at the start of its line"},
        {K::kMadeUpValues, E,
         "the report reads lines 7 to 8 as a country that the file does not have, named 1.365e+006 (from line 9 (an "
         "empty line)): these lines hold values that no country holds; put them in the countries they belong to"},
        {K::kUnread, E, "the report does not read the country \"1365.9\" that opens here"},
        {K::kUnreadLine1, E,
         "the report does not read the country \"1365.9\" that opens here: the report skips line 1 whatever it holds; "
         "put <riigid> on line 1, then each country's parts on lines of their own"},
        {K::kUnreadLine1CR, E,
         "the report does not read the country \"1365.9\" that opens here: the report skips line 1 whatever it holds "
         "(and the file's lines end in CR alone, which the report does not take for a line end); put <riigid> on line "
         "1, then each country's parts on lines of their own"},
        {K::kUnreadAfterEnd, E,
         "the report does not read the country \"1365.9\" that opens here: it stands after the end of the list, at "
         "line 8 \"<riik>\", and the report reads nothing after that"},
        {K::kUnreadAfterSlash, E,
         "the report does not read the country \"1365.9\" that opens here: it stands after the end of the list, at "
         "line 8 \"<riik>\", and the report reads nothing after that; the report ends the list at a line whose second "
         "character is '/' where a country would open"},
        {K::kUnreadAfterAreaEnd, E,
         "the report does not read the country \"1365.9\" that opens here: it stands after the end of the list, at "
         "line 8 \"<riik>\", and the report reads nothing after that; the report ends the list at a line whose second "
         "character is '/' where a country would open; the country before is one line too long for the report, its "
         "area ending on line 9 (an empty line): put that at the end of line 10"},
        {K::kUnreadAfterLinesTooMany, E,
         "the report does not read the country \"1365.9\" that opens here: it stands after the end of the list, at "
         "line 8 \"<riik>\", and the report reads nothing after that; the report ends the list at a line whose second "
         "character is '/' where a country would open; the country before is 2 lines too long for the report, with "
         "lines 9 to 10 after its values: delete them"},
        {K::kUnreadAfterList, E,
         "the report does not read the country \"1365.9\" that opens here: it stands after the end of the list, at "
         "line 8 \"<riik>\", and the report reads nothing after that; move it before <rahvaarv>1365,9</rahvaarv>"},
        {K::kUnreadCut, E, "the report does not read the country \"1365.9\" that opens here: the file ends inside it"},
        {K::kOtherTag, W,
         "the population is read here under another tag than <rahvaarv>: the report reads the line by its place, not "
         "its tag, so it reads it the same; the sample writes <rahvaarv> (told once)"},
        {K::kCountryTag, W,
         "a country is read here under <1365.9>, another tag than <riik>: the report reads lines by their place, not "
         "their tag; the sample writes <riik> (told once)"},
        {K::kReadPast, W,
         "<1365.9> in a country holds no name, population or area: it is read past, and --fix leaves it out (told "
         "once)"},
        {K::kUnclosed, W,
         "<rahvaarv> is not ended on its line: the report reads it to the line's end, and so does --fix; end it with "
         "</rahvaarv>"},
        {K::kEmptyName, W, "the name is empty"},
        {K::kBlanksAroundName, W,
         "the name \"1365.9\" has blanks around it: the report prints them, and --fix leaves them out"},
        {K::kReference, W,
         "the name \"1365.9\" holds an entity or character reference: the report prints it as written, and --fix "
         "writes the character it stands for"},
        {K::kReferenceRefused, W,
         "the name \"1365.9\" holds the reference 1.3659e+006: the report prints it as written, and --fix refuses it"},
        {K::kUnitWord, W, "the population \"1365.9\" has a unit word, which the report reads past: 1.3659e+006"},
        {K::kAreaZero, W,
         "the area is 0: the density is 1.3659e+006, and the country comes last in the report, or keeps its place if "
         "nan"},
        {K::kAreaBelowZero, W, "the area 1365.9 is below 0: so is the density, 1.3659e+006"},
        {K::kPeopleBelowZero, W,
         "the population \"1365.9\" is below 0: so is the density, 1.3659e+006; --fix refuses it"},
        {K::kPopulationZero, W, "the population is 0, and so is the density: is the population not known?"},
        {K::kNameTwice, W, "the name \"1365.9\" is listed more than once: the report prints it each time"},
        {K::kPeople, W,
         "read as thousands, as the layout counts them, the populations give an average density of 1.3659e+006 people "
         "per km² (the world's is about 60): are these populations people? the layout counts thousands"},
        {K::kFewPeople, W,
         "read as thousands, as the layout counts them, the populations give an average density of "
         "1.3659e+006 people per km² (the world's is about 60): are these populations millions? the layout "
         "counts thousands"},
        {K::kByteOrderMark, W, "the file starts with a byte-order mark, which the report skips with line 1"},
        {K::kDeclaration, W, "line 1 holds an XML declaration, which the report skips with the line"},
        {K::kEmptyFile, W, "the file is empty: the report reads no country, and its average is nan"},
        {K::kNoEndLine, W, "no end line </riigid>: the report ends the list at the end of the file"},
        {K::kListEndNotEnd, W,
         "the list's end on line 8 \"<riik>\" is no end line for the report, which reads it as the end of the list and "
         "ends the list at the end of the file"},
        {K::kOtherLayout, N,
         "this file is written in another layout than the report reads, which reads each country from five "
         "lines of their own: <rahvaarv>1365,9</rahvaarv> writes it in that layout"},
        {K::kFixNameBreak, E,
         "the name \"1365.9\" holds '<' or a line end, which no name line the report reads can hold"},
        {K::kFixNameControl, E,
         "the name \"1365.9\" holds U+0002 (a control character), and no name of the layout holds a control "
         "character: write the name without it"},
        {K::kFixPopulationDecimals, E,
         "the population \"1365.9\" has more than one decimal of thousands, and the layout holds one, the "
         "hundreds: write it in thousands with one decimal, give --thousands to have thousands rounded to the "
         "hundred, or --people or --millions if it counts people or millions"},
        {K::kFixPeopleFraction, E,
         "the population \"1365.9\" has a fraction, and people come whole, as --millions says they are: are "
         "these thousands already? give --thousands (or --millions for millions)"},
        {K::kFixPopulationBelowZero, E,
         "the population \"1365.9\" is below 0, which the layout cannot hold: write it in thousands with one decimal"},
        {K::kFixPopulationBeyond, E,
         "the population \"1365.9\" is beyond the 2147483647 thousand the report reads: write it in thousands with one "
         "decimal"},
        {K::kFixAreaBeyond, E, "the area \"1365.9\" is beyond 32 bits: the layout holds a whole number of 32 bits"},
        {K::kFixAreaRoundsToZero, E,
         "the area \"1365.9\" of \"1.365e+006\" rounds to 0 km²: the layout holds whole km², so an area under "
         "0.5 km² is 0, a density of inf: leave this country out (or, if that is what you mean, give its area as "
         "at least 1 km²)"},
        {K::kFixReference, E,
         "the name's reference 1365.9 stands for U+0002 (a control character), which no name line the report reads can "
         "hold"},
        {K::kFixEntity, E,
         "the name's reference 1365.9 is none that --fix writes (those are &amp; &lt; &gt; &quot; &apos;, and &#N; "
         "for a character): write the character itself"},
        {K::kFixCdataAndReference, E,
         "the name \"1365.9\" holds CDATA and references, and the layout holds neither: write it as plain text"},
        {K::kFixEncoding, E,
         "the file says it is in 1365.9, and --fix reads utf-8, windows-1252, iso-8859-1 and utf-16 only (the "
         "layout's names are UTF-8): save it as UTF-8 first (xmllint --encode UTF-8), or give --encoding if "
         "it is in one of those"},
        {K::kFixDeclarationUnread, E,
         "the declaration says the file is in 1365.9, and it is read as 1.3659e+006: a declaration is read only as "
         "the file's first bytes, and something stands before it (a byte-order mark, a comment, blanks): move it to "
         "the start, or save the file as UTF-8"},
        {K::kFixMarkAgainstEncoding, E,
         "the file starts with the byte-order mark of 1.3659e+006, and 1365.9 says another encoding: leave "
         "out --encoding"},
        {K::kFixUndecodable, E,
         "the file is not text in 1.3659e+006, as 1365.9 says it is: the byte <rahvaarv>1365,9</rahvaarv> is "
         "a control character in ISO-8859-1, and a character in windows-1252, which Windows programs write: "
         "give --encoding windows-1252 if one wrote it"},
        {K::kFixUtf8AsDeclared, E,
         "the file says it is in 1.3659e+006, and its bytes are UTF-8, as they would hardly be if it were: "
         "give --encoding utf-8 if it is UTF-8, or --encoding 1.3659e+006 if it is what it says"},
        {K::kFixUtf8AsGiven, W,
         "the file's bytes are UTF-8 too, which text in 1.3659e+006 hardly is: it is read in 1.3659e+006, as "
         "--encoding says; leave out --encoding if it is UTF-8"},
        {K::kFixNotUtf8, E,
         "this line holds bytes that are not UTF-8, as 1365.9 says the file is, and the layout's names are UTF-8: "
         "give --encoding windows-1252 if a Windows program saved it (or the encoding it is in), or save it as "
         "UTF-8"},
        {K::kFixAmbiguous, E,
         "the population \"1365.9\" reads two ways, with its thousands grouped (<rahvaarv>1365,9</rahvaarv>) or as a "
         "decimal fraction (<rahvaarv>1,4</rahvaarv>), and no other number of the file tells which: write it without "
         "the separator, or with the file's decimal mark"},
        {K::kFixMissing, E,
         "this country has no <rahvaarv>, under the tag or attribute \"1365.9\" that --population-column gives: "
         "give it the one it is under (without a prefix), or add it"},
        {K::kFixPeople, E,
         "read as thousands, as the layout counts them, the populations give an average density of 1.3659e+006 people "
         "per km² (the world's is about 60), or a country of over 2000000 thousand: give --people if they count "
         "people, --thousands if they are thousands"},
        {K::kFixMillions, E,
         "read as thousands, as the layout counts them, the populations give an average density of "
         "1.3659e+006 people per km² (the world's is about 60): give --millions if they count millions, "
         "--thousands if they are thousands, --people if people"},
        {K::kFixUnitsDoubt, W,
         "read as millions, as 1365.9 says, a country has 1.365e+006 thousand people, and none has over 2000000 "
         "thousand (the world about 8000000): if they count people, give --people; if thousands, --thousands"},
        {K::kFixFewPeople, W,
         "read as people, as 1365.9 says, 1.3659e+006 countries have fewer than 10000 people, which few countries "
         "have: are these thousands? give --thousands"},
        {K::kFixPopulationRoundsToZero, W,
         "the population \"1365.9\" (1.365e+006 people) is written 0,0, in thousands rounded to the hundred, and "
         "the report reads 0 people and a density of 0 for it"},
        {K::kFixUnitAgainstPeople, E,
         "the population \"1365.9\" says thousands by its unit word, and the populations are read in other "
         "units, as --millions says: give --thousands, or write it in those units, without the word"},
        {K::kFixUnitsAgainstHeader, E,
         "the header's \"1365.9\" says what the populations count, and 1.3659e+006 says another unit: leave "
         "out 1.3659e+006, or put the header right"},
        {K::kFixAreaUnit, E,
         "the area's unit attribute \"1365.9\" names another unit than km², and the layout holds km²: give the "
         "areas in km²"},
        {K::kFixPopulationUnit, E,
         "the population's unit attribute \"1365.9\" says another unit than 1.3659e+006: write the populations in "
         "one unit (people, thousands or millions), said once"},
        {K::kFixUnsettled, E,
         "the population \"1365.9\" reads two ways, and only a later number of the file tells which: standard input is "
         "read only once, so name the file instead of -"},
        {K::kFixRoundedPeople, N,
         "the populations count 1.3659e+006, and are written in thousands with one decimal: each rounded to "
         "the nearest hundred, a half up (told once)"},
        {K::kFixRoundedAreas, N,
         "areas with a fraction are written rounded to whole km², a half up, as the layout holds areas: 2 of "
         "them, the largest change 1.3659e+006, \"1365.9\" as <rahvaarv>1365,9</rahvaarv>"},
        {K::kFixShortened, N,
         "the population \"1365.9\" is read as 1.3659e+006: its digits are those of a binary64 value printed "
         "to 15 to 17 digits, as spreadsheets and R print numbers, and that value's shortest decimal is read "
         "(told once)"},
        {K::kTable, E,
         "this is a table, and the report reads no table: <rahvaarv>1365,9</rahvaarv> writes its countries in "
         "the layout the report reads; <rahvaarv>1,4</rahvaarv>"},
        {K::kTableError, E, "1365.9"},
        {K::kTableWarning, W, "1365.9"},
        {K::kTableNote, N, "1365.9"},
        {K::kNotUtf8, E,
         "the file is not UTF-8: it looks like 1365.9, which the report does not read: "
         "<rahvaarv>1365,9</rahvaarv>"},
    };
    // Without this, a kind added at the end of FindingKind with no row would go unnoticed, since
    // the loop below visits only the rows there are. It is an ASSERT because with a wrong number
    // of rows the comparisons by index that follow would mean little.
    ASSERT_EQ(std::size(table), static_cast<std::size_t>(K::kCount));
    for (std::size_t i = 0; i < std::size(table); ++i) {
        // Catches rows that were swapped or put in at the wrong place, which the count alone would
        // let through. The checks after it use the row's own kind, so a misplaced row is still
        // tested against its own sentence.
        EXPECT_EQ(table[i].kind, static_cast<FindingKind>(i));
        // The sentence is added to the failure because the severity and the index alone would not
        // tell which row is wrong.
        EXPECT_EQ(severityOf(table[i].kind), table[i].severity) << table[i].sentence;
        // Each row gets a freshly filled finding, so no row can depend on what came before it.
        // describe gives a std::string, so the comparison with the table's char pointer is one of
        // text and not of addresses.
        EXPECT_EQ(describe(filled(table[i].kind)), table[i].sentence);
    }
}

// A line end inside a name is named as the wrapping a pretty printer does; '<' is not.
TEST(Words, ALineEndInANameNamesTheWrapping) {
    // In the table this kind has a count of 2, which is no line end, and so gets the short
    // sentence without advice.
    Finding f = filled(K::kFixNameBreak);
    // For this kind the count is the character that was found in the name. A line end adds the
    // advice to write the name on one line; the rest of the finding is the same as in the table.
    f.count = '\n';
    EXPECT_EQ(describe(f),
              "the name \"1365.9\" holds '<' or a line end, which no name line the report reads can hold: write it on "
              "one line (a pretty printer that wraps long texts, as REXML's does at 80 columns, writes it so unless "
              "told not to: compact = true, or a wider width)");
    // Only the character changes, so the difference between the two sentences can come from
    // nothing else. With '<' the sentence must stop after "can hold", since putting the name on
    // one line would not help.
    f.count = '<';
    EXPECT_EQ(describe(f), "the name \"1365.9\" holds '<' or a line end, which no name line the report reads can hold");
}

// A value missing under the layout's words names the option; under a name given, that name.
TEST(Words, AMissingValueNamesWhereItWasLookedFor) {
    // The table has the other half of this pair: there said is "1365.9", and the sentence names it
    // as the tag or attribute that --population-column gives.
    Finding f = filled(K::kFixMissing);
    // An empty said means that no column was named by the user. The sentence must then not quote
    // an empty name, and offers the option instead of saying what it was given.
    f.said.clear();
    EXPECT_EQ(describe(f),
              "this country has no <rahvaarv>, under any tag or attribute the layout or English names it by: add "
              "it, or give the one it is under with --population-column");
}

// Units said by a table's header are changed there, not by a flag, which the header would refuse.
TEST(Words, UnitsSaidByTheHeaderAreTheHeadersToChange) {
    // The table's sentence for this kind starts from a single country, "a country has 1.365e+006
    // thousand people"; the changes below lead to the one that starts from the average density.
    Finding f = filled(K::kFixUnitsDoubt);
    // The empty read chooses the sentence about the average, whose figure, 1.3659e+006, comes from
    // meant.
    f.read.clear();  // the average set the doubt off
    // With the 2 that filled sets, this kind says "read as millions" and ends by naming flags.
    // With 4 and the header's words below it says "read as thousands" and tells how to head the
    // column instead.
    f.other = 4;
    // This goes into "as ... says" just as it stands, without quotes added, so the text has to
    // bring its own quotes around the header.
    f.said = "the header's \"Population (thousands)\"";
    // The advice names the two units that the header does not say, people and millions; thousands
    // is what it says already and so is left out.
    EXPECT_EQ(describe(f),
              "read as thousands, as the header's \"Population (thousands)\" says, the populations give an average "
              "density of 1.3659e+006 people per km² (the world's is about 60): if they count people, head the column "
              "\"Population (people)\"; if millions, \"Population (millions)\"");
    // Filled anew, so that the emptied read and the header's words from above do not carry over
    // into this second case.
    f = filled(K::kFixPeopleFraction);
    // Here 3 stands for units said by the header, where the 2 in the table gives "as --millions
    // says". The flags in the advice change along with it: "give --thousands" becomes "head the
    // column "Population (thousands)"".
    f.other = 3;
    EXPECT_EQ(describe(f),
              "the population \"1365.9\" has a fraction, and people come whole, as the header says they are: are these "
              "thousands already? head the column \"Population (thousands)\" (or \"Population (millions)\" for "
              "millions)");
}

// What is not known is left out with the part of the sentence that names it; a count of one has its own
// sentence; a run of countries says how many and up to where.
TEST(Words, PartsLeftOutCountsAndRuns) {
    Finding f = filled(K::kLinesTooMany);
    f.count = 1;
    f.headState[0] = f.headState[1] = 0;
    EXPECT_EQ(describe(f),
              "line 8 is one line too many before the country that opens on line 9: the report reads that country "
              "from line 8 on, one place early (its name from line 9); delete line 8");
    // With the reading known, as in the table, the sentence has the part ": the report reads it as
    // 1.365e+006" before its advice.
    f = filled(K::kNotNumber);
    // Without the reading that part must go together with its colon, so that "is not a number" is
    // followed straight by the semicolon and the advice.
    f.read.clear();
    EXPECT_EQ(describe(f),
              "the population \"1365.9\" is not a number; write it in thousands, as <rahvaarv>1365,9</rahvaarv>");
    f = filled(K::kUnread);
    // filled leaves the run alone, so the table's row for kUnread ends after "opens here". A run
    // of 3 adds the part in brackets, so that one finding can speak for several countries.
    f.run = 3;
    f.runLast = 40;
    // Says what the run counts, and so picks the words "countries not read" after the number.
    f.runOf = RunOf::kUnread;
    EXPECT_EQ(describe(f),
              "the report does not read the country \"1365.9\" that opens here (3 countries not read, up to line 40)");
}

// A name the report reads empty is shown as one, "", and never leaves a gap in its sentence.
TEST(Words, AnEmptyNameIsShownInQuotes) {
    // Goes through the kinds by number up to kCount, so a new kind is covered without being listed
    // here. This relies on the kinds being numbered from 0 without gaps, as the table's test
    // checks for its rows.
    for (int k = 0; k < static_cast<int>(FindingKind::kCount); ++k) {
        Finding f = filled(static_cast<FindingKind>(k));
        // Field 0 is the name, the value that can rightly be read as empty. Kinds that do not look
        // at the field keep their usual sentence and are still searched for gaps.
        f.field = 0;
        // A sentence that put this in as it is would read "is read as : the report takes", which
        // the " :" below catches; with the two quote marks shown it reads on without a gap.
        f.read.clear();
        const std::string message = describe(f);
        // These are the traces an empty part leaves behind: two blanks in a row, a blank before a
        // punctuation mark, a blank just inside a bracket, or brackets with nothing in them. The
        // sentences' own wording must therefore never use them either.
        for (const char* gap : {"  ", " ;", " ,", " :", "( ", " )", "()"})
            EXPECT_EQ(message.find(gap), std::string::npos) << "kind " << k << ": " << message;
    }
}

// Whatever a file says, a message shows no byte a terminal acts on or that turns text around: UTF-8
// without C0 or C1 controls, bidirectional controls, a byte-order mark or a line or paragraph separator.
TEST(Words, NoKindShowsTheFilesBytesRaw) {
    // A hex escape takes in every hex digit that follows it, so each one here is followed by a
    // blank, a backslash or another character that is no hex digit; keep it so when adding to the
    // string. A zero byte cannot be added this way, as a std::string made from a literal ends at
    // the first one.
    const std::string hostile =
        "\x1B]0;owned\x07 \xE2\x80\xAE \xC2\x9B \xFF \xE2\x80\xA8 \xE2\x80\xA9 \xC2\x85 \xEF\xBB\xBF \x0A\x0D "
        "\xE2\x80\x8F\xD8\x9C\xE2\x80\x8B";
    for (int k = 0; k < static_cast<int>(FindingKind::kCount); ++k) {
        // The lines, the count and the head states stay as filled, so each sentence is built with
        // all its parts and shows as much of the file's text as it can.
        Finding f = filled(static_cast<FindingKind>(k));
        // Pointers, so that the loop writes into the finding itself and not into copies. All the
        // texts that filled sets are listed, and heads[1] too, which it leaves empty; a new text
        // in Finding is tested only once it is added here.
        for (std::string* text :
             {&f.said, &f.meant, &f.read, &f.fix, &f.otherFix, &f.heads[0], &f.heads[1], &f.heads[2]})
            *text = hostile;
        // A kind may word a name and a population differently, and so put the text in by another
        // path; both are tried with the same hostile texts.
        for (const int field : {0, 1}) {
            f.field = field;
            const std::string message = describe(f);
            // The step is missing here because characters differ in length: it is taken at the end
            // of the body, once the character has been read and found valid.
            for (std::size_t at = 0; at < message.size();) {
                const Utf8 c = readUtf8(message, at);
                // This comes before the check of the code point, because bytes that form no
                // character have no code point to judge.
                if (!c.valid) {
                    // Notes the failure without ending the test. The break leaves only this
                    // message, since after a broken byte there is no sure place to read on from;
                    // the next field and the next kind are still tried.
                    ADD_FAILURE() << "kind " << k << " shows a byte that is not UTF-8: " << message;
                    break;
                }
                const std::uint32_t p = c.point;
                // In order: C0 controls, which include tab and line end, so a message stays on one
                // line; DEL and the C1 controls; the zero-width space and the left-to-right and
                // right-to-left marks; the Arabic letter mark; embeddings and overrides; isolates;
                // the line and paragraph separators; the byte-order mark. U+200C and U+200D, the
                // joiners, are let through, as some scripts need them in ordinary words. The "²"
                // of km², U+00B2, lies above the C1 range and passes.
                EXPECT_FALSE(p < 0x20 || (p >= 0x7F && p <= 0x9F) ||
                             (p >= 0x200B && p <= 0x200F && p != 0x200C && p != 0x200D) || p == 0x61C ||
                             (p >= 0x202A && p <= 0x202E) || (p >= 0x2066 && p <= 0x2069) || p == 0x2028 ||
                             p == 0x2029 || p == 0xFEFF)
                    << "kind " << k << " shows U+" << std::hex << p << ": " << message;
                // Moves on by the character's bytes, not by one: "²" takes two bytes in UTF-8, and
                // a step of one would land in its middle and report a good message as broken.
                at += c.length;
            }
        }
    }
}

}  // namespace
