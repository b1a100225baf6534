// The tag reading: a tolerant scan of a country file's markup as it streams past, and numbers read as
// a person reads them.
#include "tags.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

using Scan = TagScan;
constexpr std::size_t kNone = TagReading::kNone;

// Tag names: begun by an ASCII letter, '_', ':' or any byte of a multi-byte character (bit 1),
// continued by those, digits, '-' and '.' (bit 2).
constexpr std::array<unsigned char, 256> kNameBytes = [] {
    std::array<unsigned char, 256> bytes{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
        const bool more = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        bytes[static_cast<std::size_t>(c)] = static_cast<unsigned char>((start ? 1 : 0) | (more ? 2 : 0));
    }
    return bytes;
}();
bool beginsName(char c) { return (kNameBytes[static_cast<unsigned char>(c)] & 1) != 0; }
bool inName(char c) { return (kNameBytes[static_cast<unsigned char>(c)] & 2) != 0; }
// memchr, without its call for the few bytes that usually lie between tags.
const char* find(const char* p, const char* end, char c) {
    for (const char* near = end - p > 16 ? p + 16 : end; p != near; ++p)
        if (*p == c) return p;
    return p == end ? nullptr : static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
}

bool inReference(char c) { return inName(c) || c == '#'; }
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr std::uint64_t kHashBasis = 14695981039346656037u;  // FNV-1a
std::uint64_t hashBytes(std::uint64_t hash, const char* p, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<unsigned char>(p[i])) * 1099511628211u;
    return hash;
}

// Long names are hashed, so that their end tags still find them, without keeping them.
void appendName(TagElement& name, const char* p, std::size_t size) {
    if (name.length < kMostTagName) {
        const std::size_t kept = std::min(size, kMostTagName - static_cast<std::size_t>(name.length));
        std::memcpy(name.name.data() + name.length, p, kept);
        name.length += kept;
        p += kept;
        size -= kept;
        if (size == 0) return;
    }
    if (name.length == kMostTagName) name.hash = hashBytes(kHashBasis, name.name.data(), kMostTagName);
    name.hash = hashBytes(name.hash, p, size);
    name.length += size;
}

// A tag's name as read: its bytes when kept, its hash when longer.
struct Name {
    const char* bytes;
    std::uint64_t length;
    std::uint64_t hash;
};

Name nameOf(const TagElement& element) { return {element.name.data(), element.length, element.hash}; }

// Names are short: compared eight or four bytes at a time, without a call.
bool sameBytes(const char* a, const char* b, std::size_t size) {
    for (; size >= 8; a += 8, b += 8, size -= 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) return false;
    }
    if (size >= 4) {  // the first four and the last four, overlapping
        std::uint32_t x[2], y[2];
        std::memcpy(&x[0], a, 4);
        std::memcpy(&x[1], a + size - 4, 4);
        std::memcpy(&y[0], b, 4);
        std::memcpy(&y[1], b + size - 4, 4);
        return x[0] == y[0] && x[1] == y[1];
    }
    for (std::size_t i = 0; i < size; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

bool sameName(const TagElement& element, const Name& name) {
    if (element.length != name.length) return false;
    if (name.length > kMostTagName) return element.hash == name.hash;
    return sameBytes(element.name.data(), name.bytes, static_cast<std::size_t>(name.length));
}

bool isName(const Name& name, std::string_view word) {
    return name.length == word.size() && sameBytes(name.bytes, word.data(), word.size());
}

enum class Kind { kOther, kList, kCountry, kValue };
struct Named {
    Kind kind = Kind::kOther;
    int field = -1;  // 0 nimi, 1 rahvaarv, 2 pindala
    TagName tag = TagName::kOwn;
};

// Whether name is word (in lower case) in any case; `exact` tells whether it is so in lower case.
bool isWord(const Name& name, std::string_view word, bool& exact) {
    exact = sameBytes(name.bytes, word.data(), word.size());
    if (exact) return true;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lowerAscii(name.bytes[i]) != word[i]) return false;
    }
    return true;
}

Named classify(const Name& name) {
    bool exact = false;
    const auto own = [&](int field) { return Named{Kind::kValue, field, exact ? TagName::kOwn : TagName::kCapital}; };
    switch (name.length) {
        case 4:
            if (isName(name, "riik")) return {Kind::kCountry};
            if (isWord(name, "nimi", exact)) return own(0);
            if (isWord(name, "name", exact)) return {Kind::kValue, 0, TagName::kEnglish};
            if (isWord(name, "area", exact)) return {Kind::kValue, 2, TagName::kEnglish};
            return {};
        case 6: return isName(name, "riigid") ? Named{Kind::kList} : Named{};
        case 7: return isWord(name, "pindala", exact) ? own(2) : Named{};
        case 8: return isWord(name, "rahvaarv", exact) ? own(1) : Named{};
        case 10: return isWord(name, "population", exact) ? Named{Kind::kValue, 1, TagName::kEnglish} : Named{};
        default: return {};
    }
}

TagText& valueOf(TagCountry& country, int field) {
    return field == 0 ? country.nimi : field == 1 ? country.rahvaarv : country.pindala;
}

// A number's text is kept to kMostNumberText bytes. Past that, a long run
// of blanks (space, tab, CR, LF, U+00A0, U+2009, U+202F, in any mix) or of
// zeros says no more than 16 of them: blanks around a number, leading zeros
// and trailing zeros of a fraction change nothing it says, and a long run
// within its digits makes it no number, or one beyond any the report
// reads, either way. So a text that outgrows the room has its runs kept
// short from then on, the start included, and padding never cuts a number.
// A text that fits is kept as it stands, however it arrives.
constexpr std::size_t kMostRun = 16;

bool isBlank(std::string_view bytes) {
    return bytes == " " || bytes == "\t" || bytes == "\r" || bytes == "\n" || bytes == "\xC2\xA0" ||
           bytes == "\xE2\x80\x89" || bytes == "\xE2\x80\xAF";
}

bool beginsBlank(std::string_view bytes) { return bytes == "\xC2" || bytes == "\xE2" || bytes == "\xE2\x80"; }

// Appends bytes unless the text is full (false then).
bool keep(std::string& text, std::string_view bytes) {
    if (text.size() + bytes.size() > kMostNumberText) return false;
    text.append(bytes);
    return true;
}

// Appends c to a squeezed text unless it would make a run longer than
// kMostRun; false when the text is full.
bool appendShort(TagReading& r, std::string& text, char c) {
    char bytes[3];
    std::copy_n(r.partial.begin(), r.partialSize, bytes);
    bytes[r.partialSize] = c;
    const std::string_view now(bytes, r.partialSize + 1);
    if (isBlank(now)) {
        r.partialSize = 0;
        if (r.blanks == kMostRun) return true;
        ++r.blanks;
        return keep(text, now);
    }
    if (beginsBlank(now)) {
        std::copy_n(now.begin(), now.size(), r.partial.begin());
        r.partialSize = now.size();
        return true;
    }
    r.blanks = 0;
    if (r.partialSize > 0) {  // what was held is no blank: kept as it stands, then c on its own
        const std::string_view held(bytes, r.partialSize);
        r.partialSize = 0;
        return keep(text, held) && appendShort(r, text, c);
    }
    if (c == '0' && text.size() >= kMostRun && text.find_first_not_of('0', text.size() - kMostRun) == std::string::npos)
        return true;
    return keep(text, now);
}

// The end of a squeezed text: bytes held for a blank that did not come
// are kept as they stand.
void endSqueezing(TagReading& r) {
    if (r.squeezing && r.partialSize > 0 && !keep(r.value.text, std::string_view(r.partial.data(), r.partialSize)))
        r.value.cut = true;
    r.squeezing = false;
    r.blanks = r.partialSize = 0;
}

void takeNumberText(TagReading& r, const char* p, std::size_t size) {
    TagText& value = r.value;
    std::string& text = value.text;
    if (!r.squeezing && text.size() + size <= kMostNumberText) {
        text.append(p, size);
        return;
    }
    if (!r.squeezing) {
        r.squeezing = true;
        std::string kept;
        for (const char c : text) appendShort(r, kept, c);
        text.swap(kept);
    }
    for (std::size_t i = 0; i < size; ++i)
        if (!appendShort(r, text, p[i])) {
            value.cut = true;
            return;
        }
}

// Text of the value being read; references looked for unless told there are none (CDATA, or text
// already seen without an '&').
void takeText(TagReading& r, const char* p, std::size_t size, bool references = true) {
    TagText& value = r.value;
    if (r.field > 0)
        takeNumberText(r, p, size);
    else
        value.text.append(p, size);
    if (!references) return;
    const char* const end = p + size;
    while (p != end && !value.reference) {
        if (r.referenceState == 0) {
            const char* amp = find(p, end, '&');
            if (amp == nullptr) return;
            p = amp + 1;
            r.referenceState = 1;
            continue;
        }
        const char c = *p++;
        if (c == ';' && r.referenceState == 2)
            value.reference = true;
        else if (c == '&')
            r.referenceState = 1;
        else
            r.referenceState = inReference(c) ? 2 : 0;
    }
}

// A value's text up to the next '<', which it returns (null: none in these bytes). '<' and '&' are
// looked for in one pass over the first bytes, which mostly hold all of it.
const char* takeValueText(TagReading& r, const char* p, const char* end) {
    bool amp = false;
    const char* q = p;
    for (const char* near = end - p > 32 ? p + 32 : end; q != near && *q != '<'; ++q) amp |= *q == '&';
    const char* lt = q != end && *q == '<' ? q : find(q, end, '<');
    const char* stop = lt != nullptr ? lt : end;
    // References are looked for when an '&' was seen, one is under way, or the text goes on further.
    takeText(r, p, static_cast<std::size_t>(stop - p), amp || r.referenceState != 0 || q != stop);
    return lt;
}

// Markup that turned out to be none is text.
void takeHeld(TagReading& r, const char* held, std::size_t size) {
    if (r.field >= 0) takeText(r, held, size);
}

void markupInValue(TagReading& r) {
    if (r.field >= 0) r.value.markup = true;
}

void handOver(TagReading& r) {
    ++r.file.countries;
    if (r.sink.country != nullptr) r.sink.country(r.sink.context, std::move(r.country));
    // The next country starts new, with the room of the strings the sink
    // left (none, when it took them).
    TagCountry next;
    for (int field = 0; field < 3; ++field) {
        std::string& text = valueOf(next, field).text;
        text.swap(valueOf(r.country, field).text);
        text.clear();
    }
    r.country = std::move(next);
}

// A number's value alone: without the trailing zeros of its fraction, and
// zero without a sign or decimals.
TagNumber valueOnly(std::string_view text) {
    TagNumber n = readTagNumber(text);
    for (; n.decimals > 0 && !n.digits.empty() && n.digits.back() == '0'; --n.decimals) n.digits.pop_back();
    if (n.digits.empty()) n.decimals = 0, n.negative = false;
    return n;
}

// Whether two texts for one value say the same: the same text, or for a
// population or an area the same number however written ("1,0" and "1,00 ").
bool saySame(int field, const std::string& a, const std::string& b) {
    if (a == b) return true;
    if (field == 0) return false;
    const TagNumber x = valueOnly(a), y = valueOnly(b);
    return x.number && y.number && x.negative == y.negative && x.digits == y.digits && x.decimals == y.decimals;
}

// The value element ends at endLine. The first for its value is kept; a later one only tells
// whether it says the same.
void endValue(TagReading& r, std::uint64_t endLine, bool fileEnded) {
    endSqueezing(r);
    TagText& kept = valueOf(r.country, r.field);
    TagText& value = r.value;
    if (!kept.present) {
        kept.text.swap(value.text);  // kept's empty string, with its room, is the next one's
        kept.present = true;
        kept.line = value.line;
        kept.endLine = endLine;
        kept.cut = value.cut || fileEnded;
        kept.tag = value.tag;
        kept.reference = value.reference;
        kept.markup = value.markup;
    } else if (!kept.unclear && (kept.cut != value.cut || !saySame(r.field, kept.text, value.text))) {
        kept.unclear = true;
        kept.unclearLine = value.line;
    }
    value.text.clear();
    value.cut = value.reference = value.markup = false;
    r.field = -1;
    r.valueAt = kNone;
}

// Closes open[at] and every element inside it, at a tag on `line`. implied: the country among them
// ends without its own end tag.
void closeFrom(TagReading& r, std::size_t at, std::uint64_t line, bool implied) {
    r.deeper = 0;
    if (r.valueAt != kNone && r.valueAt >= at) endValue(r, line, false);
    if (r.countryAt != kNone && r.countryAt >= at) {
        r.country.endLine = line;
        r.country.unclosed = implied || r.countryAt != at;
        r.countryAt = kNone;
        handOver(r);
    }
    if (r.ignoredAt != kNone && r.ignoredAt >= at) r.ignoredAt = kNone;
    r.depth = at;
}

void push(TagReading& r, const Name& name) {
    if (r.deeper > 0 || r.depth == kMostOpenElements) {
        ++r.deeper;
        return;
    }
    TagElement& element = r.open[r.depth++];
    element.length = name.length;
    element.hash = name.hash;
    const auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(name.length, kMostTagName));
    std::memcpy(element.name.data(), name.bytes, kept);
}

bool room(const TagReading& r) { return r.deeper == 0 && r.depth < kMostOpenElements; }

void startTag(TagReading& r, const Name& name, bool selfClosing) {
    const Named named = classify(name);
    if (named.kind == Kind::kCountry) {
        if (r.countryAt != kNone) closeFrom(r, r.countryAt, r.tagLine, true);
        if (r.ignoredAt == kNone && room(r)) {
            TagCountry& country = r.country;
            country.line = r.tagLine;
            country.afterList = r.file.listEndLine != 0;
            country.outsideList = !country.afterList && r.depth == 0;  // all open elements are riigid
            if (selfClosing) {
                country.endLine = r.tagLine;
                handOver(r);
            } else {
                r.countryAt = r.depth;
                push(r, name);
            }
            return;
        }
    }
    markupInValue(r);
    if (named.kind == Kind::kList) {
        if (r.file.listLine == 0) r.file.listLine = r.tagLine;
        if (selfClosing && r.file.listEndLine == 0) r.file.listEndLine = r.tagLine;  // <riigid/> ends too
    }
    if (named.kind == Kind::kValue && r.countryAt != kNone && r.depth == r.countryAt + 1 && room(r)) {
        r.field = named.field;
        r.value.line = r.tagLine;
        r.value.tag = named.tag;
        r.referenceState = 0;
        if (selfClosing) {
            endValue(r, r.tagLine, false);
        } else {
            r.valueAt = r.depth;
            push(r, name);
        }
        return;
    }
    if (selfClosing) return;
    if (named.kind != Kind::kList && r.countryAt == kNone && r.ignoredAt == kNone && room(r)) r.ignoredAt = r.depth;
    push(r, name);
}

void endTag(TagReading& r, const Name& name) {
    if (r.file.listEndLine == 0 && isName(name, "riigid")) r.file.listEndLine = r.tagLine;
    for (std::size_t at = r.depth; at-- > 0;) {
        if (!sameName(r.open[at], name)) continue;
        // Beyond the elements kept, an end tag closes one of those only counted, unless it ends the
        // country, its value or a list.
        if (r.deeper > 0 && at != r.countryAt && at != r.valueAt && !isName(name, "riigid")) break;
        closeFrom(r, at, r.tagLine, false);
        return;
    }
    if (r.deeper > 0) --r.deeper;
}

void noteDeclaration(TagReading& r) {
    if (r.file.declarationLine == 0) r.file.declarationLine = r.tagLine;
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

// The usual tag, <name>, </name> or <name/>, lying whole in the bytes after its '<': read at once,
// and p moved past it. False for any other, left to the scanner.
bool plainTag(TagReading& r, const char*& p, const char* end) {
    const char* q = p;
    const bool closing = q != end && *q == '/';
    if (closing) ++q;
    if (q == end || !beginsName(*q)) return false;
    const char* const name = q;
    while (q != end && inName(*q)) ++q;
    const auto length = static_cast<std::size_t>(q - name);
    if (q == end || length > kMostTagName) return false;
    const bool selfClosing = !closing && *q == '/' && q + 1 != end && q[1] == '>';
    if (*q != '>' && !selfClosing) return false;
    p = q + (selfClosing ? 2 : 1);
    if (closing)
        endTag(r, {name, length, 0});
    else
        startTag(r, {name, length, 0}, selfClosing);
    return true;
}

}  // namespace

TagReading tagReading(TagSink sink) {
    TagReading reading;
    reading.sink = sink;
    return reading;
}

void readTags(TagReading& r, const char* text, std::size_t size) {
    if (size == 0) return;
    r.lineHasBytes = true;
    const char* p = text;
    const char* const end = text + size;
    while (p != end) {
        switch (r.scan) {
            case Scan::kByteOrderMark: {
                static constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
                if (static_cast<unsigned char>(*p) != kMark[r.matched]) {
                    r.scan = Scan::kText;  // the bytes matched stand outside every element: nothing to give back
                    break;
                }
                ++p;
                if (++r.matched == 3) {
                    r.file.byteOrderMark = true;
                    r.scan = Scan::kText;
                }
                break;
            }
            case Scan::kText:
                for (;;) {
                    const char* lt = r.field < 0 ? find(p, end, '<') : takeValueText(r, p, end);
                    if (lt == nullptr) return;
                    p = lt + 1;
                    r.tagLine = r.line;
                    r.referenceState = 0;
                    if (!plainTag(r, p, end)) break;
                }
                r.scan = Scan::kOpen;
                break;
            case Scan::kOpen:
                if (beginsName(*p)) {
                    r.name.length = 0;
                    r.scan = Scan::kStartName;
                } else if (*p == '/') {
                    ++p;
                    r.scan = Scan::kEndOpen;
                } else if (*p == '!') {
                    ++p;
                    r.held[0] = '<';
                    r.held[1] = '!';
                    r.heldSize = 2;
                    r.scan = Scan::kBang;
                } else if (*p == '?') {
                    ++p;
                    markupInValue(r);
                    r.matched = 0;
                    r.declaration = true;
                    r.question = false;
                    r.scan = Scan::kInstruction;
                } else {
                    takeHeld(r, "<", 1);
                    r.scan = Scan::kText;
                }
                break;
            case Scan::kStartName:
            case Scan::kEndName: {
                const char* q = p;
                while (q != end && inName(*q)) ++q;
                appendName(r.name, p, static_cast<std::size_t>(q - p));
                p = q;
                if (p != end) r.scan = r.scan == Scan::kStartName ? Scan::kAttributes : Scan::kEndRest;
                break;
            }
            case Scan::kAttributes: {
                const char c = *p++;
                if (c == '>') {
                    r.scan = Scan::kText;
                    startTag(r, nameOf(r.name), false);
                } else if (c == '/') {
                    r.scan = Scan::kSlash;
                } else if (c == '=') {
                    r.scan = Scan::kEquals;
                } else if (c == '<') {  // a tag left open: ended by the next one
                    --p;
                    r.scan = Scan::kText;
                    startTag(r, nameOf(r.name), false);
                }
                break;
            }
            case Scan::kEquals:
                if (*p == '"' || *p == '\'') {
                    r.quote = *p++;
                    r.scan = Scan::kQuoted;
                } else if (*p == ' ' || *p == '\t' || *p == '\r') {
                    ++p;
                } else {
                    r.scan = Scan::kAttributes;
                }
                break;
            case Scan::kQuoted: {
                const void* quote = std::memchr(p, r.quote, static_cast<std::size_t>(end - p));
                if (quote == nullptr) return;
                p = static_cast<const char*>(quote) + 1;
                r.scan = Scan::kAttributes;
                break;
            }
            case Scan::kSlash:
                if (*p == '>') {
                    ++p;
                    r.scan = Scan::kText;
                    startTag(r, nameOf(r.name), true);
                } else {
                    r.scan = Scan::kAttributes;
                }
                break;
            case Scan::kEndOpen:
                if (beginsName(*p)) {
                    r.name.length = 0;
                    r.scan = Scan::kEndName;
                } else {
                    takeHeld(r, "</", 2);
                    r.scan = Scan::kText;
                }
                break;
            case Scan::kEndRest:
                if (*p == '>' || *p == '<') {
                    if (*p == '>') ++p;
                    r.scan = Scan::kText;
                    endTag(r, nameOf(r.name));
                } else {
                    ++p;
                }
                break;
            case Scan::kBang: {
                const std::string_view markup = bangMarkup(r.heldSize == 2 ? *p : r.held[2]);
                const char c = markup == "<!DOCTYPE" ? static_cast<char>(*p & ~0x20) : *p;  // any case
                if (markup.empty() || c != markup[r.heldSize]) {
                    takeHeld(r, r.held.data(), r.heldSize);
                    r.scan = Scan::kText;
                    break;
                }
                r.held[r.heldSize++] = *p++;
                if (r.heldSize < markup.size()) break;
                markupInValue(r);
                r.matched = 0;
                r.quote = 0;
                r.afterComment = Scan::kText;
                r.scan = markup[2] == '-' ? Scan::kComment : markup[2] == '[' ? Scan::kCData : Scan::kDoctype;
                break;
            }
            case Scan::kComment:
                if (r.matched == 0) {
                    const void* dash = std::memchr(p, '-', static_cast<std::size_t>(end - p));
                    if (dash == nullptr) return;
                    p = static_cast<const char*>(dash) + 1;
                    r.matched = 1;
                } else if (*p == '-') {
                    ++p;
                    r.matched = 2;
                } else {
                    if (*p++ == '>' && r.matched == 2) r.scan = r.afterComment;
                    r.matched = 0;
                }
                break;
            case Scan::kCData:
                if (r.matched == 0) {
                    const char* bracket =
                        static_cast<const char*>(std::memchr(p, ']', static_cast<std::size_t>(end - p)));
                    if (r.field >= 0)
                        takeText(r, p, static_cast<std::size_t>((bracket != nullptr ? bracket : end) - p), false);
                    if (bracket == nullptr) return;
                    p = bracket + 1;
                    r.matched = 1;
                } else if (*p == ']') {
                    ++p;
                    if (r.matched == 2 && r.field >= 0) takeText(r, "]", 1, false);
                    r.matched = 2;
                } else if (*p == '>' && r.matched == 2) {
                    ++p;
                    r.matched = 0;
                    r.scan = Scan::kText;
                } else {
                    if (r.field >= 0) takeText(r, "]]", r.matched, false);
                    r.matched = 0;
                }
                break;
            case Scan::kInstruction: {
                const char c = *p++;
                if (r.declaration) {
                    if (r.matched < 3) {
                        r.declaration = lowerAscii(c) == "xml"[r.matched];
                        ++r.matched;
                    } else {
                        r.declaration = false;
                        if (c == ' ' || c == '\t' || c == '\r' || c == '?') noteDeclaration(r);
                    }
                }
                if (c == '>' && r.question) r.scan = Scan::kText;
                r.question = c == '?';
                break;
            }
            case Scan::kDoctype: {
                const char c = *p++;
                if (r.quote != 0) {
                    if (c == r.quote) r.quote = 0;
                } else if (c == '"' || c == '\'') {
                    r.quote = c;
                } else if (c == '[') {
                    r.scan = Scan::kDoctypeSubset;
                } else if (c == '>') {
                    r.scan = Scan::kText;
                }
                break;
            }
            case Scan::kDoctypeSubset: {
                const char c = *p++;
                if (c == ']') {
                    r.scan = Scan::kDoctype;
                } else if (c == '<') {
                    r.heldSize = 1;
                    r.scan = Scan::kDoctypeOpen;
                }
                break;
            }
            case Scan::kDoctypeOpen:
                if (*p == "<!--"[r.heldSize]) {
                    ++p;
                    if (++r.heldSize == 4) {
                        r.matched = 0;
                        r.afterComment = Scan::kDoctypeSubset;
                        r.scan = Scan::kComment;
                    }
                } else {
                    r.quote = 0;
                    r.scan = Scan::kDoctypeMarkup;
                }
                break;
            case Scan::kDoctypeMarkup: {
                const char c = *p++;
                if (r.quote != 0) {
                    if (c == r.quote) r.quote = 0;
                } else if (c == '"' || c == '\'') {
                    r.quote = c;
                } else if (c == '>') {
                    r.scan = Scan::kDoctypeSubset;
                }
                break;
            }
        }
    }
}

namespace {

// Markup begun but not finished at a line end or the end of the input: what is text of it is given
// back, and what a line end breaks is ended.
void breakMarkup(TagReading& r) {
    switch (r.scan) {
        case Scan::kByteOrderMark:
        case Scan::kText: r.scan = Scan::kText; break;
        case Scan::kOpen:
            takeHeld(r, "<", 1);
            r.scan = Scan::kText;
            break;
        case Scan::kEndOpen:
            takeHeld(r, "</", 2);
            r.scan = Scan::kText;
            break;
        case Scan::kBang:
            takeHeld(r, r.held.data(), r.heldSize);
            r.scan = Scan::kText;
            break;
        case Scan::kStartName:
        case Scan::kSlash: r.scan = Scan::kAttributes; break;
        case Scan::kEndName: r.scan = Scan::kEndRest; break;
        case Scan::kComment: r.matched = 0; break;
        case Scan::kCData:
            if (r.field >= 0) takeText(r, "]]", r.matched, false);
            r.matched = 0;
            break;
        case Scan::kInstruction:
            if (r.declaration && r.matched == 3) noteDeclaration(r);
            r.declaration = false;
            r.question = false;
            break;
        case Scan::kDoctypeOpen: r.scan = Scan::kDoctypeMarkup; break;
        case Scan::kAttributes:
        case Scan::kEquals:
        case Scan::kQuoted:
        case Scan::kEndRest:
        case Scan::kDoctype:
        case Scan::kDoctypeSubset:
        case Scan::kDoctypeMarkup: break;
    }
}

}  // namespace

void endTagLine(TagReading& r) {
    if (r.scan != Scan::kText) breakMarkup(r);
    // A line end is text where text is read (in CDATA too); a blank inside markup.
    if (r.field >= 0 && (r.scan == Scan::kText || r.scan == Scan::kCData)) takeText(r, "\n", 1);
    ++r.line;
    r.lineHasBytes = false;
}

TagFile finishTags(TagReading& r) {
    breakMarkup(r);
    r.scan = Scan::kText;
    r.file.lines = r.line - 1 + (r.lineHasBytes ? 1 : 0);
    if (r.field >= 0) endValue(r, r.file.lines, true);
    if (r.countryAt != kNone) {
        r.country.cut = true;
        r.country.endLine = r.file.lines;
        r.countryAt = kNone;
        handOver(r);
    }
    r.depth = 0;
    r.deeper = 0;
    r.ignoredAt = kNone;
    return r.file;
}

namespace {

// The blank (as trimmed around a number) at the start of s: its length, 0 if none. grouping: only
// those that group digits (no tab or line end).
std::size_t blankAt(std::string_view s, bool grouping) {
    if (s.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s[0] == ' ') return 1;
    if (!grouping && (s[0] == '\t' || s[0] == '\r' || s[0] == '\n')) return 1;
    if (s.size() >= 2 && byte(0) == 0xC2 && byte(1) == 0xA0) return 2;  // U+00A0
    if (s.size() >= 3 && byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) == 0x89 || byte(2) == 0xAF))
        return 3;  // U+2009, U+202F
    return 0;
}

std::size_t blankAtEnd(std::string_view s) {
    for (std::size_t size = 1; size <= 3 && size <= s.size(); ++size)
        if (blankAt(s.substr(s.size() - size), false) == size) return size;
    return 0;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

namespace {

// The usual number, digits with at most one decimal separator between
// digits and nothing else ("45227", "1365,9"), read at once; false for any
// other text, which the rules below read. Both read such a text alike
// (ReadTagNumber.TheUsualFormReadsAsTheRulesSay).
bool readPlainNumber(std::string_view text, TagNumber& n) {
    std::size_t i = 0, separator = text.size();
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (digit(c)) continue;
        if ((c != ',' && c != '.') || separator != text.size() || i == 0 || i + 1 == text.size()) return false;
        separator = i;
    }
    if (text.empty()) return false;
    std::size_t first = 0;
    while (first + 1 < separator && text[first] == '0') ++first;  // leading zeros are no digits of it
    if (first < separator && text[first] == '0') ++first;         // a whole part of 0 gives none
    n.digits.assign(text.substr(first, separator - first));
    if (separator < text.size()) {
        const std::string_view fraction = text.substr(separator + 1);
        if (n.digits.empty()) {
            const std::size_t nonzero = fraction.find_first_not_of('0');
            n.digits.assign(nonzero == std::string_view::npos ? std::string_view() : fraction.substr(nonzero));
        } else {
            n.digits.append(fraction);
        }
        n.decimals = static_cast<int>(fraction.size());
    }
    n.number = true;
    return true;
}

}  // namespace

TagNumber readTagNumber(std::string_view text) {
    TagNumber n;
    if (readPlainNumber(text, n)) return n;
    for (std::size_t b = blankAt(text, false); b != 0; b = blankAt(text, false)) text.remove_prefix(b);
    for (std::size_t b = blankAtEnd(text); b != 0; b = blankAtEnd(text)) text.remove_suffix(b);

    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        n.sign = true;
        n.negative = text[i] == '-';
        ++i;
    }
    if (i == text.size() || !digit(text[i])) return {};

    // First pass: how far the digits and their separators go, and which separators they hold.
    const std::size_t first = i;
    std::size_t stop = i, dots = 0, commas = 0, separators = 0;
    std::size_t lastMark = 0, lastSeparator = 0;  // positions
    for (;;) {
        while (i < text.size() && digit(text[i])) ++i;
        stop = i;
        std::size_t width = blankAt(text.substr(i), true);
        const bool mark = width == 0 && i < text.size() && (text[i] == '.' || text[i] == ',');
        if (mark) width = 1;
        if (width == 0 || i + width == text.size() || !digit(text[i + width])) break;
        if (mark) {
            (text[i] == '.' ? dots : commas) += 1;
            lastMark = i;
        }
        lastSeparator = i;
        ++separators;
        i += width;
    }

    // The decimal separator, if any: the last of '.' and ',' when it is the only one of its kind, or
    // the only one of them; it must be the last separator, with ungrouped digits after it.
    bool decimal = false;
    if (dots + commas > 0) {
        const std::size_t ofItsKind = text[lastMark] == '.' ? dots : commas;
        if (dots > 0 && commas > 0) {
            if (ofItsKind != 1) return {};
            decimal = true;
        } else {
            decimal = ofItsKind == 1;
        }
        if (decimal && lastMark != lastSeparator) return {};
    }

    // Second pass: the groups, and the digits.
    n.grouped = separators > (decimal ? 1u : 0u);
    for (std::size_t j = first, group = 0;; ++group) {
        const std::size_t begin = j;
        while (j < stop && digit(text[j])) ++j;
        n.digits.append(text.substr(begin, j - begin));
        if (decimal && begin > lastMark) {
            n.decimals = static_cast<int>(j - begin);
            break;
        }
        // The first group's leading zeros are no digits of it: 0016.083 is 16.083.
        std::size_t width = j - begin;
        if (group == 0)
            while (width > 1 && text[j - width] == '0') --width;
        if (n.grouped && (group == 0 ? width > 3 : width != 3)) return {};
        if (j == stop) break;
        j += std::max<std::size_t>(blankAt(text.substr(j), true), 1);  // a blank, or . or ,
    }
    n.digits.erase(0, std::min(n.digits.find_first_not_of('0'), n.digits.size()));

    // Then optionally blanks and one unit word, and nothing after it.
    std::string_view rest = text.substr(stop);
    for (std::size_t b = blankAt(rest, false); b != 0; b = blankAt(rest, false)) rest.remove_prefix(b);
    if (!rest.empty()) {
        static constexpr std::string_view kUnits[] = {"km\xC2\xB2", "km2", "tuhat", "tuh"};
        const auto same = [&](std::string_view unit) {
            if (unit.size() != rest.size()) return false;
            for (std::size_t j = 0; j < unit.size(); ++j)
                if (lowerAscii(rest[j]) != unit[j]) return false;
            return true;
        };
        const auto unit = std::find_if(std::begin(kUnits), std::end(kUnits), same);
        if (unit == std::end(kUnits)) return {};
        n.unit = *unit;
    }
    n.number = true;
    return n;
}

bool fits32Bits(std::string_view whole, bool negative) {
    const std::string_view most = negative ? "2147483648" : "2147483647";
    return whole.size() < most.size() || (whole.size() == most.size() && whole <= most);
}

bool wholeOf(const TagNumber& n, std::int32_t& whole) {
    if (!n.number) return false;
    const std::size_t fraction = static_cast<std::size_t>(n.decimals);
    std::string_view digits = n.digits;
    if (fraction > digits.size()) {
        if (digits.find_first_not_of('0') != std::string_view::npos) return false;
        digits = {};
    } else {
        if (digits.substr(digits.size() - fraction).find_first_not_of('0') != std::string_view::npos) return false;
        digits.remove_suffix(fraction);
    }
    std::int64_t value = 0;
    for (const char d : digits) {
        value = value * 10 + (d - '0');
        if (value > (std::int64_t{1} << 31)) return false;
    }
    if (n.negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        return false;
    whole = static_cast<std::int32_t>(value);
    return true;
}
