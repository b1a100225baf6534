// tihedus-check's words: each kind of finding's sentence, in one table, and what fills it in.
#include <array>
#include <cstdio>
#include <string_view>

#include "finding.h"
#include "quote.h"
#include "values.h"

namespace {

using K = FindingKind;
// The rows of kSentences give their severity by these, and severityOf reads it back, so a
// finding's severity and its wording sit in one row.
constexpr Severity E = Severity::kError, W = Severity::kWarning, N = Severity::kNote;

// A sentence: {name} is filled in from the finding; [...] is left out when something in it is empty.
// `many`, when given, is the sentence for a count other than 1.
struct Sentence {
    // The row's key: kByKind files the row under it, so a kind has one row, and a second would
    // hide the first.
    K kind;
    Severity severity;
    // Spoken for a count of 1, and for whatever count when many is null.
    const char* one;
    // describe takes it for 0 as well as for 2 and more. A row that sets it needs the finding's
    // count to be a real number of things, as {n}, {places} and {to} are worked out from it.
    const char* many = nullptr;
};

// The text of {listed}, put in whole by fill. It opens with its own semicolon, so a sentence sets
// the placeholder right after the clause it continues, with no blank or mark before it.
constexpr const char* kListed =
    "; the report ends the list at a line whose second character is '/' where a country would open";
// The rows may stand in any order, since kByKind finds them by kind. The names in braces are those
// fill knows, and they draw on certain fields of the finding, so whoever reports a kind must set
// the fields its row asks for. A bracket holds its own leading blank or punctuation, as in [ {A}],
// so that nothing is left behind when it drops out.
constexpr Sentence kSentences[] = {
    {K::kCut, E, "the file ends inside this country, before its {endTag}"},
    {K::kCutUnread, E, "the file ends inside this country, before its {endTag}: the report does not read it"},
    {K::kRunsOn, E,
     "{tag} is not ended on its line: the file's {tag} runs on to line {a} and holds the values after it; end it on "
     "its line with {valueEnd}"},
    {K::kMissing, E, "this country has no {tag}; add it on a line of its own after {before}"},
    {K::kMissingRead, E,
     "this country has no {tag}: the report reads {value} from line {a}[ {A}], as {read}; add it on a line of its "
     "own after {before}"},
    {K::kTwice, E,
     "a second {tag} in this country says another {noun} than the first, {said} on line {a}: keep one of them"},
    {K::kUnquoted, E,
     "{value} is an attribute with no value in quotes, which XML does not read: put its value in quotes"},
    {K::kNotNumber, E, "{value} {said} is not a number[: the report reads it as {read}]; {example}"},
    {K::kAmbiguous, E,
     "{value} {said} reads two ways[ (the report reads {read})]: with its thousands grouped, write it as {fix}; as a "
     "decimal fraction, {otherFix}"},
    {K::kWrongUnit, E,
     "{value} {said} has another value's unit word[: the report reads it as {read}]; the report reads it in {meant}: "
     "write it so, without the word"},
    {K::kAreaNotWhole, E,
     "the area {said} is not a whole number of 32 bits[: the report reads it as {read}]; the report reads whole "
     "numbers only: write it as {fix}"},
    {K::kAreaBeyond, E,
     "the area {said} is not a whole number of 32 bits[: the report reads it as {read}]; the report reads no area "
     "beyond 2147483647"},
    {K::kLoose, E,
     "{value} {said} belongs to no country: a country is an element that holds a name and a population or an area, "
     "and nothing here holds this one with them; put it in its country's element"},
    {K::kInRegion, E,
     "{value} {said} stands in the element on line {a}, which holds countries of its own: no country holds it; move "
     "it into the country it belongs to"},
    {K::kInValue, E, "{value} here stands inside the value on line {a}: put it beside that value, not inside it"},
    {K::kNested, E,
     "{value} {said} stands in an element inside the country on line {a}, which holds no country: the country does "
     "not hold it; put it in the country's own values, or in a country of its own"},
    {K::kTooDeep, E,
     "{value} here stands inside more than 64 elements, one in another, deeper than the file is read: no country "
     "holds it; end the elements it stands in"},
    {K::kOpenMarkup, E,
     "the {markup} that opens here is not closed before the end of the file, and holds what looks like tags from "
     "line {a} on: close it where it ends"},
    {K::kEntityReference, E,
     "a reference stands here, and the DOCTYPE declares entities on line {a}: what an entity stands for is read "
     "neither by the report nor by --fix; expand the file's entities first (xmllint --noent)"},
    {K::kNoCountry, E, "the file holds no country: no element in it holds a name and a population or an area"},
    {K::kNameSlip, E,
     "the name {said} is read as {read}: the report takes the text between the line's first '>' and the next '<': "
     "write the line as {fixQuoted}"},
    {K::kNameHoldsBreak, E,
     "the name {said} is read as {read}: the report cannot read a name that holds '<' or a line end"},
    {K::kNameRunsOn, E,
     "the name {said} is read as {read}: the name runs on to line {a}: write it on one line, {fixQuoted}"},
    {K::kNameMarkup, E,
     "the name {said} is read as {read}: the report takes the text between the line's first '>' and the next '<' as "
     "it stands: write the name as plain text, {fixQuoted}"},
    {K::kPopulationSlip, E, "the population {said} ({meant} people) is read as {read}: write it as {fix}"},
    {K::kPopulationRound, E,
     "the population {said} ({meant} people) is read as {read}: the report reads one digit of hundreds after the "
     "comma: round it to {fix}"},
    {K::kPopulationBelowZero, E,
     "the population {said} ({meant} people) is read as {read}: the report adds the hundreds after the comma to the "
     "thousands, also below 0"},
    {K::kPopulationBeyond, E,
     "the population {said} ({meant} people) is read as {read}: the report reads at most 2147483647 thousand"},
    {K::kAreaSlip, E, "the area {said} ({meant}) is read as {read}: write it as {fix}"},
    {K::kAreaSlipFraction, E,
     "the area {said} ({meant}) is read as {read}: the report reads whole numbers only: write it as {fix}"},
    {K::kAreaSlipBeyond, E, "the area {said} ({meant}) is read as {read}: the report reads no area beyond 2147483647"},
    {K::kListLater, E,
     "the report skips only line 1 as the list's opening line, but the list opens on line {a}[ {A}]: every line "
     "after it is read {places} early; delete line 1[ {B}]",
     "the report skips only line 1 as the list's opening line, but the list opens on line {a}[ {A}]: every line "
     "after it is read {places} early; delete lines 1 to {n}"},
    {K::kListEnd, E,
     "the list's end on line {a}[ {A}] is no end line for the report, which ends the list only at a line whose "
     "second character is '/' where a country would open, so it reads on; write {fix} at the start of its line"},
    {K::kLinesTooMany, E,
     "line {a}[ {A}] is one line too many before the country that opens on line {after}: the report reads that "
     "country from line {a} on, one place early (its name from line {b}[ {B}]); delete line {a}",
     "lines {a} to {to} are {n} lines too many before the country that opens on line {after}: the report reads that "
     "country from line {a} on, {places} early (its name from line {b}[ {B}]); delete them"},
    {K::kLinesTooManyValues, E,
     "line {a}[ {A}] is one line too many before the country that opens on line {after}: the report reads that "
     "country from line {a} on, one place early (its name from line {b}[ {B}]); it holds a value: move it into "
     "its country",
     "lines {a} to {to} are {n} lines too many before the country that opens on line {after}: the report reads that "
     "country from line {a} on, {places} early (its name from line {b}[ {B}]); they hold values: move them into "
     "their countries"},
    {K::kOpensOnLine1, E,
     "this country opens on line 1, which the report skips whatever it holds: put <riigid> on a line of its own "
     "before it"},
    {K::kTwoOnALine, E,
     "line {line} holds {part} and {nextPart}: the report reads every line after it {places} late, so this "
     "country's lines from line {a} are read as the wrong parts; put {nextPart} on a line of its own after {part}"},
    {K::kLinesMissing, E,
     "the report reads line {a}[ {A}], where this country opens, as {role}: a line is missing before it, so every "
     "line from here is read one place late; give each of the country before it <riik>, <nimi>, <rahvaarv>, "
     "<pindala> and </riik> a line of its own",
     "the report reads line {a}[ {A}], where this country opens, as {role}: {n} lines are missing before it, so "
     "every line from here is read {places} late; give each of the country before it <riik>, <nimi>, <rahvaarv>, "
     "<pindala> and </riik> a line of its own"},
    {K::kValueEarly, E,
     "line {line} holds {tag} after {before}: the report reads {value} from the next line, line {a}[ {A}], as "
     "{read}; put {tag} on a line of its own after {before}"},
    {K::kValueOverLines, E,
     "{tag} runs over lines {line} to {a}: the report reads {otherValue} from line {b}[ {B}]; write it on one line"},
    {K::kValueOrder, E,
     "this country's {otherTag} on line {line} comes before its {tag} on line {a}: the report reads {value} from "
     "line {line}, as {read}; put {tag} on the line after {before}"},
    {K::kLineTooMany, E,
     "line {a}[ {A}] is one line too many in this country: the report reads it as {value}, {read}, and the "
     "country's lines after it one place early; delete it"},
    {K::kLineTooManyValue, E,
     "line {a}[ {A}] is one line too many in this country: the report reads it as {value}, {read}, and the "
     "country's lines after it one place early; it holds a value: give it its own place among the country's lines"},
    {K::kLineTooManyMarkupEnd, E,
     "line {a}[ {A}] is one line too many in this country: the report reads it as {value}, {read}, and the "
     "country's lines after it one place early; it ends what opens on line {b}, and deleting it would leave that "
     "open: put it at the end of line {b}"},
    {K::kMadeUp, E,
     "the report reads lines {line} to {a} as a country that the file does not have, named {read} (from line {b}[ "
     "{B}]): delete these lines, or move what they hold out of the list"},
    {K::kMadeUpListEnd, E,
     "the report reads lines {line} to {a} as a country that the file does not have, named {read} (from line {b}[ "
     "{B}]): the list's end on line {c}[ {C}] is no end line for the report, which ends the list only at a line "
     "whose second character is '/' where a country would open; write {fix} at the start of its line"},
    {K::kMadeUpValues, E,
     "the report reads lines {line} to {a} as a country that the file does not have, named {read} (from line {b}[ "
     "{B}]): these lines hold values that no country holds; put them in the countries they belong to"},
    {K::kUnread, E, "the report does not read the country {said} that opens here"},
    {K::kUnreadLine1, E,
     "the report does not read the country {said} that opens here: the report skips line 1 whatever it holds; put "
     "<riigid> on line 1, then each country's parts on lines of their own"},
    {K::kUnreadLine1CR, E,
     "the report does not read the country {said} that opens here: the report skips line 1 whatever it holds (and "
     "the file's lines end in CR alone, which the report does not take for a line end); put <riigid> on line 1, "
     "then each country's parts on lines of their own"},
    {K::kUnreadAfterEnd, E,
     "the report does not read the country {said} that opens here: it stands after the end of the list, at line "
     "{a}[ {A}], and the report reads nothing after that"},
    {K::kUnreadAfterSlash, E,
     "the report does not read the country {said} that opens here: it stands after the end of the list, at line "
     "{a}[ {A}], and the report reads nothing after that{listed}"},
    {K::kUnreadAfterAreaEnd, E,
     "the report does not read the country {said} that opens here: it stands after the end of the list, at line "
     "{a}[ {A}], and the report reads nothing after that{listed}; the country before is one line too long for the "
     "report, its area ending on line {b}[ {B}]: put that at the end of line {c}"},
    {K::kUnreadAfterLinesTooMany, E,
     "the report does not read the country {said} that opens here: it stands after the end of the list, at line "
     "{a}[ {A}], and the report reads nothing after that{listed}; the country before is one line too long for the "
     "report, with line {b}[ {B}] after its values: delete it",
     "the report does not read the country {said} that opens here: it stands after the end of the list, at line "
     "{a}[ {A}], and the report reads nothing after that{listed}; the country before is {n} lines too long for the "
     "report, with lines {b} to {c} after its values: delete them"},
    {K::kUnreadAfterList, E,
     "the report does not read the country {said} that opens here: it stands after the end of the list, at line "
     "{a}[ {A}], and the report reads nothing after that; move it before {fix}"},
    {K::kUnreadCut, E, "the report does not read the country {said} that opens here: the file ends inside it"},
    {K::kOtherTag, W,
     "{value} is read here under another tag than {tag}: the report reads the line by its place, not its tag, so it "
     "reads it the same; the sample writes {tag} (told once)"},
    {K::kCountryTag, W,
     "a country is read here under <{saidText}>, another tag than <riik>: the report reads lines by their place, "
     "not their tag; the sample writes <riik> (told once)"},
    {K::kReadPast, W,
     "<{saidText}> in a country holds no name, population or area: it is read past, and --fix leaves it out (told "
     "once)"},
    {K::kUnclosed, W,
     "{tag} is not ended on its line: the report reads it to the line's end, and so does --fix; end it with "
     "{valueEnd}"},
    {K::kEmptyName, W, "the name is empty"},
    {K::kBlanksAroundName, W,
     "the name {said} has blanks around it: the report prints them, and --fix leaves them out"},
    {K::kReference, W,
     "the name {said} holds an entity or character reference: the report prints it as written, and --fix writes "
     "the character it stands for"},
    {K::kReferenceRefused, W,
     "the name {said} holds the reference {meant}: the report prints it as written, and --fix refuses it"},
    {K::kUnitWord, W, "{value} {said} has a unit word, which the report reads past: {meant}"},
    {K::kAreaZero, W,
     "the area is 0: the density is {meant}, and the country comes last in the report, or keeps its place if nan"},
    {K::kAreaBelowZero, W, "the area {saidText} is below 0: so is the density, {meant}"},
    {K::kPeopleBelowZero, W, "the population {said} is below 0: so is the density, {meant}; --fix refuses it"},
    {K::kPopulationZero, W, "the population is 0, and so is the density: is the population not known?"},
    {K::kNameTwice, W, "the name {said} is listed more than once: the report prints it each time"},
    {K::kPeople, W,
     "read as thousands, as the layout counts them, the populations give an average density of {meant} people per "
     "km² (the world's is about 60): are these populations people? the layout counts thousands"},
    {K::kFewPeople, W,
     "read as thousands, as the layout counts them, the populations give an average density of {meant} people per "
     "km² (the world's is about 60): are these populations millions? the layout counts thousands"},
    {K::kByteOrderMark, W, "the file starts with a byte-order mark, which the report skips with line 1"},
    {K::kDeclaration, W, "line 1 holds an XML declaration, which the report skips with the line"},
    {K::kEmptyFile, W, "the file is empty: the report reads no country, and its average is nan"},
    {K::kNoEndLine, W, "no end line </riigid>: the report ends the list at the end of the file"},
    {K::kListEndNotEnd, W,
     "the list's end on line {a}[ {A}] is no end line for the report, which reads it as {role} and ends the list at "
     "the end of the file"},
    {K::kOtherLayout, N,
     "this file is written in another layout than the report reads, which reads each country from five lines of "
     "their own: {fix} writes it in that layout"},
    {K::kFixNameBreak, E,
     "the name {said} holds '<' or a line end, which no name line the report reads can hold[{wrapped}]"},
    {K::kFixNameControl, E,
     "the name {said} holds {character}, and no name of the layout holds a control character: write the name "
     "without it"},
    {K::kFixPopulationDecimals, E,
     "the population {said} has more than one decimal of thousands, and the layout holds one, the hundreds: write "
     "it in thousands with one decimal, give --thousands to have thousands rounded to the hundred, or --people or "
     "--millions if it counts people or millions"},
    {K::kFixPeopleFraction, E,
     "the population {said} has a fraction, and people come whole, as {unitsBy} says they are: are these thousands "
     "already? {give thousands} (or {also millions} for millions)"},
    {K::kFixPopulationBelowZero, E,
     "the population {said} is below 0, which the layout cannot hold: write it in thousands with one decimal"},
    {K::kFixPopulationBeyond, E,
     "the population {said} is beyond the 2147483647 thousand the report reads: write it in thousands with one "
     "decimal"},
    {K::kFixAreaBeyond, E, "the area {said} is beyond 32 bits: the layout holds a whole number of 32 bits"},
    {K::kFixAreaRoundsToZero, E,
     "the area {said}[ of {country}] rounds to 0 km²: the layout holds whole km², so an area under 0.5 km² is 0, a "
     "density of inf: leave this country out (or, if that is what you mean, give its area as at least 1 km²)"},
    {K::kFixReference, E,
     "the name's reference {saidText} stands for {character}, which no name line the report reads can hold"},
    {K::kFixEntity, E,
     "the name's reference {saidText} is none that --fix writes (those are &amp; &lt; &gt; &quot; &apos;, and &#N; "
     "for a character): write the character itself"},
    {K::kFixCdataAndReference, E,
     "the name {said} holds CDATA and references, and the layout holds neither: write it as plain text"},
    {K::kFixEncoding, E,
     "the file says it is in {saidText}, and --fix reads utf-8, windows-1252, iso-8859-1 and utf-16 only (the "
     "layout's names are UTF-8): save it as UTF-8 first (xmllint --encode UTF-8), or give --encoding if it is in "
     "one of those"},
    {K::kFixDeclarationUnread, E, "{declarationUnread}"},
    {K::kFixMarkAgainstEncoding, E,
     "the file starts with the byte-order mark of {meant}, and {saidText} says another encoding: leave out "
     "--encoding"},
    {K::kFixUndecodable, E, "the file is not text in {meant}, as {saidText} says it is: {fault}"},
    {K::kFixUtf8AsDeclared, E,
     "the file says it is in {meant}, and its bytes are UTF-8, as they would hardly be if it were: give --encoding "
     "utf-8 if it is UTF-8, or --encoding {meant} if it is what it says"},
    {K::kFixUtf8AsGiven, W,
     "the file's bytes are UTF-8 too, which text in {meant} hardly is: it is read in {meant}, as --encoding says; "
     "leave out --encoding if it is UTF-8"},
    {K::kFixNotUtf8, E,
     "this line holds bytes that are not UTF-8[, as {saidText} says the file is], and the layout's names are UTF-8: "
     "give --encoding windows-1252 if a Windows program saved it (or the encoding it is in), or save it as UTF-8"},
    {K::kFixAmbiguous, E,
     "{value} {said} reads two ways, with its thousands grouped ({fix}) or as a decimal fraction ({otherFix}), and "
     "no other number of the file tells which: write it without the separator, or with the file's decimal mark"},
    {K::kFixMissing, E, "this country has no {tag}, {missingUnder}"},
    {K::kFixPeople, E,
     "read as thousands, as the layout counts them, the populations give an average density of {meant} people per "
     "km² (the world's is about 60), or a country of over 2000000 thousand: give --people if they count people, "
     "--thousands if they are thousands"},
    {K::kFixMillions, E,
     "read as thousands, as the layout counts them, the populations give an average density of {meant} people per "
     "km² (the world's is about 60): give --millions if they count millions, --thousands if they are thousands, "
     "--people if people"},
    {K::kFixUnitsDoubt, W, "read as {unit}, as {words} says, {unitsDoubt}: {otherUnits}"},
    {K::kFixFewPeople, W,
     "read as people, as {words} says, {meant} countries have fewer than 10000 people, which few countries "
     "have: are these thousands? {give thousands}"},
    {K::kFixPopulationRoundsToZero, W,
     "the population {said} ({read} people) is written 0,0, in thousands rounded to the hundred, and the report "
     "reads 0 people and a density of 0 for it"},
    {K::kFixUnitAgainstPeople, E,
     "the population {said} says thousands by its unit word, and the populations are read in other units, as "
     "{unitsBy} says: {give thousands}, or write it in those units, without the word"},
    {K::kFixAreaUnit, E,
     "the area's unit attribute {said} names another unit than km², and the layout holds km²: give the areas in "
     "km²"},
    {K::kFixPopulationUnit, E,
     "the population's unit attribute {said} says another unit than {meant}: write the populations in one unit "
     "(people, thousands or millions), said once"},
    {K::kFixUnitsAgainstHeader, E,
     "the header's {said} says what the populations count, and {meant} says another unit: leave out {meant}, or put "
     "the header right"},
    {K::kFixUnsettled, E,
     "{value} {said} reads two ways, and only a later number of the file tells which: standard input is read only "
     "once, so name the file instead of -"},
    {K::kFixRoundedPeople, N,
     "the populations count {meant}, and are written in thousands with one decimal: each rounded to the nearest "
     "hundred, a half up (told once)"},
    {K::kFixRoundedAreas, N,
     "an area with a fraction is written rounded to whole km², a half up, as the layout holds areas: {said} as "
     "{fix}, a change of {meant}",
     "areas with a fraction are written rounded to whole km², a half up, as the layout holds areas: {n} of them, "
     "the largest change {meant}, {said} as {fix}"},
    {K::kFixShortened, N,
     "{value} {said} is read as {meant}: its digits are those of a binary64 value printed to 15 to 17 digits, as "
     "spreadsheets and R print numbers, and that value's shortest decimal is read (told once)"},
    {K::kTableError, E, "{words}"},
    {K::kTableWarning, W, "{words}"},
    {K::kTableNote, N, "{words}"},
    {K::kTable, E,
     "this is a table, and the report reads no table: {fix} writes its countries in the layout the report "
     "reads[; {otherFix}]"},
    {K::kNotUtf8, E, "the file is not UTF-8: it looks like {saidText}, which the report does not read: {fix}"},
};

// Built while compiling, so a lookup is one index into it, and a row whose kind lay outside the
// array would stop the build. The pointers go into kSentences, which lasts as long as the program.
constexpr std::array<const Sentence*, static_cast<std::size_t>(K::kCount)> kByKind = [] {
    // Starts as all null: a kind without a row stays null, which severityOf and describe both test
    // for.
    std::array<const Sentence*, static_cast<std::size_t>(K::kCount)> byKind{};
    for (const Sentence& s : kSentences) byKind[static_cast<std::size_t>(s.kind)] = &s;
    return byKind;
}();

// This array and the three after it are indexed by a value's place as values.h sets it, through
// pick, which guards the index. Field 1 gives the rahvaarv tag, its end tag, the population, and
// nimi as the tag before it, so a change of order in one must be made in all four.
const char* const kTags[] = {"<nimi>", "<rahvaarv>", "<pindala>"};
const char* const kEnds[] = {"</nimi>", "</rahvaarv>", "</pindala>"};
const char* const kValues[] = {"the name", "the population", "the area"};
// The tag that precedes each value in the layout, so it runs one step behind kTags: a missing
// area, field 2, is to be added after rahvaarv.
const char* const kBefore[] = {"<riik>", "<nimi>", "<rahvaarv>"};
// A country's five lines in their order. {part} and {nextPart} read neighbours here, so an other
// of 1 speaks of the nimi line and the rahvaarv line.
const char* const kParts[] = {"<riik>", "<nimi>", "<rahvaarv>", "<pindala>", "</riik>"};
// Indexed by the finding's other for {role}. An entry put in the middle would shift the roles
// after it, and the bound of 8 in fill goes with the number of entries.
const char* const kRoles[] = {"the list's opening line, which it skips",
                              "a country's opening line",
                              "the end of the list",
                              "a name",
                              "a population",
                              "an area",
                              "a country's closing line",
                              "nothing: it is after the end of the list"};
// The order is that of the units code in other, where the remainder by 3 picks the unit: 0, 3 and
// 6 are people, 1, 4 and 7 thousands, 2, 5 and 8 millions.
const char* const kUnits[] = {"people", "thousands", "millions"};
// Indexed by the finding's count for {markup}; 0 yields an empty text.
const char* const kMarkups[] = {"", "comment", "CDATA section", "processing instruction", "DOCTYPE", "quoted value"};

// Why bytes are no text in their encoding: by the DecodingFault in other, the byte or unit in fix.
std::string filledFault(const Finding& f) {
    // The place in this array is the fault's code, so the order must stay that of DecodingFault.
    // Entry 0 only fills its place: fill calls this function for 1 to 6 alone, which also keeps
    // the index inside the array.
    static const char* const kFaults[] = {
        "",
        "the byte {fix} is none of its characters: give the encoding it is in with --encoding",
        ("the byte {fix} is a control character in ISO-8859-1, and a character in windows-1252, which Windows "
         "programs write: give --encoding windows-1252 if one wrote it"),
        "the unit {fix} is half of a surrogate pair, which is no character",
        "it ends in a byte left over, half of a UTF-16 unit",
        "it has no byte-order mark to tell the order of its bytes: give --encoding utf-16le or utf-16be",
        "its byte-order mark is the other order's: give --encoding utf-16 to read the order by the mark",
    };
    // The faults need a substitution of their own, because filled puts what fill returns into the
    // sentence without scanning it again: a {fix} left in it would be printed as it stands.
    std::string out;
    const std::string_view fault = kFaults[f.other];
    for (std::size_t at = 0; at < fault.size();) {
        const std::size_t open = fault.find("{fix}", at);
        // With no placeholder left, open is npos and the length comes out huge; substr cuts it at
        // the end of the text, so the tail is appended before the loop breaks.
        out.append(fault.substr(at, open - at));
        if (open == std::string_view::npos) break;
        out += escapeText(f.fix);
        // Past the five characters of {fix}, so the search goes on behind the placeholder, and the
        // text put in is not searched.
        at = open + 5;
    }
    return out;
}

std::string head(const Finding& f, int slot) {
    if (f.headState[slot] == 0) return "";
    if (f.heads[slot].empty()) return "(an empty line)";
    // State 2 tells quoteText that the text it gets is already cut. The limit of 60 is this
    // function's own, apart from kQuotedBytes.
    return quoteText(f.heads[slot], 60, f.headState[slot] == 2);
}

// Names a character by its code point, in at least four hex digits, and by a word for it: 10 gives
// U+000A (a line end), 0 gives U+0000 (NUL). Whatever is not matched below is called a control
// character, so a row with {character} is for characters of which that is true.
std::string character(std::uint64_t point) {
    // Tested before the cast to unsigned, so the cast loses nothing and the number has at most six
    // digits.
    if (point > 0x10FFFF) return "no character";
    // The longest result, a six-digit point called a control character, takes 30 characters and
    // the closing NUL, well within 48.
    char text[48];
    std::snprintf(text, sizeof text, "U+%04X (%s)", static_cast<unsigned>(point),
                  point == '<'                     ? "<"
                  : point == '\n' || point == '\r' ? "a line end"
                  : point == 0                     ? "NUL"
                                                   : "a control character");
    return text;
}

// An index outside 0 to 2 gives an empty text instead of a read past the array, so the sentence
// only loses a word, or the bracket around it. The parameter takes arrays of exactly three
// entries, so kParts or kRoles cannot be passed by mistake.
const char* pick(const char* const (&words)[3], int i) { return i >= 0 && i < 3 ? words[i] : ""; }
// Bounded as pick is, but by kFields, since the options come from values.h as string views: field
// 1 gives --population-column.
std::string columnOption(int field) { return field >= 0 && field < kFields ? std::string(kColumnOptions[field]) : ""; }

// The units said, in other: 0 people, 1 thousands, 2 millions, by a flag; 3 to 5 the same by a table's
// header, 6 to 8 by a population's unit attribute, which a flag cannot overrule: the edit that says another
// unit is then the header's or the attribute's.
std::string unitsBy(const Finding& f) {
    // Tested from the top down, as a code of 6 or more is also at least 3: 7 stops at the
    // attribute, 4 falls to the header, and 1 becomes --thousands.
    return f.other >= 6   ? "the unit attribute"
           : f.other >= 3 ? "the header"
                          : std::string("--") + pick(kUnits, f.other);
}
// The edit that says another unit, as a whole instruction, made in the place where the present
// unit was said. For thousands, an other of 0 to 2 gives: give --thousands; 3 to 5: head the
// column "Population (thousands)"; 6 and up: write unit="thousands".
std::string give(const Finding& f, std::string_view unit) {
    const std::string u(unit);
    return f.other >= 6   ? "write unit=\"" + u + "\""
           : f.other >= 3 ? "head the column \"Population (" + u + ")\""
                          : "give --" + u;
}
// The same edit without its verb, for a second choice in a sentence where give has already said
// it. kFixPeopleFraction with an other of 0 reads: give --thousands (or --millions for millions).
std::string also(const Finding& f, std::string_view unit) {
    const std::string u(unit);
    return f.other >= 6 ? "unit=\"" + u + "\"" : f.other >= 3 ? "\"Population (" + u + ")\"" : "--" + u;
}
// What to do if the populations count either of the units not said.
std::string otherUnits(const Finding& f) {
    // Only the unit matters for the choice below; whether a flag, a header or an attribute said it
    // is left to give and also, which read the full code from the finding.
    const int said = f.other % 3;
    // The two units other than the one said, in the order of kUnits: people said leaves 1 and 2,
    // thousands 0 and 2, millions 0 and 1. So first is never millions and second never people, and
    // the wording below needs no case for those.
    const int first = said == 0 ? 1 : 0, second = said == 2 ? 1 : 2;
    // For an other of 1 this gives: if they count people, give --people; if millions, --millions.
    return std::string("if they ") + (first == 0 ? "count people" : "are thousands") + ", " + give(f, kUnits[first]) +
           "; if " + kUnits[second] + ", " + also(f, kUnits[second]);
}

// What {name} stands for in the finding's sentence. Whatever comes from the file is quoted or escaped
// here, the one place every message is filled in.
std::string fill(std::string_view name, const Finding& f) {
    // Names are compared whole, except for the prefixes give and also, so the order of the
    // branches does not matter. A name with no branch reaches the last return and comes out empty,
    // which leaves a gap or drops its bracket without a word: a new placeholder in a row needs its
    // branch here.
    const auto n = [](std::uint64_t value) { return std::to_string(value); };
    // saidCut passes on that the text in the finding is already shortened, which the text alone
    // cannot show.
    if (name == "said") return quoteText(f.said, kQuotedBytes, f.saidCut);
    // The same field without quotes, for a row that sets its own marks around it, as kCountryTag
    // does with a tag's angle brackets.
    if (name == "saidText") return escapeText(f.said);
    if (name == "words") return escapeEscaped(f.said);  // words with their file text quoted already
    // The field decides the form. A number left empty yields nothing and takes its bracket along,
    // as in kNotNumber, where the report's reading is then not mentioned.
    if (name == "read") return f.field == 0 ? quoteText(f.read, kQuotedBytes) : escapeText(f.read);  // a name, "" too
    if (name == "meant") return escapeText(f.meant);
    // Escaped but not quoted, for rows that show a short edit or option. {fixQuoted} shows the
    // same field in quotes and with a limit of its own, where a row gives a whole line or name to
    // write.
    if (name == "fix") return escapeText(f.fix);
    if (name == "fixQuoted") return quoteText(f.fix, kQuotedFixBytes);
    if (name == "otherFix") return escapeText(f.otherFix);
    // field is the value the finding is about, and other may be a second one. kValueOrder uses
    // both: field 1 and other 2 tell of an area that stands before the population.
    if (name == "tag") return pick(kTags, f.field);
    if (name == "otherTag") return pick(kTags, f.other);
    if (name == "value") return pick(kValues, f.field);
    if (name == "otherValue") return pick(kValues, f.other);
    if (name == "valueEnd") return pick(kEnds, f.field);
    if (name == "before") return pick(kBefore, f.field);
    if (name == "noun") return f.field == 0 ? "name" : "number";
    // The samples show the layout's own forms, a population with a decimal comma and a whole area.
    // A field other than 1 gets the area's, so {example} suits rows about the two numbers and not
    // about the name.
    if (name == "example")
        return f.field == 1 ? "write it in thousands, as <rahvaarv>1365,9</rahvaarv>"
                            : "write it as a whole number, as <pindala>45227</pindala>";
    // An empty fix means the layout's own end tag; otherwise fix holds the end tag to name.
    if (name == "endTag") return f.fix.empty() ? "</riik>" : escapeText(f.fix);
    // other stops at 3, although kParts has five entries, because {nextPart} reads the entry after
    // it. Both names go blank together, and an other of 3 pairs the pindala line with the
    // country's end tag.
    if (name == "part") return f.other >= 0 && f.other < 4 ? kParts[f.other] : "";
    if (name == "nextPart") return f.other >= 0 && f.other < 4 ? kParts[f.other + 1] : "";
    if (name == "role") return f.other >= 0 && f.other < 8 ? kRoles[f.other] : "";
    // Here count is no number of things but a place in kMarkups, and for {character} and {wrapped}
    // it is a character's code. Rows that use it so have no many, or describe would choose a
    // plural by it.
    if (name == "markup") return f.count < 6 ? kMarkups[f.count] : "";
    if (name == "character") return character(f.count);
    if (name == "listed") return kListed;
    // Two reasons share one row, and other tells them apart: 1 is for a declared encoding that the
    // bytes do not bear out, and the rest is for a declaration that does not stand first in the
    // file. A row can drop a part but not choose between two, so the choice is made here.
    if (name == "declarationUnread")
        return f.other == 1 ? "the declaration says the file is in " + escapeText(f.said) +
                                  ", and its bytes are not UTF-16, which is read by its byte-order mark or its first "
                                  "bytes: save it in UTF-16, or take the encoding out of the declaration"
                            : "the declaration says the file is in " + escapeText(f.said) + ", and it is read as " +
                                  escapeText(f.meant) +
                                  ": a declaration is read only as the file's first bytes, and something stands "
                                  "before it (a byte-order mark, a comment, blanks): move it to the start, or save "
                                  "the file as UTF-8";
    // The bound matters, as filledFault indexes its array without a test of its own.
    if (name == "fault") return f.other >= 1 && f.other <= 6 ? filledFault(f) : "";
    // Emptiness is tested before quoting, so that kFixAreaRoundsToZero drops the whole bracket,
    // its "of" included, when the finding names no country.
    if (name == "country") return f.read.empty() ? "" : quoteText(f.read, kQuotedBytes);
    if (name == "columnOption") return columnOption(f.field);
    // The remainder drops who said the unit: 5, millions by a header, gives millions. The guard
    // has to come first, for a negative other would leave a negative remainder and an index before
    // the array.
    if (name == "unit") return f.other >= 0 && f.other < 9 ? kUnits[f.other % 3] : "";
    // count holds the character that no name line can hold. A line end adds this advice to
    // kFixNameBreak, and a less-than sign leaves it empty, so the bracket goes.
    if (name == "wrapped")  // a line end inside a long name: a pretty printer's wrapping, most likely
        return f.count == '\n' || f.count == '\r'
                   ? ": write it on one line (a pretty printer that wraps long texts, as REXML's does at 80 "
                     "columns, writes it so unless told not to: compact = true, or a wider width)"
                   : "";
    // said holds the tag or attribute that was given for this value by its option. When it is
    // empty, the advice is to give one. Both forms name the option, --area-column for field 2.
    if (name == "missingUnder")
        return f.said.empty() ? "under any tag or attribute the layout or English names it by: add it, or give the "
                                "one it is under with " +
                                    columnOption(f.field)
                              : "under the tag or attribute " + quoteText(f.said) + " that " + columnOption(f.field) +
                                    " gives: give it the one it is under (without a prefix), or add it";
    // read carries one country's population in thousands, and when it is empty the doubt is about
    // the average density in meant. The two cases mirror unitsLook, where either the average or a
    // single country can be beyond belief.
    if (name == "unitsDoubt")
        return f.read.empty() ? "the populations give an average density of " + escapeText(f.meant) +
                                    " people per km² (the world's is about 60)"
                              : "a country has " + escapeText(f.read) +
                                    " thousand people, and none has over 2000000 thousand (the world about 8000000)";
    if (name == "otherUnits") return f.other >= 0 && f.other < 9 ? otherUnits(f) : "";
    if (name == "unitsBy") return f.other >= 0 && f.other < 9 ? unitsBy(f) : "";
    // The wanted unit is part of the placeholder itself: {give thousands} leaves thousands after
    // its first five characters. So a row can ask for a unit that the finding does not hold.
    if (name.starts_with("give ")) return give(f, name.substr(5));
    if (name.starts_with("also ")) return also(f, name.substr(5));
    if (name == "line") return n(f.line);
    if (name == "a" || name == "b" || name == "c") return f.lines[name[0] - 'a'] != 0 ? n(f.lines[name[0] - 'a']) : "";
    // A capital gives the text of the line whose number the small letter gives: {B} goes with {b},
    // slot 1.
    if (name == "A" || name == "B" || name == "C") return head(f, name[0] - 'A');
    if (name == "n") return n(f.count);
    // The number and its noun come together, so kListLater can use the same placeholder in both
    // its sentences: a count of 1 reads one place early, a count of 3 reads 3 places early.
    if (name == "places") return f.count == 1 ? "one place" : n(f.count) + " places";
    if (name == "to") return n(f.lines[0] + f.count - 1);
    if (name == "after") return n(f.lines[0] + f.count);
    return "";
}

// The sentence filled in; `empty` tells whether something in it was.
std::string filled(std::string_view sentence, const Finding& f, bool& empty) {
    // The sentence is read once, from left to right. What fill returns goes straight to the output
    // and is not looked at again, so a brace or bracket in a country's name is printed and cannot
    // act as a placeholder.
    std::string out;
    for (std::size_t at = 0; at < sentence.size();) {
        const char c = sentence[at];
        // An opening mark takes the first closing mark of its kind after it, so brackets cannot
        // stand inside brackets. Braces inside a bracket are left to the inner call.
        const std::size_t close =
            c == '[' || c == '{' ? sentence.find(c == '[' ? ']' : '}', at) : std::string_view::npos;
        // Plain characters come here, and so does an opening mark with no partner after it, which
        // is then printed as it stands.
        if (close == std::string_view::npos) {
            out += c;
            ++at;
            continue;
        }
        const std::string_view inner = sentence.substr(at + 1, close - at - 1);
        // Moved on before the two cases part, so both go on behind the closing mark and the text
        // between the marks is handled once.
        at = close + 1;
        if (c == '{') {
            const std::string value = fill(inner, f);
            // One empty value marks the whole text, yet the rest is still filled in, and the
            // caller decides what that means: a bracket is dropped, a whole sentence is printed
            // with the gap.
            empty |= value.empty();
            out += value;
            continue;
        }
        // A flag of its own, so an empty value inside a bracket costs that bracket and nothing
        // around it. In kNotNumber with no reading, the text goes from "is not a number" straight
        // to the semicolon and the example.
        bool part = false;
        const std::string optional = filled(inner, f, part);
        if (!part) out += optional;
    }
    return out;
}

}  // namespace

// A kind without a row counts as an error, so keptWhenQuiet keeps it too.
Severity severityOf(FindingKind kind) {
    // The enum's own value is the index, so kind has to be a real kind, below kCount.
    const Sentence* s = kByKind[static_cast<std::size_t>(kind)];
    return s != nullptr ? s->severity : Severity::kError;
}

// The table's severity goes first, so a row changed to E is kept without a change here. Of the
// five kinds named, four have warning rows and kOtherLayout a note row; unnamed, they would be
// left out like the others of those severities.
bool keptWhenQuiet(FindingKind kind) {
    // A units doubt may be all that tells of a wrong unit, and the pointer to --fix all that helps with a
    // file in another layout: its errors alone ask for edits that would not make it one.
    return severityOf(kind) == Severity::kError || kind == K::kFixUnitsDoubt || kind == K::kFixFewPeople ||
           kind == K::kPeople || kind == K::kFewPeople || kind == K::kOtherLayout;
}

// Works from the finding alone: the kind picks the row, the count picks its sentence, filled puts
// in the values, and a run adds its suffix. No file is opened here, so the finding must carry the
// lines, texts and edits its sentence names.
std::string describe(const Finding& f) {
    const Sentence* s = kByKind[static_cast<std::size_t>(f.kind)];
    if (s == nullptr) return "";
    // filled needs a place to report an empty value. At this level nothing is dropped for it: the
    // sentence is printed whole.
    bool empty = false;
    std::string text = filled(f.count != 1 && s->many != nullptr ? s->many : s->one, f, empty);
    if (f.run > 1) {
        // Whatever is neither made up nor unread is called misread, so a new value of RunOf needs
        // its words here.
        const char* of = f.runOf == RunOf::kMadeUp ? " made up" : f.runOf == RunOf::kUnread ? " not read" : " misread";
        text += " (" + std::to_string(f.run) + " countries" + of + ", up to line " + std::to_string(f.runLast) + ")";
    }
    return text;
}
