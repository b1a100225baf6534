// The tag reading: the countries a file says, read from its markup as a person or an XML tool reads
// them — a country known by what it holds, whatever its tag, and every value accounted for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "finding.h"
#include "markup.h"
#include "values.h"

// What one value of a country says. A tag's line is the line of its '<'.
struct TagText {
    bool present = false;           // an element or attribute for this value was found
    std::uint64_t line = 0;         // the line of its start tag (of its attribute)
    std::uint64_t endLine = 0;      // the line of its end (the last line if cut)
    std::string text;               // its text as written: CDATA content taken as text, comments left out,
                                    // references kept as written (&amp; stays &amp;), nested elements' text
                                    // taken too, a line end inside it as "\n" (in an attribute a tab or a
                                    // line end is a blank, as XML reads it). For the population and the
                                    // area at most kMostNumberText bytes are kept.
    bool cut = false;               // more text than kept (numbers only), or the file ended inside it
    int alias = 0;                  // the tag it was written under: 0 the layout's own (nimi, rahvaarv,
                                    // pindala), else another word for it (kValueWords)
    bool capital = false;           // the tag's word not all in lower case
    bool attribute = false;         // written as an attribute of the country's tag
    bool reference = false;         // its text (outside CDATA) holds an entity or character reference
    bool cdata = false;             // some of its text is CDATA's, where '&' is itself
    bool markup = false;            // CDATA, a comment, a processing instruction or an element was inside it
    bool unclosed = false;          // not ended on its line: taken to its line's end, as the report takes it
    bool unclear = false;           // a later element for this value said another (the text or, for a number,
                                    // the number; this first one is kept)
    std::uint64_t unclearLine = 0;  // that element's start-tag line
    std::string unit;               // its element's unit attribute (<area unit="sq mi">), as written, if any
};

// One country the file says: an element that holds a name and a population or an area (or a riik
// that holds any of them), and holds no country itself.
struct TagCountry {
    std::uint64_t line = 0;     // the line of its start tag
    std::uint64_t endLine = 0;  // the line of the tag that ended it (for a cut country: the last line)
    bool cut = false;           // the file ended before its end tag
    bool unclosed = false;      // a tag other than its own end tag ended it: a start tag of its own name,
                                // or the end tag of an element around it
    bool afterList = false;     // it starts after the end of the file's list
    bool outsideList = false;   // not after the list, and no element around it
    std::size_t depth = 0;      // the elements around it (kept ones): 1 in a list, more in groups in one
    std::string tag;            // its tag, when not riik, as a message shows it (shownName)
    TagText values[kFields];
    std::vector<std::pair<std::uint64_t, std::string>> others;  // tags in it that hold no value: line, name
};

// What the file says as a whole, known at its end.
struct TagFile {
    bool byteOrderMark = false;         // the file starts with EF BB BF (skipped)
    std::uint64_t declarationLine = 0;  // the line of the first XML declaration <?xml ...?>, 0: none
    std::uint64_t listLine = 0;         // the line of the outermost element around the first country: the list
                                        // (until that country comes, the file's first element)
    std::uint64_t listEndLine = 0;      // the line of the tag that ended it; 0: none
    std::string listTag;                // the list's tag, as a message shows it (shownName)
    std::uint64_t lines = 0;            // lines read (a last line without a line end counts)
    std::uint64_t countries = 0;        // countries handed over
};

// Where the reading hands each country, as soon as it is complete (at its end tag, at the tag that ends
// it otherwise, or at the end of the file), and each finding of its own: values that no country holds,
// markup left open at the end. The findings come in no strict order, but never before heldFrom.
struct TagSink {
    void* context = nullptr;
    void (*country)(void* context, TagCountry&& country) = nullptr;
    bool (*found)(void* context, const Finding& finding) = nullptr;
};

// How deep open elements are kept; deeper ones are only counted.
constexpr std::size_t kMostOpenElements = 64;

// The tag a value was written under: which of its aliases, and whether not in lower case.
struct Spelling {
    int alias = 0;
    bool capital = false;
};

// An open element.
struct TagElement {
    TagName name;
    std::uint64_t line = 0;
    int field = -1;             // it is a value: which
    bool weak = false;          // a name only while it holds no element (riik, country)
    bool holdsCountry = false;  // a country was handed over from inside it
    bool riik = false;          // its tag is riik, in any case
    std::size_t others = 0;     // tags inside it that say no value, kept to tell (up to 4)
    std::array<TagName, 4> other{};
    std::array<std::uint64_t, 4> otherLine{};
    std::string unit;  // a value's unit attribute
};

// The reading's state: plain data, changed only by the functions below.
struct TagReading {
    TagSink sink;
    std::array<std::string, kFields> chosen;  // the tag or attribute of each value, where given, in place of its
                                              // words
    MarkupScan scan;
    TagFile file;
    std::size_t depth = 0;     // elements kept in open
    std::uint64_t deeper = 0;  // open elements beyond those
    static constexpr std::size_t kNone = ~std::size_t{0};
    std::size_t countryAt = kNone;  // the element whose values `country` holds, if one
    std::size_t innerAt = kNone;    // an element inside it whose values `inner` holds, if one
    TagCountry inner;
    std::size_t valueAt = kNone;  // the value element (or attribute: its element) being read
    TagCountry country;
    int field = -1;  // the value being read, into `value`
    TagText value;
    Spelling spelling;         // the tag of the value element just started
    bool inAttribute = false;  // the value is an attribute's
    bool inUnit = false;       // the attribute is a value element's unit, read into `unit`
    std::string unit;
    bool counted = false;  // the start tag being read is beyond the elements kept
    bool lineHasBytes = false;
    bool entityTold = false;  // a reference to one of the DOCTYPE's entities is told
    bool fileEnded = false;
    bool lineAtOnce = true;       // the usual lines, and their ends, read at once (tests compare it with false)
    bool listKnown = false;       // a country inside an element came: the list is the outermost around it
    std::uint64_t valueLine = 0;  // the last line a value began on
    std::size_t firstLine = 0;    // the value's text on its first line, and whether all after it is blank
    bool blankAfter = true;
    bool squeezing = false;         // the number's text outgrew its room: its runs are kept short
    std::size_t blanks = 0;         // then: blank characters at the kept text's end (up to 16 are kept)
    std::array<char, 2> partial{};  // then: a blank's first bytes, held until it is known whole
    std::size_t partialSize = 0;
    int referenceState = 0;  // in its text: 0, after '&' (1), in a reference's name (2)
    std::array<TagElement, kMostOpenElements> open{};
};

// chosen: the name of each value's tag or attribute as the user gives it, or empty: its words (kValueWords).
TagReading tagReading(TagSink sink, const std::array<std::string, kFields>& chosen = {});
// The bytes of the current line: any number of calls per line, never with a line end.
void readTags(TagReading& reading, const char* text, std::size_t size);
// The current line ended; what follows is the next line. Lines are numbered from 1.
void endTagLine(TagReading& reading);
// Whether a value began on this line: not so for a riik or country that is a name only while it holds no
// element, and holds nothing but blanks so far.
bool valueBeganOn(const TagReading& reading, std::uint64_t line);
// The input ended (after the last line's bytes, whether or not that line ended): a country still open
// is handed over with cut = true, and its open value cut too. Returns what the file says as a whole.
TagFile finishTags(TagReading& reading);
// The first line of what the reading holds undecided: no finding of its can come before it.
std::uint64_t heldFrom(const TagReading& reading);
