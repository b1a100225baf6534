// The markup scanner: one state machine over the bytes, giving a piece of markup at a time.
#include "markup.h"

#include <algorithm>
#include <cstring>

#include "ascii.h"

namespace {

using S = ScanState;

// Names: begun by an ASCII letter, '_', ':' or any byte of a multi-byte character (bit 1), continued
// by those, digits, '-' and '.' (bit 2).
constexpr std::array<unsigned char, 256> kNameBytes = [] {
    // Each entry holds both bits, so one lookup answers either question: 'a' gives 3, '7' gives 2,
    // a blank gives 0. Multi-byte characters are accepted byte by byte, without decoding them.
    std::array<unsigned char, 256> bytes{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
        const bool more = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        bytes[static_cast<std::size_t>(c)] = static_cast<unsigned char>((start ? 1 : 0) | (more ? 2 : 0));
    }
    return bytes;
}();
// The cast matters where char is signed: a byte from 0x80 up would otherwise index before the
// table.
bool beginsName(char c) { return (kNameBytes[static_cast<unsigned char>(c)] & 1) != 0; }
bool inName(char c) { return (kNameBytes[static_cast<unsigned char>(c)] & 2) != 0; }

// Long names are hashed, so that their end tags still find them, without keeping them.
void appendName(MarkupScan& s, const char* p, std::size_t size) {
    // May be called many times for one name, as its bytes arrive in pieces; the caller resets
    // s.name before the first. A 70-byte name in one piece keeps 64 bytes, then hashes those 64
    // and the other 6, and ends with length 70.
    TagName& name = s.name;
    if (name.length < kMostTagName) {
        const std::size_t kept = std::min(size, kMostTagName - static_cast<std::size_t>(name.length));
        std::memcpy(name.bytes.data() + name.length, p, kept);
        name.length += kept;
        p += kept;
        size -= kept;
        if (size == 0) return;
    }
    // Passed just when the name outgrows the kept bytes, so the hash covers the name from its
    // first byte. An empty piece at length 64 starts the hash too, which does no harm: the length
    // stays 64 and the next piece starts it afresh.
    if (name.length == kMostTagName) {
        s.nameHash = hashStart();
        hashAdd(s.nameHash, name.bytes.data(), kMostTagName);
    }
    hashAdd(s.nameHash, p, size);
    name.length += size;
}

// A name's bytes up to the first that is no name byte: false when the bytes end first.
bool takeName(MarkupScan& s, const char*& p, const char* end) {
    // When false, the caller must stay in its name state: the next piece may continue the name. If
    // that piece begins with a byte outside names, nothing is appended and the name is then known
    // to be whole.
    const char* q = p;
    while (q != end && inName(*q)) ++q;
    appendName(s, p, static_cast<std::size_t>(q - p));
    p = q;
    if (p != end && s.name.length > kMostTagName) s.name.hash = hashValue(s.nameHash);  // the name is whole
    return p != end;
}

// No bytes are copied: the view points into the caller's bytes, into s.held or at a literal, so
// the reader must use it before those bytes change.
Markup text(MarkupScan& s, const char* begin, std::size_t size) {
    s.text = std::string_view(begin, size);
    return Markup::kText;
}

// Markup that swallows what follows, until it ends: a comment, CDATA, an instruction, a DOCTYPE, a
// quoted attribute value.
void opens(MarkupScan& s, OpenMarkup what, ScanState state) {
    s.open = what;
    // A quoted value can begin lines below its tag's '<', so it takes the current line; the other
    // kinds take the line of their '<'.
    s.openLine = what == OpenMarkup::kQuote ? s.line : s.tagLine;
    s.tagInOpen = 0;
    s.state = state;
    s.matched = 0;
}

void closes(MarkupScan& s, ScanState state) {
    if (s.open != OpenMarkup::kNone && s.openLine < s.line) {
        s.closedLine = s.line;
        s.closedFrom = s.openLine;
    }
    s.open = OpenMarkup::kNone;
    s.state = state;
}

// Something like a tag among bytes that open markup swallows: told, the first one, in case the
// markup never ends.
void noteTags(MarkupScan& s, const char* p, const char* end) {
    if (s.tagInOpen != 0) return;
    // A '<' that is the last of the bytes looked at counts as a tag, since what follows it is not
    // seen here.
    for (const char* lt = p; (lt = static_cast<const char*>(std::memchr(lt, '<', end - lt))) != nullptr; ++lt)
        if (lt + 1 == end || beginsName(lt[1]) || lt[1] == '/') {
            s.tagInOpen = s.line;
            return;
        }
}

// The end of what is skipped up to c: p moved past c, or to the end (false).
bool skipTo(MarkupScan& s, const char*& p, const char* end, char c) {
    // The tag search stops at c, so nothing after the end of the markup is charged to it.
    const char* at = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
    noteTags(s, p, at != nullptr ? at : end);
    p = at != nullptr ? at + 1 : end;
    return at != nullptr;
}

// "<!" and what follows it: the markup it begins, by its first byte ("" for none).
std::string_view bangMarkup(char first) {
    switch (lowerAscii(first)) {
        case '-': return "<!--";
        case '[': return "<![CDATA[";
        case 'd': return "<!DOCTYPE";
        default: return {};
    }
}

void byteOrderMark(MarkupScan& s, const char*& p) {
    static constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
    // The mark may arrive split, hence the count in matched. The byte that fails to match is not
    // consumed and is read again as text.
    if (static_cast<unsigned char>(*p) != kMark[s.matched]) {
        s.state = S::kText;  // the bytes matched stand outside every element: nothing to give back
        return;
    }
    ++p;
    if (++s.matched == 3) {
        s.byteOrderMark = true;
        s.state = S::kText;
    }
}

Markup inText(MarkupScan& s, const char*& p, const char* end) {
    const char* const begin = p;
    const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
    p = lt != nullptr ? lt + 1 : end;
    // The state moves on before the text is returned: for "ab<c" this call gives "ab" with p
    // already past '<', and the next call starts at 'c'.
    if (lt != nullptr) {
        s.tagLine = s.line;
        s.state = S::kOpen;
    }
    const char* const stop = lt != nullptr ? lt : end;
    if (!s.wantText && s.entityLine != 0 && s.referenceLine == 0 && std::find(begin, stop, '&') != stop)
        s.referenceLine = s.line;  // perhaps an entity the DOCTYPE declares, standing for elements
    return s.wantText && stop != begin ? text(s, begin, static_cast<std::size_t>(stop - begin)) : Markup::kNone;
}

// What a '<' begins: a start or end tag, a comment, CDATA, a DOCTYPE, an instruction, or nothing (then
// it is text, given back).
Markup afterLessThan(MarkupScan& s, const char*& p) {
    const char c = *p;
    // The current byte is not consumed, only the held ones are returned, so it is scanned again as
    // text. In "<<b>" the first '<' comes back as text and the second still begins a tag.
    const auto giveBack = [&](const char* held, std::size_t size) {
        s.state = S::kText;
        return s.wantText ? text(s, held, size) : Markup::kNone;
    };
    if (s.state == S::kEndOpen) {
        if (!beginsName(c)) return giveBack("</", 2);
        s.name = TagName{};
        s.state = S::kEndName;
        return Markup::kNone;
    }
    if (s.state == S::kBang) {
        // The byte after "<!" picks the candidate; once held, it is looked up again from held[2],
        // so the choice survives a break between pieces.
        const std::string_view markup = bangMarkup(s.heldSize == 2 ? c : s.held[2]);
        const char same = markup == "<!DOCTYPE" ? static_cast<char>(c & ~0x20) : c;  // any case
        // For "<![CDX" the fifth held byte is 'D' and 'A' is expected next: "<![CD" is given back
        // and 'X' is read as text.
        if (markup.empty() || same != markup[s.heldSize]) return giveBack(s.held.data(), s.heldSize);
        s.held[s.heldSize++] = *p++;
        if (s.heldSize < markup.size()) return Markup::kNone;
        // Both fields may be left over: afterComment from a comment inside an earlier DOCTYPE,
        // quote from an earlier attribute value. A stale quote would make the DOCTYPE swallow its
        // own '>'.
        s.afterComment = S::kText;
        s.quote = 0;
        if (markup[2] == '-') opens(s, OpenMarkup::kComment, S::kComment);
        if (markup[2] == '[') opens(s, OpenMarkup::kCData, S::kCData);
        if (markup[2] == 'D') opens(s, OpenMarkup::kDoctype, S::kDoctype);
        return Markup::kMarkup;
    }
    if (beginsName(c)) {
        s.name = TagName{};
        s.state = S::kStartName;
        return Markup::kNone;
    }
    if (c != '/' && c != '!' && c != '?') return giveBack("<", 1);
    ++p;
    if (c == '/') s.state = S::kEndOpen;
    if (c == '!') {
        s.held[0] = '<';
        s.held[1] = '!';
        s.heldSize = 2;
        s.state = S::kBang;
    }
    if (c != '?') return Markup::kNone;
    s.declaration = true;
    // The '?' of "<?" must not count as the closing one, so "<?>" leaves the instruction open.
    s.question = false;
    opens(s, OpenMarkup::kInstruction, S::kInstruction);
    return Markup::kMarkup;
}

Markup endOfStartTag(MarkupScan& s, bool selfClosing) {
    s.state = S::kText;
    s.selfClosing = selfClosing;
    s.wantValue = false;
    return Markup::kStartEnd;
}

Markup inStartTag(MarkupScan& s, const char*& p, const char* end) {
    const char c = *p;
    switch (s.state) {
        case S::kStartName:
        case S::kAttributeName: {
            // The byte that ended the name stays unread, so the attribute state sees the '>', '/'
            // or '=' itself.
            if (!takeName(s, p, end)) return Markup::kNone;
            const bool tag = s.state == S::kStartName;
            s.state = S::kAttributes;
            return tag ? Markup::kStart : Markup::kAttribute;
        }
        case S::kSlash:
            // A '/' without '>' right after it is dropped, and this byte is read again among the
            // attributes.
            if (c != '>') {
                s.state = S::kAttributes;
                return Markup::kNone;
            }
            ++p;
            return endOfStartTag(s, true);
        case S::kEquals:
            if (c == '"' || c == '\'') {
                s.quote = *p++;
                s.quoted = true;
                opens(s, OpenMarkup::kQuote, S::kQuoted);
            } else if (isAsciiBlank(c)) {
                ++p;
            } else {
                // No quote follows, so no value is given: the bytes return to the attribute scan,
                // and in a=b the b comes out as another attribute name.
                s.state = S::kAttributes;
                s.wantValue = false;
            }
            return Markup::kNone;
        case S::kQuoted: {
            const char* const begin = p;
            const bool closed = skipTo(s, p, end, s.quote);
            // p stands past the closing quote when there is one, so that byte is taken off. A
            // value split over pieces or lines comes as several texts.
            const auto size = static_cast<std::size_t>(p - begin) - (closed ? 1 : 0);
            // Read before closing clears it, or the last piece of the value would be lost.
            const bool want = s.wantValue;
            if (closed) {
                closes(s, S::kAttributes);
                s.wantValue = false;
            }
            return want && size > 0 ? text(s, begin, size) : Markup::kNone;
        }
        default: break;
    }
    // The '<' is left for the text state, so "<a <b>" gives the start of a, its end, then the
    // start of b.
    if (c == '<') return endOfStartTag(s, false);  // a tag left open: ended by the next one
    ++p;
    if (c == '>') return endOfStartTag(s, false);
    if (c == '/') s.state = S::kSlash;
    if (c == '=') s.state = S::kEquals;
    if (beginsName(c)) {
        s.name = TagName{};
        appendName(s, &c, 1);
        // The reader's wish belongs to one attribute: in <a x y="1"> a wish set for x must not
        // give it the value of y.
        s.wantValue = false;
        s.state = S::kAttributeName;
    }
    return Markup::kNone;
}

Markup inEndTag(MarkupScan& s, const char*& p, const char* end) {
    if (s.state == S::kEndName) {
        if (takeName(s, p, end)) s.state = S::kEndRest;
        return Markup::kNone;
    }
    const char c = *p;
    // Whatever stands between the name and the tag's end is skipped. A '<' ends the tag too, but
    // is not consumed, as it begins the next markup.
    if (c != '>' && c != '<') {
        ++p;
        return Markup::kNone;
    }
    if (c == '>') ++p;
    s.state = S::kText;
    return Markup::kEnd;
}

Markup inComment(MarkupScan& s, const char*& p, const char* end) {
    // matched counts the dashes just seen, up to 2: further dashes keep it at 2, so "--->" closes
    // as well, while any other byte sets it back to 0.
    if (s.matched == 0) {
        if (skipTo(s, p, end, '-')) s.matched = 1;
    } else if (*p == '-') {
        ++p;
        s.matched = 2;
    } else {
        if (*p++ == '>' && s.matched == 2) {
            // A comment inside a DOCTYPE never replaced the open DOCTYPE, so it only restores the
            // state; calling closes there would end the DOCTYPE's record early.
            if (s.afterComment == S::kText)
                closes(s, S::kText);
            else
                s.state = s.afterComment;
        }
        s.matched = 0;
    }
    return Markup::kNone;
}

// CDATA's content is text; of "]]" not followed by '>', the brackets are too.
Markup inCData(MarkupScan& s, const char*& p, const char* end) {
    const auto given = [&](const char* begin, std::size_t size) {
        return s.wantText && size > 0 ? text(s, begin, size) : Markup::kNone;
    };
    if (s.matched == 0) {
        const char* const begin = p;
        if (skipTo(s, p, end, ']')) {
            s.matched = 1;
            return given(begin, static_cast<std::size_t>(p - begin) - 1);
        }
        return given(begin, static_cast<std::size_t>(p - begin));
    }
    if (*p == ']') {
        ++p;
        // Of three brackets in a row the first is surely content: it is given and the last two
        // stay pending, so "]]]>" yields one "]" and closes.
        const bool third = s.matched == 2;
        s.matched = 2;
        return third ? given("]", 1) : Markup::kNone;
    }
    if (*p == '>' && s.matched == 2) {
        ++p;
        closes(s, S::kText);
        s.matched = 0;
        return Markup::kNone;
    }
    // The pending brackets are given first and the current byte is not consumed; with matched at 0
    // it is read next as content.
    const std::size_t brackets = s.matched;
    s.matched = 0;
    return given("]]", brackets);
}

Markup inInstruction(MarkupScan& s, const char*& p) {
    const char c = *p++;
    if (s.declaration) {
        // The three letters are matched in any case, then the fourth byte decides: "<?xml " is a
        // declaration, "<?xml-stylesheet" is not. Only the first declaration in the bytes is kept.
        if (s.matched < 3) {
            s.declaration = lowerAscii(c) == "xml"[s.matched];
            ++s.matched;
        } else {
            s.declaration = false;
            s.inDeclaration = (isAsciiBlank(c) || c == '?') && s.declarationLine == 0;
            if (s.inDeclaration) s.declarationLine = s.tagLine;
        }
    }
    if (s.inDeclaration && s.declared.size() < kMostDeclared) s.declared += c;
    if (c == '<' && s.tagInOpen == 0) s.tagInOpen = s.line;
    // Tested before question is updated, so it still tells of the byte before this one.
    if (c == '>' && s.question) {
        closes(s, S::kText);
        s.inDeclaration = false;
    }
    s.question = c == '?';
    return Markup::kNone;
}

// A DOCTYPE: its quoted parts, and its internal subset with declarations and comments.
Markup inDoctype(MarkupScan& s, const char*& p) {
    const char c = *p;
    if (s.state == S::kDoctypeOpen) {
        // heldSize 1 means only '<' has been seen, so this byte tells whether it looks like a tag.
        if (s.heldSize == 1 && (beginsName(c) || c == '/') && s.tagInOpen == 0) s.tagInOpen = s.line;
        if (c != "<!--"[s.heldSize]) {
            s.quote = 0;
            s.state = S::kDoctypeMarkup;
            // True only after exactly "<!" with no dash. The byte is not consumed, so the 'E' of
            // "<!ENTITY" is compared again as the first letter.
            s.entity = s.heldSize == 2;
            s.matched = 0;
            return Markup::kNone;
        }
        ++p;
        if (++s.heldSize == 4) {
            s.matched = 0;
            s.afterComment = S::kDoctypeSubset;
            s.state = S::kComment;
        }
        return Markup::kNone;
    }
    ++p;
    if (s.entity) {  // an entity declared: what it stands for is not read where it is referred to
        s.entity = s.matched < 6 && c == "ENTITY"[s.matched];
        if (++s.matched == 6 && s.entity && s.entityLine == 0) s.entityLine = s.line;
    }
    if (s.quote != 0) {
        if (c == s.quote) s.quote = 0;
    } else if (s.state != S::kDoctypeSubset && (c == '"' || c == '\'')) {
        s.quote = c;
    } else if (s.state == S::kDoctype && c == '<') {
        if (s.tagInOpen == 0) s.tagInOpen = s.line;
    } else if (s.state == S::kDoctype && (c == '[' || c == '>')) {
        if (c == '[') s.state = S::kDoctypeSubset;
        if (c == '>') closes(s, S::kText);
    } else if (s.state == S::kDoctypeSubset && (c == ']' || c == '<')) {
        s.heldSize = 1;
        s.state = c == ']' ? S::kDoctype : S::kDoctypeOpen;
    } else if (s.state == S::kDoctypeMarkup && c == '>') {
        s.state = S::kDoctypeSubset;
    }
    return Markup::kNone;
}

}  // namespace

bool sameName(const TagName& a, const TagName& b) {
    // Equal lengths put both names on the same side of the bound, so hashes are compared only when
    // both names have one.
    if (a.length != b.length) return false;
    if (a.length > kMostTagName) return a.hash == b.hash;
    return std::memcmp(a.bytes.data(), b.bytes.data(), static_cast<std::size_t>(a.length)) == 0;
}

std::string_view nameText(const TagName& name) {
    return {name.bytes.data(), static_cast<std::size_t>(std::min<std::uint64_t>(name.length, kMostTagName))};
}

std::string shownName(const TagName& name) {
    std::string_view kept = nameText(name);
    if (name.length <= kMostTagName) return std::string(kept);
    // A UTF-8 sequence the bound cuts goes, whole.
    for (std::size_t back = 1; back <= 3 && back <= kept.size(); ++back) {
        // If the 64 kept bytes end with two bytes of a three-byte character, the lead is found at
        // back 2, which is less than 3, and both go: 62 bytes stay. A complete character is kept.
        const auto lead = static_cast<unsigned char>(kept[kept.size() - back]);
        if (lead < 0x80) break;
        if (lead < 0xC0) continue;  // a continuation byte: its lead is further back
        if (back < (lead >= 0xF0 ? 4u : lead >= 0xE0 ? 3u : 2u)) kept.remove_suffix(back);
        break;
    }
    return std::string(kept) + "\xE2\x80\xA6";  // …
}

Markup nextMarkup(MarkupScan& s, const char*& p, const char* end) {
    // A step that leaves p where it was changes the scan's state instead, so the loop gets on. All
    // progress is in s, which lets the bytes be split anywhere; a kNone step just goes round
    // again.
    while (p != end) {
        Markup m = Markup::kNone;
        switch (s.state) {
            case S::kByteOrderMark: byteOrderMark(s, p); break;
            case S::kText: m = inText(s, p, end); break;
            case S::kOpen:
            case S::kBang:
            case S::kEndOpen: m = afterLessThan(s, p); break;
            case S::kStartName:
            case S::kAttributes:
            case S::kAttributeName:
            case S::kEquals:
            case S::kQuoted:
            case S::kSlash: m = inStartTag(s, p, end); break;
            case S::kEndName:
            case S::kEndRest: m = inEndTag(s, p, end); break;
            case S::kComment: m = inComment(s, p, end); break;
            case S::kCData: m = inCData(s, p, end); break;
            case S::kInstruction: m = inInstruction(s, p); break;
            case S::kDoctype:
            case S::kDoctypeSubset:
            case S::kDoctypeOpen:
            case S::kDoctypeMarkup: m = inDoctype(s, p); break;
        }
        if (m != Markup::kNone) return m;
    }
    return Markup::kNone;
}

// Call it after the "\n" piece has been scanned, so that whatever that piece records still carries
// the line it ends.
void endMarkupLine(MarkupScan& s) { ++s.line; }

void finishMarkup(MarkupScan& s) {
    // When the bytes end right after "<?xml", no fourth byte came to decide, and it is counted as
    // a declaration here.
    if (s.state == S::kInstruction && s.declaration && s.matched == 3 && s.declarationLine == 0)
        s.declarationLine = s.tagLine;
    s.wantText = s.wantValue = false;
}
