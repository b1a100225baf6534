// The markup scanner: a country file's bytes, as they stream past, read as tags, attributes, text,
// comments and CDATA; tolerant, as a person reads a file that an XML library would reject.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "hash.h"

// Longer names are not kept: such a name is matched by its length and a hash.
constexpr std::size_t kMostTagName = 64;
constexpr std::size_t kMostDeclared = 256;  // bytes kept of the XML declaration

// A tag's or an attribute's name: its first bytes, its length, and a hash of the whole when longer.
struct TagName {
    std::array<char, kMostTagName> bytes{};
    std::uint64_t length = 0;
    std::uint64_t hash = 0;
};
bool sameName(const TagName& a, const TagName& b);
// The name's kept bytes.
std::string_view nameText(const TagName& name);
// The name as a message shows it: whole, or, longer than the bytes kept, those cut at a character
// boundary and "…", so that no cut name passes for a whole one.
std::string shownName(const TagName& name);

enum class Markup : std::uint8_t {
    kNone,       // the bytes given are used up
    kStart,      // a start tag's name (name); its attributes follow
    kAttribute,  // an attribute's name (name); its value follows as kText when the reader sets wantValue
    kStartEnd,   // the end of a start tag, "/>" when selfClosing
    kEnd,        // an end tag (name)
    kText,       // text (text): between tags when the reader sets wantText, an attribute's value when it
                 // sets wantValue, CDATA's content always; a line end is "\n"
    kMarkup,     // a comment, CDATA, a processing instruction or a DOCTYPE begins
};

// Markup still open when the bytes end, which swallows the rest of the file.
enum class OpenMarkup : std::uint8_t { kNone, kComment, kCData, kInstruction, kDoctype, kQuote };

enum class ScanState : std::uint8_t {
    kByteOrderMark,
    kText,
    kOpen,
    kBang,
    kStartName,
    kAttributes,
    kAttributeName,
    kEquals,
    kQuoted,
    kSlash,
    kEndOpen,
    kEndName,
    kEndRest,
    kComment,
    kCData,
    kInstruction,
    kDoctype,
    kDoctypeSubset,
    kDoctypeOpen,
    kDoctypeMarkup,
};

// The scan's state: plain data, changed by the functions below only, but for what the reader sets: the
// two wants, and quoted, which it clears at each attribute.
struct MarkupScan {
    bool wantText = false;      // the reader's: text between tags is given, not skipped
    bool wantValue = false;     // the reader's, after kAttribute: its value is given
    std::uint64_t line = 1;     // the current line
    std::uint64_t tagLine = 0;  // the line of the current tag's '<'
    TagName name;
    Hash nameHash;  // of the name being read, once longer than its kept bytes
    bool selfClosing = false;
    bool quoted = false;  // a quoted attribute value began since the reader cleared it
    std::string_view text;
    bool byteOrderMark = false;           // the file starts with EF BB BF (skipped)
    std::string declared;                 // that declaration's text after "<?xml", at most kMostDeclared bytes
    std::uint64_t entityLine = 0;         // the line of the first <!ENTITY in a DOCTYPE, 0: none
    std::uint64_t referenceLine = 0;      // after one, the first line with a reference in text not given
    std::uint64_t declarationLine = 0;    // the line of the first XML declaration <?xml ...?>, 0: none
    OpenMarkup open = OpenMarkup::kNone;  // what comment, CDATA, ... is open, since openLine
    std::uint64_t openLine = 0;
    std::uint64_t closedLine = 0;  // the last line that closed markup opened on a line before it,
    std::uint64_t closedFrom = 0;  // ... and where that markup opened
    std::uint64_t tagInOpen = 0;   // the first line in it with something like a tag, 0: none

    ScanState state = ScanState::kByteOrderMark;
    ScanState afterComment = ScanState::kText;
    std::array<char, 12> held{};  // markup begun but not yet known ("<!-", "<![CDA"): text if it is none
    std::size_t heldSize = 0;
    std::size_t matched = 0;     // bytes of the byte-order mark or of "xml" after "<?"; ']' or '-' seen
    bool declaration = false;    // the instruction's target may still be "xml"
    bool question = false;       // the instruction's last byte was '?'
    bool inDeclaration = false;  // the instruction is the XML declaration, kept in declared
    bool entity = false;         // a DOCTYPE's declaration may still be <!ENTITY (matched: its letters seen)
    char quote = 0;
};

// The next piece of markup in [p, end), p moved past it; kNone when the bytes are used up. The bytes
// are a line's, in any number of pieces, without its line end; the line end is the piece "\n" on its
// own, then endMarkupLine.
Markup nextMarkup(MarkupScan& scan, const char*& p, const char* end);
// The line's end has been given: what follows is the next line.
void endMarkupLine(MarkupScan& scan);
// The bytes ended: markup begun is broken off. What is open stays told in open.
void finishMarkup(MarkupScan& scan);
