// What tihedus-check finds, as data: a kind and what it is about. The words for each kind are in one
// place (words.cc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// An error: the report reads other than the file says, or --fix cannot write it; a warning: what is read as
// the file says but likely not meant; a note: what is told to say what was done or what to do, not counted.
enum class Severity { kWarning, kError, kNote };

enum class FindingKind : std::uint8_t {
    // What the file itself does not say clearly, or says where no country holds it.
    kCut,              // the file ends inside this country
    kCutUnread,        // ... and the report does not read it
    kRunsOn,           // a value not ended on its line holds the values after it
    kMissing,          // this country has no {tag}
    kMissingRead,      // ... and the report reads {value} from another line
    kTwice,            // a second {tag} says another
    kUnquoted,         // an attribute with no value in quotes
    kNotNumber,        // {value} {said} is not a number
    kAmbiguous,        // {said} reads two ways
    kWrongUnit,        // {said} has the other value's unit word
    kAreaNotWhole,     // the area has a fraction
    kAreaBeyond,       // the area lies beyond 32 bits
    kLoose,            // a value outside any country
    kInRegion,         // a value of an element that holds countries
    kInValue,          // a value inside another value
    kNested,           // a value in an element inside a country
    kTooDeep,          // a value deeper in elements than is read
    kOpenMarkup,       // markup open to the end of the file, with tags in it
    kEntityReference,  // a reference, perhaps to an entity the DOCTYPE declares: what it stands for is not read
    kNoCountry,        // the file says no country
    // What the report reads otherwise, where it reads the country from the lines the file says it on.
    kNameSlip,             // the name is read as another
    kNameHoldsBreak,       // ... it holds '<' or a line end
    kNameRunsOn,           // ... it runs over lines
    kNameMarkup,           // ... it holds markup
    kPopulationSlip,       // the population is read as another: write it so
    kPopulationRound,      // ... it has more than one decimal of thousands: round it
    kPopulationBelowZero,  // ... it is below 0, where the report adds the hundreds
    kPopulationBeyond,     // ... it lies beyond what the report reads
    kAreaSlip,             // the area is read as another: write it so
    kAreaSlipFraction,     // ... it has a fraction: write it whole
    kAreaSlipBeyond,       // ... it lies beyond what the report reads
    // Lines where the report's places and the file's part.
    kListLater,                // the list opens after line 1
    kListEnd,                  // the list's end is no end line for the report
    kLinesTooMany,             // lines too many before a country
    kLinesTooManyValues,       // ... which hold values: to be moved, not deleted
    kOpensOnLine1,             // a country opens on line 1
    kTwoOnALine,               // a line holds two of a country's parts
    kLinesMissing,             // lines missing before a country
    kValueEarly,               // a value on the line before the report reads it
    kValueOverLines,           // a value over lines
    kValueOrder,               // two values in the other order
    kLineTooMany,              // a line too many inside a country
    kLineTooManyValue,         // ... which holds a value: to be moved, not deleted
    kLineTooManyMarkupEnd,     // ... which ends markup (a comment, say) begun on an earlier line: to be joined to it
    kMadeUp,                   // the report reads a country the file does not have
    kMadeUpListEnd,            // ... because the list's end is no end line for it
    kMadeUpValues,             // ... from lines that hold values outside any country
    kUnread,                   // the report does not read a country
    kUnreadLine1,              // ... on line 1
    kUnreadLine1CR,            // ... on line 1, the file's lines ending in CR alone
    kUnreadAfterEnd,           // ... after the end line
    kUnreadAfterSlash,         // ... after a line the report takes for the end line
    kUnreadAfterAreaEnd,       // ... that the country before ends, its area's end a line too many in it
    kUnreadAfterLinesTooMany,  // ... that the country before ends, with lines too many after its values
    kUnreadAfterList,          // ... after the list's end
    kUnreadCut,                // ... cut off by the end of the file
    // Warnings: read as the file says, but likely not meant.
    kOtherTag,    // {value} under another tag (told once)
    kCountryTag,  // a country under another tag than riik (told once)
    kReadPast,    // a tag inside a country that says no value (told once)
    kUnclosed,    // a value not ended on its line, which the report reads to its end
    kEmptyName,
    kBlanksAroundName,
    kReference,
    kReferenceRefused,  // ... one --fix does not write: meant, the reference
    kUnitWord,
    kAreaZero,
    kAreaBelowZero,
    kPeopleBelowZero,  // a population below 0, read as it says
    kPopulationZero,
    kNameTwice,
    kPeople,     // populations that read as thousands are likely people
    kFewPeople,  // ... likely millions
    kByteOrderMark,
    kDeclaration,
    kEmptyFile,
    kNoEndLine,
    kListEndNotEnd,  // the list's end is read as something else, and nothing follows
    kOtherLayout,    // a note first: the file is in another layout, which --fix writes in this one (fix: the command)
    // What --fix cannot write in the layout.
    kFixNameBreak,
    kFixNameControl,  // a name holding a control character (count: its code point)
    kFixPopulationDecimals,
    kFixPeopleFraction,  // a population of people with a fraction: likely thousands (other: the units, as said)
    kFixPopulationBelowZero,
    kFixPopulationBeyond,
    kFixAreaBeyond,
    kFixAreaRoundsToZero,
    kFixReference,
    kFixEntity,
    kFixCdataAndReference,    // a name of CDATA and references: which '&' is one cannot be written
    kFixEncoding,             // the file's declaration names another encoding than UTF-8, and not one read
    kFixDeclarationUnread,    // ... one read, but the file is not read so (meant; other 1: UTF-16 in 8 bits)
    kFixMarkAgainstEncoding,  // --encoding (said) against the file's byte-order mark (meant: its encoding)
    kFixUndecodable,  // bytes no text in the encoding (meant), as said says (other: the DecodingFault; fix: the byte)
    kFixUtf8AsDeclared,  // the declaration says an 8-bit encoding (meant), and the bytes are UTF-8
    kFixUtf8AsGiven,     // --encoding says an 8-bit encoding (meant), and the bytes are UTF-8 too: read as given
    kFixNotUtf8,         // markup read as UTF-8 holds bytes that are not (said: what says UTF-8, if anything)
    kFixAmbiguous,
    kFixMissing,                 // a country without one of its values: a tag the layout has no word for, perhaps
    kFixPeople,                  // populations, units not said, that read as thousands are likely people
    kFixMillions,                // ... likely millions
    kFixUnitsDoubt,              // units said giving an implausible average (meant) or country (read); other: them
    kFixFewPeople,               // ... or, as people, most countries have fewer than 10000 (meant: how many of them)
    kFixPopulationRoundsToZero,  // a population, not 0, written 0,0 (read: in people)
    kFixUnitAgainstPeople,       // a population in thousands by its unit word, where --people says people (other: ...)
    kFixUnitsAgainstHeader,  // a flag's units against those a table's header says (said: the heading; meant: the flag)
    kFixAreaUnit,            // an area's unit attribute (said) names another unit than km²
    kFixPopulationUnit,      // a population's unit attribute (said) against the units in force (meant: what says them)
    kFixUnsettled,           // numbers read two ways, settled by the file only after them: standard input is read once
    kFixRoundedPeople,       // told once: populations rounded to hundreds (meant: "people" or "millions")
    kFixRoundedAreas,        // told once, at the end: areas rounded to whole km² (count), the largest change
    kFixShortened,           // told once: a number of 15 to 17 digits read as its binary64 value's shortest
    kTable,                  // a table, which the report does not read
    kTableError,             // what the table reading refuses (said: its words)
    kTableWarning,           // what it tells (said: its words)
    kTableNote,              // ... of what a tool writes by default: pandas' index, R's row names
    kNotUtf8,                // the file is UTF-16 or UTF-32 (said: which)
    kCount
};

// Which of a run's countries a run error counts.
enum class RunOf : std::uint8_t { kMisread, kMadeUp, kUnread };

struct Finding {
    FindingKind kind = FindingKind::kCount;
    std::uint64_t line = 0;          // where it is told
    std::uint64_t lines[3] = {};     // the lines it names
    std::uint64_t count = 0;         // lines, places or countries it counts
    int field = -1;                  // the value it is about: 0 the name, 1 the population, 2 the area
    int other = -1;                  // a second value it names
    std::string said;                // what the file says: a value's text
    std::string meant;               // what that text means, as shown
    std::string read;                // what the report reads there, as shown
    std::string fix;                 // what to write instead
    std::string otherFix;            // or what else to write, when the file reads two ways
    std::string heads[3];            // the start of each of lines as read, when known
    std::uint8_t headState[3] = {};  // 0: not known, 1: the whole line, 2: only its start
    bool saidCut = false;            // whether said is only the start of the text
    std::uint64_t run = 0;           // a run of countries misread by one cause: how many, up to which line
    std::uint64_t runLast = 0;
    RunOf runOf = RunOf::kMisread;
};

// Whether the kind tells a value that no country holds: an error of the file, whatever the report reads.
inline bool losesValue(FindingKind kind) {
    return kind == FindingKind::kLoose || kind == FindingKind::kInRegion || kind == FindingKind::kInValue ||
           kind == FindingKind::kNested || kind == FindingKind::kTooDeep || kind == FindingKind::kOpenMarkup ||
           kind == FindingKind::kEntityReference;
}

// How much of a text from the file a message quotes: a value or a line 60 bytes, a line to write instead
// 200 (and the rest of a character cut there). A finding keeps no more of a name or a value than that
// (kept), so that it costs what its message does, however long the file's text.
constexpr std::size_t kQuotedBytes = 60, kQuotedFixBytes = 200;
// The start of a text that a message quotes `quoted` bytes of: those, the rest of a character cut there,
// and a byte more to tell that the text goes on.
inline std::string kept(std::string_view text, std::size_t quoted = kQuotedBytes) {
    return std::string(text.substr(0, quoted + 4));
}

inline Finding findingAt(FindingKind kind, std::uint64_t line) {
    Finding f;
    f.kind = kind;
    f.line = line;
    return f;
}

Severity severityOf(FindingKind kind);
// Whether -q keeps it: errors, the doubts of the units, which may be all that tells of a wrong unit, and
// the pointer to --fix for a file in another layout.
bool keptWhenQuiet(FindingKind kind);
// The finding in words: one line, without the FILE:LINE: part.
std::string describe(const Finding& finding);

// Where findings go as they are found; false stops the one who finds them.
struct FindingSink {
    void* context = nullptr;
    bool (*found)(void* context, const Finding& finding) = nullptr;
};
