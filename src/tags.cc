// The tag reading: countries from the markup, as its elements open and close.
#include "tags.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "ascii.h"
#include "number.h"

namespace {

constexpr std::size_t kNone = TagReading::kNone;

// A name without its namespace prefix: ns0:riik is a riik, as ElementTree writes it. A namespace's
// declaration (xmlns:x) names nothing.
std::string_view localName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) return name;
    return name.substr(0, colon) == "xmlns" ? std::string_view() : name.substr(colon + 1);
}

bool isRiik(std::string_view name) { return sameAnyCase(localName(name), "riik"); }

// Which value a name says, if any: the one given for a value, else one of a value's words, in any case.
bool valueName(const TagReading& r, std::string_view prefixed, Spelling& spelling, int& field) {
    const std::string_view name = localName(prefixed);
    for (int f = 0; f < kFields; ++f) {
        if (r.chosen[f].empty() || !sameAnyCase(name, r.chosen[f])) continue;
        field = f;
        spelling = {1, false};  // another word than the layout's
        return true;
    }
    for (int f = 0; f < kFields; ++f) {
        if (!r.chosen[f].empty()) continue;  // a value given its name is known by that name alone
        for (int alias = 0; alias < 4; ++alias) {
            const std::string_view word = kValueWords[f][alias];
            if (word.empty() || !sameAnyCase(name, word)) continue;
            field = f;
            spelling = {alias, name != word};
            return true;
        }
    }
    return false;
}

void tell(TagReading& r, const Finding& finding) {
    if (r.sink.found != nullptr) r.sink.found(r.sink.context, finding);
}

bool blank(std::string_view text) { return text.find_first_not_of(kAsciiBlanks) == std::string_view::npos; }

// The length of a character reference at text[at] to a blank or a separator below (&#32;, &#xA;,
// &#x2028;), or 0.
std::size_t blankReference(std::string_view text, std::size_t at) {
    if (text.substr(at, 2) != "&#") return 0;
    const bool hex = text.substr(at + 2, 1) == "x";
    const std::size_t from = at + 2 + (hex ? 1 : 0);
    const std::size_t end = text.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789", from);
    if (end == from || end == std::string_view::npos || text[end] != ';' || end - from > 8) return 0;
    const unsigned long point = std::stoul(std::string(text.substr(from, end - from)), nullptr, hex ? 16 : 10);
    const bool blank = point == ' ' || point == '\t' || point == '\r' || point == '\n' || point == 0x85 ||
                       point == 0x2028 || point == 0x2029;
    return blank ? end + 1 - at : 0;
}

// Whether a value's text says nothing: blanks, and U+0085, U+2028 and U+2029, which some tools take for
// line ends, as they stand or, where `references` says the text holds character references, as those
// (XML reads &#32; as a blank). XML takes them for text, and so does a value that holds more.
bool saysNothing(std::string_view text, bool references) {
    for (std::size_t at = 0; (at = text.find_first_not_of(kAsciiBlanks, at)) != std::string_view::npos;) {
        if (text.substr(at, 2) == "\xC2\x85") {
            at += 2;
        } else if (text.substr(at, 3) == "\xE2\x80\xA8" || text.substr(at, 3) == "\xE2\x80\xA9") {
            at += 3;
        } else if (const std::size_t reference = references ? blankReference(text, at) : 0; reference != 0) {
            at += reference;
        } else {
            return false;
        }
    }
    return true;
}
bool saysNothing(const TagText& value) { return saysNothing(value.text, value.reference); }

// A value that no country will carry; an empty one says nothing to lose.
void lose(TagReading& r, FindingKind kind, int field, const TagText& value, std::uint64_t holder) {
    if (kind != FindingKind::kInValue && kind != FindingKind::kTooDeep && saysNothing(value) && !value.cut) return;
    r.valueLine = value.line;
    Finding f = findingAt(kind, value.line);
    f.field = field;
    f.said = value.text.substr(0, 60);
    f.saidCut = value.text.size() > 60;
    f.lines[0] = holder;
    tell(r, f);
}

TagText lineOnly(std::uint64_t line) {
    TagText value;
    value.line = line;
    return value;
}

// A number's text is kept to kMostNumberText bytes. Past that, a long run of blanks (space, tab, CR,
// LF, U+00A0, U+2009, U+202F, in any mix) or of zeros says no more than 16 of them: blanks around a
// number, leading zeros and trailing zeros of a fraction change nothing it says, and a long run within
// its digits makes it no number, or one beyond any the report reads, either way. So a text that
// outgrows the room has its runs kept short from then on, the start included, and padding never cuts
// a number. A text that fits is kept as it stands, however it arrives.
constexpr std::size_t kMostRun = 16;

bool isBlank(std::string_view bytes) { return std::ranges::find(kNumberBlanks, bytes) != std::end(kNumberBlanks); }

// The start of a blank of more bytes.
bool beginsBlank(std::string_view bytes) {
    return std::ranges::any_of(kNumberBlanks,
                               [&](std::string_view b) { return b.size() > bytes.size() && b.starts_with(bytes); });
}

// Appends bytes unless the text is full (false then).
bool keep(std::string& text, std::string_view bytes) {
    if (text.size() + bytes.size() > kMostNumberText) return false;
    text.append(bytes);
    return true;
}

// Appends c to a squeezed text unless it would make a run longer than kMostRun; false when the text is
// full.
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

void takeNumberText(TagReading& r, const char* p, std::size_t size) {
    std::string& text = r.value.text;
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
            r.value.cut = true;
            return;
        }
}

bool inReference(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#' || c == '_' ||
           c == '-' || c == '.' || c == ':';
}

// Text of the value being read; references looked for outside CDATA.
// A riik or country that holds this much text, and no element yet, is taken for no name: what it
// holds is then not kept, whatever its length.
constexpr std::size_t kMostWeakName = std::size_t{1} << 16;

// A riik or country read as a name is none after all: what it held is lost, unless blank.
void noName(TagReading& r) {
    if (!saysNothing(r.value)) lose(r, FindingKind::kLoose, 0, r.value, r.open[r.valueAt].line);
    r.open[r.valueAt].field = -1;
    r.open[r.valueAt].weak = false;
    r.field = -1;
    r.valueAt = kNone;
    r.scan.wantText = false;
}

// Whether the value's text, as far as this piece of it, holds an entity or character reference.
void noteReferences(TagReading& r, std::string_view text) {
    if (r.value.reference || (r.referenceState == 0 && text.find('&') == std::string_view::npos)) return;
    for (const char c : text) {
        if (c == ';' && r.referenceState == 2) {
            r.value.reference = true;
            return;
        }
        r.referenceState = c == '&' ? 1 : r.referenceState != 0 && inReference(c) ? 2 : 0;
    }
}

void takeText(TagReading& r, std::string_view text, bool references) {
    std::string blanked;
    if (r.inAttribute && text.find_first_of("\t\n\r") != std::string_view::npos) {  // a blank, as XML reads it
        blanked.assign(text);
        std::replace_if(
            blanked.begin(), blanked.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
        text = blanked;
    }
    TagText& value = r.value;
    value.cdata |= !references;
    if (r.scan.line > value.line && !blank(text)) r.blankAfter = false;
    if (r.field > 0) {
        takeNumberText(r, text.data(), text.size());
    } else if (r.open[r.valueAt].weak && value.text.size() + text.size() > kMostWeakName) {
        return noName(r);
    } else {
        value.text.append(text);
    }
    if (references) noteReferences(r, text);
}

// The values of the country being gathered, and the element that holds them.
bool gathering(const TagReading& r) { return r.countryAt != kNone; }

void lose(TagReading& r, FindingKind kind, TagCountry& c, std::size_t& at) {
    for (int i = 0; i < kFields; ++i)
        if (c.values[i].present) lose(r, kind, i, c.values[i], r.open[at].line);
    c = TagCountry();
    at = kNone;
}

// A value to its country; a second one that says another makes it unclear. One cut by the end of the
// file is compared as far as it goes.
void store(TagCountry& c, int field, TagText&& value, bool fileEnded) {
    TagText& kept = c.values[field];
    const bool cut = kept.cut != value.cut && !(fileEnded && value.cut);
    if (!kept.present) {
        kept = std::move(value);
        kept.present = true;
    } else if (!kept.unclear &&
               (cut || !(kept.text == value.text ||
                         (field > 0 && sayTheSame(readTagNumber(kept.text), readTagNumber(value.text)))))) {
        kept.unclear = true;
        kept.unclearLine = value.line;
    }
}

// A value, ended, to the element `at` (kNone: none) that holds it. The values of an element inside the
// country being gathered are gathered apart, until that element ends: a country in a region with
// figures of its own, or values the country does not hold.
void attach(TagReading& r, std::size_t at, int field, TagText&& value) {
    if (at == kNone) return lose(r, FindingKind::kLoose, field, value, 0);
    if (r.open[at].holdsCountry) return lose(r, FindingKind::kInRegion, field, value, r.open[at].line);
    if (r.open[at].field >= 0) return lose(r, FindingKind::kInValue, field, value, r.open[at].line);
    if (!gathering(r)) {
        r.countryAt = at;
        r.country.line = r.open[at].line;
    }
    if (at == r.countryAt) return store(r.country, field, std::move(value), r.fileEnded);
    if (r.innerAt == kNone) {
        r.innerAt = at;
        r.inner.line = r.open[at].line;
    }
    if (at == r.innerAt) return store(r.inner, field, std::move(value), r.fileEnded);
    lose(r, FindingKind::kNested, field, value, r.open[r.countryAt].line);
}

// Whether the values make a country: two of its three, or any in a riik, or any cut by the end of the
// file.
bool makeCountry(const TagReading& r, const TagCountry& c, const TagElement& e) {
    int kinds = 0;
    for (const TagText& v : c.values) kinds += v.present;
    return kinds >= 2 || (kinds > 0 && (e.riik || r.fileEnded));
}

// The end of a squeezed text: bytes held for a blank that did not come are kept as they stand.
void endSqueezing(TagReading& r) {
    if (r.squeezing && r.partialSize > 0 && !keep(r.value.text, std::string_view(r.partial.data(), r.partialSize)))
        r.value.cut = true;
    r.squeezing = false;
    r.blanks = r.partialSize = 0;
}

void beginValue(TagReading& r, int field, const Spelling& spelling, std::uint64_t line, std::size_t at) {
    r.field = field;
    r.value = TagText();
    r.value.alias = spelling.alias;
    r.value.capital = spelling.capital;
    r.value.line = line;
    r.valueLine = line;
    r.valueAt = at;
    r.firstLine = std::string::npos;
    r.blankAfter = true;
    r.referenceState = 0;
}

// The value being read ends at endLine, and goes to the element that holds it. implied: by a tag other
// than its own end; when that stands on a later line with nothing but blanks between, the value ends
// at its line's end, as the report ends it.
void endValue(TagReading& r, std::uint64_t endLine, bool implied, std::size_t holder) {
    endSqueezing(r);
    TagText value = std::move(r.value);
    const int field = r.field;
    const bool weak = r.open[r.valueAt].weak;
    r.field = -1;
    r.valueAt = kNone;
    r.scan.wantText = false;
    value.endLine = endLine;
    if (implied && endLine > value.line && r.blankAfter && r.firstLine != std::string::npos) {
        if (field == 0) value.text.resize(r.firstLine);
        value.endLine = value.line;
        value.unclosed = true;
    }
    if (weak && saysNothing(value) && !value.cut) return;  // an empty riik or country says nothing
    attach(r, holder, field, std::move(value));
}

void endAttribute(TagReading& r) {
    r.inAttribute = false;
    if (!r.scan.quoted) r.value.cut = true;  // an unquoted value: not read
    endValue(r, r.value.line, false, r.valueAt);
}

// The element holding the values gathered ends: a country, if they make one.
void endCountry(TagReading& r, std::uint64_t line, bool implied) {
    TagCountry& c = r.country;
    const TagElement& e = r.open[r.countryAt];
    if (!makeCountry(r, c, e) && !e.riik) return lose(r, FindingKind::kLoose, c, r.countryAt);
    c.cut = r.fileEnded;
    c.endLine = line;
    c.unclosed = implied && !c.cut;
    if (!e.riik) c.tag = shownName(e.name);
    if (!r.listKnown && r.countryAt > 0) {
        r.listKnown = true;  // the list is what holds the first country inside an element
        r.file.listLine = r.open[0].line;
        r.file.listTag = shownName(r.open[0].name);
        r.file.listEndLine = 0;
    } else if (!r.listKnown && r.file.listLine == r.open[0].line) {  // no list: the country, or a country before it
        r.file.listLine = 0;
        r.file.listTag.clear();
    }
    c.afterList = r.file.listEndLine != 0 && r.file.listEndLine <= c.line;
    c.outsideList = !c.afterList && r.countryAt == 0;
    c.depth = r.countryAt;
    for (std::size_t i = 0; i < r.countryAt; ++i) r.open[i].holdsCountry = true;
    for (std::size_t i = 0; i < e.others; ++i) c.others.emplace_back(e.otherLine[i], shownName(e.other[i]));
    ++r.file.countries;
    if (r.sink.country != nullptr) r.sink.country(r.sink.context, std::move(c));
    r.country = TagCountry();
    r.countryAt = kNone;
}

// Closes open[at] and every element inside it, at a tag on `line`. implied: without their own end tags.
void closeFrom(TagReading& r, std::size_t at, std::uint64_t line, bool implied) {
    r.deeper = 0;
    while (r.depth > at) {
        const std::size_t i = --r.depth;
        const bool own = !implied && i == at;
        if (r.valueAt == i) endValue(r, line, !own, i == 0 ? kNone : i - 1);
        TagElement& e = r.open[i];
        if (r.innerAt == i && !makeCountry(r, r.inner, e)) {
            lose(r, FindingKind::kNested, r.inner, r.innerAt);
        } else if (r.innerAt == i) {  // a country: what was gathered around it is a region's
            lose(r, FindingKind::kInRegion, r.country, r.countryAt);
            std::swap(r.country, r.inner);
            std::swap(r.countryAt, r.innerAt);
        }
        if (r.countryAt == kNone && e.riik && (e.field < 0 || e.weak) && !e.holdsCountry) {
            r.countryAt = i;  // a riik that holds no value is a country without them
            r.country.line = e.line;
        }
        if (r.countryAt == i) {
            endCountry(r, line, !own);
        } else if (e.field < 0 && i > 0) {  // a tag inside the one around it that says no value
            TagElement& holder = r.open[i - 1];
            bool known = false;
            for (std::size_t j = 0; j < holder.others; ++j) known |= sameName(holder.other[j], e.name);
            if (!known && holder.others < holder.other.size()) {
                holder.otherLine[holder.others] = e.line;
                holder.other[holder.others++] = e.name;
            }
        }
        if (i == 0 && own && r.listKnown && r.file.listLine == e.line && r.file.listEndLine == 0)
            r.file.listEndLine = line;
    }
}

// The open country, or riik, that a start tag of this name ends: kNone if none.
std::size_t countryNamed(const TagReading& r, const TagName& name) {
    if (r.innerAt != kNone && sameName(r.open[r.innerAt].name, name)) return r.innerAt;
    if (gathering(r) && sameName(r.open[r.countryAt].name, name)) return r.countryAt;
    if (gathering(r) || !isRiik(nameText(name))) return kNone;
    for (std::size_t at = r.depth; at-- > 0;)
        if (sameName(r.open[at].name, name)) {  // directly in an empty one, it is a name: pandas' column riik
            const bool empty = r.valueAt == kNone || (r.valueAt == at && r.open[at].weak && saysNothing(r.value));
            return at + 1 == r.depth && empty ? kNone : at;
        }
    return kNone;
}

void startTag(TagReading& r) {
    const TagName& name = r.scan.name;
    const std::uint64_t line = r.scan.tagLine;
    Spelling spelling;
    int field = -1;
    // The country's own tag again, even inside one of its values: the country ended.
    if (const std::size_t at = countryNamed(r, name); at != kNone) closeFrom(r, at, line, true);
    if (r.valueAt != kNone) {          // an element inside a value
        if (r.open[r.valueAt].weak) {  // a riik or country that holds elements is no name
            noName(r);
        } else if (line > r.value.line && r.blankAfter && r.firstLine != std::string::npos &&
                   valueName(r, nameText(name), spelling, field)) {  // another value: this one ended with its line
            closeFrom(r, r.valueAt, line, true);
        } else {
            r.value.markup = true;
        }
    }
    r.counted = r.deeper > 0 || r.depth == kMostOpenElements;
    if (r.counted) {
        ++r.deeper;
        if (valueName(r, nameText(name), spelling, field) && !(field == 0 && spelling.alias >= 2))  // a riik: none
            lose(r, FindingKind::kTooDeep, field, lineOnly(line), 0);
        return;
    }
    TagElement& e = r.open[r.depth++];
    e.name = name;
    e.line = line;
    e.field = -1;
    e.weak = e.holdsCountry = false;
    e.riik = isRiik(nameText(name));
    e.others = 0;
    e.unit.clear();
    if (!valueName(r, nameText(name), spelling, field)) return;
    if (r.valueAt != kNone) return lose(r, FindingKind::kInValue, field, lineOnly(line), r.open[r.valueAt].line);
    e.field = field;
    e.weak = field == 0 && spelling.alias >= 2;
    r.spelling = spelling;
}

// A unit attribute of a population's or an area's element ends: the element's unit.
void endUnit(TagReading& r) {
    if (!r.inUnit) return;
    r.inUnit = false;
    r.open[r.depth - 1].unit = std::move(r.unit);
    r.unit.clear();
}

void attributeName(TagReading& r) {
    if (r.inAttribute) endAttribute(r);
    endUnit(r);
    r.scan.quoted = false;
    if (const std::string_view name = localName(nameText(r.scan.name));
        !r.counted && r.depth > 0 && r.open[r.depth - 1].field >= 1 && (name == "unit" || name == "units")) {
        r.inUnit = true;  // <area unit="km²">: said as a heading says it
        r.scan.wantValue = true;
        return;
    }
    Spelling spelling;
    int field = -1;
    if (!valueName(r, nameText(r.scan.name), spelling, field)) return;
    if (r.counted) return lose(r, FindingKind::kTooDeep, field, lineOnly(r.scan.line), 0);
    const std::size_t at = r.depth - 1;
    if (r.open[at].weak) r.open[at].field = -1, r.open[at].weak = false;  // a riik with values is no name
    if (r.open[at].field >= 0 || r.valueAt != kNone)
        return lose(r, FindingKind::kInValue, field, lineOnly(r.scan.line), r.open[at].line);
    beginValue(r, field, spelling, r.scan.line, at);
    r.value.attribute = true;
    r.inAttribute = true;
    r.scan.wantValue = true;
}

void endStartTag(TagReading& r) {
    if (r.inAttribute) endAttribute(r);
    endUnit(r);
    if (r.counted) {
        if (r.scan.selfClosing) --r.deeper;
        return;
    }
    const std::size_t at = r.depth - 1;
    const TagElement& e = r.open[at];
    // The list: a riigid is one by its name; until a country comes, the file's first element may be.
    const bool riigid = localName(nameText(e.name)) == std::string_view("riigid");
    if (at == 0 && !r.listKnown && (riigid || (!r.scan.selfClosing && r.file.listLine == 0))) {
        r.listKnown = riigid;
        r.file.listLine = e.line;
        r.file.listTag = shownName(e.name);
        if (riigid && r.scan.selfClosing) r.file.listEndLine = e.line;
    }
    if (e.field >= 0 && r.valueAt == kNone) {
        beginValue(r, e.field, r.spelling, e.line, at);
        r.value.unit = e.unit;
    }
    if (r.scan.selfClosing) closeFrom(r, at, r.scan.tagLine, false);
    r.scan.wantText = r.valueAt != kNone;
}

void endTag(TagReading& r) {
    const TagName& name = r.scan.name;
    for (std::size_t at = r.depth; at-- > 0;) {
        if (!sameName(r.open[at].name, name)) continue;
        // Beyond the elements kept, an end tag closes one of those only counted, unless it ends a
        // country, its value or the outermost.
        if (r.deeper > 0 && at != r.countryAt && at != r.innerAt && at != r.valueAt && at != 0 && !r.open[at].riik)
            break;
        closeFrom(r, at, r.scan.tagLine, false);
        return;
    }
    if (r.deeper > 0) --r.deeper;
    if (r.deeper == 0 && r.file.listEndLine == 0 && localName(nameText(name)) == std::string_view("riigid"))
        r.file.listEndLine = r.scan.tagLine;  // a stray end of the list is its end all the same
}

// Whether [p, end) is <tag>text</tag> for this tag, with no '<' in the text: then its text.
bool wraps(const char* p, const char* end, std::string_view tag, std::string_view& text) {
    const std::size_t n = tag.size();
    const auto size = static_cast<std::size_t>(end - p);
    if (size < 2 * n + 5 || p[0] != '<' || std::memcmp(p + 1, tag.data(), n) != 0 || p[n + 1] != '>' ||
        p[size - n - 3] != '<' || p[size - n - 2] != '/' || std::memcmp(p + size - n - 1, tag.data(), n) != 0 ||
        p[size - 1] != '>')
        return false;
    text = std::string_view(p + n + 2, size - 2 * n - 5);
    return std::memchr(text.data(), '<', text.size()) == nullptr;
}

// The layout's own line of a value, <nimi>Eesti</nimi>, <rahvaarv>...</rahvaarv> or <pindala>...</pindala>:
// which value (-1: none of them), and its text.
int layoutValue(const char* p, const char* end, std::string_view& text) {
    const char* tag = p;
    while (tag != end && isSpaceOrTab(*tag)) ++tag;
    if (end - tag < 2) return -1;
    for (int field = 0; field < kFields; ++field) {
        const std::string_view word = kValueWords[field][0];  // the layout's tag: no two start alike
        if (tag[1] == word[0]) return wraps(tag, end, word, text) ? field : -1;
    }
    return -1;
}

// The layout's own line of a value directly in a riik, read at once: what startTag, endStartTag,
// takeText and endTag make of it there, all but the value's own element, which opens and closes on the
// line with nothing looking at it. Blanks before it change nothing there. False, and nothing changed,
// for any other line or elsewhere. Without it the check of a million countries takes 1.38 and 1.41 times
// as long (the benchmark's realistic and long-names files, wall clock, 11 pairs in turns); against
// every line read piece by piece: TagReading.LinesReadAtOnceSayAsTheirMarkup.
bool plainValue(TagReading& r, const char* p, const char* end) {
    std::string_view text;
    const int field = layoutValue(p, end, text);
    if (field < 0 || r.scan.state != ScanState::kText || r.deeper != 0 || r.depth == 0 ||
        r.depth == kMostOpenElements || r.innerAt != kNone || r.inAttribute || r.squeezing)
        return false;
    const std::size_t at = r.depth - 1;
    const TagElement& holder = r.open[at];
    const bool weak = r.valueAt == at && holder.weak;  // the riik so far read as a name: none, when blank
    if (!holder.riik || (weak ? !saysNothing(r.value) : r.valueAt != kNone || holder.field >= 0) ||
        (r.countryAt != kNone && r.countryAt != at) || (field > 0 && text.size() > kMostNumberText))
        return false;
    if (weak) noName(r);
    r.counted = false;
    r.spelling = Spelling();
    beginValue(r, field, r.spelling, r.scan.line, r.depth);
    r.value.text.assign(text);
    noteReferences(r, text);
    r.value.endLine = r.scan.line;
    r.field = -1;
    r.valueAt = kNone;
    r.referenceState = 0;
    r.scan.wantText = false;
    attach(r, at, field, std::move(r.value));
    return true;
}

// The layout's own <riik> line where it opens a country: what startTag and endStartTag make of it there.
bool openRiik(TagReading& r) {
    if (r.countryAt != kNone || r.depth == kMostOpenElements) return false;
    for (std::size_t at = 0; at < r.depth; ++at)
        if (r.open[at].riik) return false;  // it may end that one
    r.counted = false;
    r.spelling = {3, false};
    TagElement& e = r.open[r.depth++];
    e.name = TagName();
    std::copy_n("riik", 4, e.name.bytes.begin());
    e.name.length = 4;
    e.line = r.scan.line;
    e.field = 0;
    e.weak = e.riik = true;
    e.holdsCountry = false;
    e.others = 0;
    beginValue(r, 0, r.spelling, e.line, r.depth - 1);
    r.scan.wantText = true;
    return true;
}

// The layout's own </riik> line where it ends the country gathered in it: what endTag makes of it there.
bool closeRiik(TagReading& r) {
    const std::size_t at = r.depth - 1;
    if (r.depth < 2 || r.countryAt != at || nameText(r.open[at].name) != std::string_view("riik")) return false;
    r.depth = at;
    endCountry(r, r.scan.line, false);
    return true;
}

// The layout's own <riik> or </riik> line, maybe indented, read at once where it opens a country or ends
// the one gathered in it; false, and nothing changed, for any other line or elsewhere. Without it the check
// of a million countries takes 1.17 and 1.15 times as long, measured as plainValue's is, and the same
// test holds it to the lines read piece by piece.
bool plainRiik(TagReading& r, const char* p, const char* end) {
    while (p != end && isSpaceOrTab(*p)) ++p;
    const auto size = static_cast<std::size_t>(end - p);
    const bool opens = size == 6 && std::memcmp(p, "<riik>", 6) == 0;
    if ((!opens && !(size == 7 && std::memcmp(p, "</riik>", 7) == 0)) || r.scan.state != ScanState::kText ||
        r.valueAt != kNone || r.deeper != 0 || r.innerAt != kNone || r.depth == 0)
        return false;
    if (!(opens ? openRiik(r) : closeRiik(r))) return false;
    r.referenceState = 0;
    return true;
}

// The bytes' pieces of markup, one by one.
void scanPieces(TagReading& r, const char* p, const char* end) {
    while (p != end) {
        const Markup m = nextMarkup(r.scan, p, end);
        switch (m) {
            case Markup::kNone: return;
            case Markup::kStart:
                r.referenceState = 0;
                startTag(r);
                break;
            case Markup::kAttribute: attributeName(r); break;
            case Markup::kStartEnd: endStartTag(r); break;
            case Markup::kEnd:
                r.referenceState = 0;
                endTag(r);
                break;
            case Markup::kText:
                if (r.field >= 0)
                    takeText(r, r.scan.text, r.scan.state != ScanState::kCData);
                else if (r.inUnit && r.unit.size() < 64)
                    r.unit.append(r.scan.text.substr(0, 64 - r.unit.size()));
                break;
            case Markup::kMarkup:
                if (r.valueAt != kNone && !r.inAttribute) r.value.markup = true;
                r.referenceState = 0;
                break;
        }
    }
}

void scan(TagReading& r, const char* p, const char* end) {
    if (r.lineAtOnce && (plainValue(r, p, end) || plainRiik(r, p, end))) return;
    scanPieces(r, p, end);
}

}  // namespace

TagReading tagReading(TagSink sink, const std::array<std::string, kFields>& chosen) {
    TagReading reading;
    reading.sink = sink;
    reading.chosen = chosen;
    for (std::string& name : reading.chosen) {  // as a tag's name is kept: without its prefix, in lower case
        name = std::string(localName(name));
        for (char& c : name) c = lowerAscii(c);
    }
    reading.lineAtOnce = std::all_of(chosen.begin(), chosen.end(), [](const std::string& n) { return n.empty(); });
    return reading;
}

void readTags(TagReading& r, const char* text, std::size_t size) {
    if (size == 0) return;
    r.lineHasBytes = true;
    scan(r, text, text + size);
}

bool valueBeganOn(const TagReading& r, std::uint64_t line) {
    if (r.valueLine != line) return false;
    return r.valueAt == kNone || r.value.line != line || !r.open[r.valueAt].weak || !saysNothing(r.value);
}

void endTagLine(TagReading& r) {
    if (r.valueAt != kNone && r.firstLine == std::string::npos && r.value.line == r.scan.line)
        r.firstLine = r.value.text.size();
    // Between tags, where the layout's lines end, the scanner gives the line end as the text "\n" when text
    // is wanted: taken so at once. Not 5 % by itself (without it the check of a million countries takes
    // 1.039 and 1.035 times as long, the benchmark's realistic and long-names files, wall clock, 11 pairs
    // in turns), it is kept as the largest of the gains whose deletion together made the check more than
    // 5 % slower; TagReading.LinesReadAtOnceSayAsTheirMarkup holds it to the scanner.
    static constexpr char kLineEnd[] = "\n";
    if (!r.lineAtOnce || r.scan.state != ScanState::kText)
        scanPieces(r, kLineEnd, kLineEnd + 1);
    else if (r.scan.wantText && r.field >= 0)  // text between tags, as the scanner gives it
        takeText(r, std::string_view(kLineEnd, 1), true);
    if (r.scan.referenceLine != 0 && !r.entityTold) {
        r.entityTold = true;
        Finding f = findingAt(FindingKind::kEntityReference, r.scan.referenceLine);
        f.lines[0] = r.scan.entityLine;
        tell(r, f);
    }
    endMarkupLine(r.scan);
    r.lineHasBytes = false;
}

TagFile finishTags(TagReading& r) {
    finishMarkup(r.scan);
    r.file.lines = r.scan.line - 1 + (r.lineHasBytes ? 1 : 0);
    // A start tag the file ends inside never began its element, unless a value in it was begun.
    const ScanState state = r.scan.state;
    const bool inStartTag = state == ScanState::kAttributes || state == ScanState::kAttributeName ||
                            state == ScanState::kEquals || state == ScanState::kQuoted || state == ScanState::kSlash;
    if (r.inAttribute) {
        r.value.cut = true;
        endAttribute(r);
    } else if (inStartTag && !r.counted && r.depth > 0 && r.countryAt != r.depth - 1 && r.innerAt != r.depth - 1) {
        --r.depth;
    }
    if (r.valueAt != kNone) r.value.cut = true;
    r.fileEnded = true;
    r.counted = false;
    const std::uint64_t listEnd = r.file.listEndLine;  // the end of the file is no end of the list
    closeFrom(r, 0, r.file.lines, true);
    r.file.listEndLine = listEnd;
    if (r.scan.open != OpenMarkup::kNone && r.scan.tagInOpen != 0) {
        Finding f = findingAt(FindingKind::kOpenMarkup, r.scan.openLine);
        f.lines[0] = r.scan.tagInOpen;
        f.count = static_cast<std::uint64_t>(r.scan.open);
        tell(r, f);
    }
    r.file.byteOrderMark = r.scan.byteOrderMark;
    r.file.declarationLine = r.scan.declarationLine;
    return r.file;
}

std::uint64_t heldFrom(const TagReading& r) {
    std::uint64_t from = r.scan.line;
    if (r.valueAt != kNone) from = std::min(from, r.value.line);
    if (gathering(r)) from = std::min(from, r.open[r.countryAt].line);
    if (r.scan.open != OpenMarkup::kNone) from = std::min(from, r.scan.openLine);
    // Any open element may yet turn out a country, told at its start: a riik whatever it holds, another
    // once it holds values, unless it holds countries.
    for (std::size_t at = 0; at < r.depth; ++at)
        if (!r.open[at].holdsCountry && (r.open[at].field < 0 || r.open[at].weak))
            return std::min(from, r.open[at].line);
    return from;
}
