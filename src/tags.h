// The tag reading: what a country file says, read by its tags as a person or an XML tool reads it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Which tag a value was written under.
enum class TagName {
    kOwn,      // nimi, rahvaarv, pindala
    kCapital,  // the same words not all in lower case: Nimi, RAHVAARV
    kEnglish,  // name, population, area, in any capitalisation
};

// What one value of a country says. A tag's line is the line of its '<'.
struct TagText {
    bool present = false;       // an element for this value was found
    std::uint64_t line = 0;     // the line of its start tag
    std::uint64_t endLine = 0;  // the line of its end tag (of the self-closing tag; the last line if cut)
    std::string text;           // its text as written: CDATA content taken as text, comments left out,
                                // references kept as written (&amp; stays &amp;), nested elements' text
                                // taken too, a line end inside it as "\n". For rahvaarv and pindala at
                                // most kMostNumberText bytes are kept.
    bool cut = false;           // more text than kept (numbers only), or the file ended inside it
    TagName tag = TagName::kOwn;
    bool reference = false;         // its text (outside CDATA) holds an entity or character reference
    bool markup = false;            // CDATA, a comment, a processing instruction or an element was inside it
    bool unclear = false;           // a later element for this value said another (the text or, for a number,
                                    // the number; this first one is kept)
    std::uint64_t unclearLine = 0;  // that element's start-tag line
};
constexpr std::size_t kMostNumberText = 256;

// One country the file says: a riik element.
struct TagCountry {
    std::uint64_t line = 0;     // the line of its <riik> start tag
    std::uint64_t endLine = 0;  // the line of the tag that ended it (for a cut country: the last line)
    bool cut = false;           // the file ended before its </riik>
    bool unclosed = false;      // a tag other than its </riik> ended it: a new <riik> start tag, or the end
                                // tag of the list around it
    bool afterList = false;     // it starts after the file's first </riigid> (or <riigid/>)
    bool outsideList = false;   // not after the list, and no <riigid> was open around it (before the list,
                                // or no list at all)
    TagText nimi, rahvaarv, pindala;
};

// What the file says as a whole, known at its end.
struct TagFile {
    bool byteOrderMark = false;         // the file starts with EF BB BF (skipped)
    std::uint64_t declarationLine = 0;  // the line of the first XML declaration <?xml ...?>, 0: none
    std::uint64_t listLine = 0;         // the line of the first <riigid> start tag, wherever it stands; 0: none
    std::uint64_t listEndLine = 0;      // the line of the first </riigid> (or <riigid/>), wherever; 0: none
    std::uint64_t lines = 0;            // lines read (a last line without a line end counts)
    std::uint64_t countries = 0;        // countries handed over
};

// Where the reading hands each country, as soon as it is complete: at its </riik>, at the tag that
// ends it otherwise, or at the end of the file.
struct TagSink {
    void* context = nullptr;
    void (*country)(void* context, TagCountry&& country) = nullptr;
};

// How deep open elements are kept by name; deeper ones are only counted.
constexpr std::size_t kMostOpenElements = 64;
// Longer tag names are not kept: such a tag is matched by length and a hash of its name.
constexpr std::size_t kMostTagName = 64;

// An open element.
struct TagElement {
    std::array<char, kMostTagName> name{};
    std::uint64_t length = 0;  // of the whole name
    std::uint64_t hash = 0;    // of a name longer than kMostTagName
};

// Where the scanner stands in the markup.
enum class TagScan : std::uint8_t {
    kByteOrderMark,  // the file's first bytes
    kText,
    kOpen,  // after '<'
    kBang,  // after "<!": which of <!--, <![CDATA[, <!DOCTYPE it begins
    kStartName,
    kAttributes,
    kEquals,   // after an attribute's '='
    kQuoted,   // in a quoted attribute value
    kSlash,    // after '/' in a start tag
    kEndOpen,  // after "</"
    kEndName,
    kEndRest,  // after an end tag's name, up to its '>'
    kComment,
    kCData,
    kInstruction,
    kDoctype,
    kDoctypeSubset,  // inside the DOCTYPE's [...]
    kDoctypeOpen,    // after '<' in the subset: "<!--" or a declaration
    kDoctypeMarkup,  // a declaration in the subset, up to its '>'
};

// The reading's state: plain data, changed only by the functions below.
struct TagReading {
    TagSink sink;
    TagFile file;
    std::uint64_t line = 1;  // the current line
    bool lineHasBytes = false;
    TagScan scan = TagScan::kByteOrderMark;
    TagScan afterComment = TagScan::kText;
    std::uint64_t tagLine = 0;    // the line of the current markup's '<'
    std::array<char, 12> held{};  // markup begun but not yet known ("<!-", "<![CDA"): text if it is none
    std::size_t heldSize = 0;
    std::size_t matched = 0;   // bytes of the byte-order mark or of "xml" after "<?"; ']' or '-' seen
    bool declaration = false;  // the instruction's target may still be "xml"
    bool question = false;     // the instruction's last byte was '?'
    char quote = 0;
    std::size_t depth = 0;     // elements kept in open
    std::uint64_t deeper = 0;  // open elements beyond those
    static constexpr std::size_t kNone = ~std::size_t{0};
    std::size_t countryAt = kNone;  // where in open the country is, if one is open
    std::size_t valueAt = kNone;    // where the value element being read is
    std::size_t ignoredAt = kNone;  // outside a country: the outermost open element other than riigid
    TagCountry country;
    // The value element being read: which of the country's values (0 nimi, 1 rahvaarv, 2 pindala,
    // -1 none), and what it says so far.
    int field = -1;
    TagText value;
    bool squeezing = false;         // the number's text outgrew its room: its runs are kept short
    std::size_t blanks = 0;         // then: blank characters at the kept text's end (up to 16 are kept)
    std::array<char, 2> partial{};  // then: a blank's first bytes, held until it is known whole
    std::size_t partialSize = 0;
    int referenceState = 0;  // in its text: 0, after '&' (1), in a reference's name (2)
    TagElement name;         // the tag being read, when it comes in pieces
    std::array<TagElement, kMostOpenElements> open{};
};

TagReading tagReading(TagSink sink);
// The bytes of the current line: any number of calls per line, never with a line end.
void readTags(TagReading& reading, const char* text, std::size_t size);
// The current line ended; what follows is the next line. Lines are numbered from 1.
void endTagLine(TagReading& reading);
// The input ended (after the last line's bytes, whether or not that line ended): a country still open
// is handed over with cut = true, and its open value cut too. Returns what the file says as a whole.
TagFile finishTags(TagReading& reading);

// A value's text read as a number, the way a person reads it.
struct TagNumber {
    bool number = false;  // false: not a number (letters, nothing, a form below not met)
    bool negative = false;
    bool sign = false;      // an explicit + or - was written
    bool grouped = false;   // digits were grouped (by a blank, a no-break or thin space, or . or ,)
    std::string digits;     // all digits, separators left out, leading zeros dropped ("" for zero)
    int decimals = 0;       // how many of the written digits came after the decimal separator
                            // ("1365,9": "13659", 1; "0,05": "5", 2; "1365,90": "136590", 2)
    std::string_view unit;  // the unit word read past, in this spelling: "km²", "km2", "tuhat", "tuh"; or empty
};
// The text without surrounding blanks (space, tab, CR, LF, U+00A0, U+2009, U+202F); an optional sign
// directly before the first digit; digits, grouped 1-3 then 3 by a blank (space, U+00A0, U+2009,
// U+202F), '.' or ','. Of '.' and ',' the last is the decimal separator when both occur (then once,
// after all of the other kind), and when only one kind occurs once; twice or more it groups. After the
// decimal separator one or more digits, ungrouped. Then, after optional blanks, one unit word (ASCII
// letters in any case) and nothing more.
TagNumber readTagNumber(std::string_view text);

// Whether a number's whole digits (no leading zeros) lie within 32 bits: at
// most 2147483647, or 2147483648 below 0.
bool fits32Bits(std::string_view whole, bool negative);
// The whole number of 32 bits a number is exactly: false when it has a
// fraction other than zeros or lies beyond 32 bits.
bool wholeOf(const TagNumber& number, std::int32_t& whole);
