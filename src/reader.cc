// The country file's reader: lines taken whole from the buffer or streamed
// through it, the value and number scans on each, and the reading loop.

#include "reader.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>

#include "hash.h"
#include "quotient.h"
#include "riik.h"

namespace {

// Up to `size` bytes into `at`, from the source or else the file; 0 at the end or on an error, which the
// input keeps.
std::size_t readInto(LineInput& in, char* at, std::size_t size) {
    if (in.source.read != nullptr) [[unlikely]]
        return in.source.read(in.source.context, at, size);
    const std::size_t got = std::fread(at, 1, size, in.file);
    if (got == 0 && std::ferror(in.file)) in.failed = true;
    return got;
}

// Refills an empty buffer; false at the end of the input or on an error. The hook hears of a file's refills.
bool refill(LineInput& in) {
    if (in.source.read == nullptr && (in.file == nullptr || in.failed)) return false;
    in.begin = 0;
    in.end = readInto(in, in.buffer.data(), in.buffer.size());
    if (in.end == 0) return false;
    if (in.hook != nullptr && in.source.read == nullptr) [[unlikely]]
        in.hook->refilled(in.hook->context, in);
    return true;
}

// Shows a watcher the piece of a line: kept out of the reading's own path.
void tell(const LineWatch& watch, const char* text, std::size_t size) { watch.piece(watch.context, text, size); }

// The usual case: the next line lies whole in the buffer. Gives its text
// without the line end and moves past it; false when it runs on past the
// buffer (or none is left).
bool wholeLine(LineInput& in, std::string_view& line) {
    if (in.begin == in.end) return false;
    const char* at = in.buffer.data() + in.begin;
    const void* lf = std::memchr(at, '\n', in.end - in.begin);
    if (lf == nullptr) return false;
    const auto length = static_cast<std::size_t>(static_cast<const char*>(lf) - at);
    line = std::string_view(at, length > 0 && at[length - 1] == '\r' ? length - 1 : length);
    in.begin += length + 1;
    return true;
}

// A line read whole, shown to the watcher if any; true.
bool seen(const LineInput& in, std::string_view line) {
    if (in.watch != nullptr) [[unlikely]]
        tell(*in.watch, line.data(), line.size());
    return true;
}

// Where the value of a whole line starts: after its first '>', or at its
// start when it has none.
std::size_t valueStart(std::string_view line) {
    const void* gt = std::memchr(line.data(), '>', line.size());
    return gt != nullptr ? static_cast<std::size_t>(static_cast<const char*>(gt) - line.data()) + 1 : 0;
}

// parseValue on a whole line in the buffer, without a copy.
std::string_view tagValue(std::string_view line) {
    const std::size_t begin = valueStart(line);
    const void* lt = std::memchr(line.data() + begin, '<', line.size() - begin);
    const std::size_t end =
        lt != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lt) - line.data()) : line.size();
    return line.substr(begin, end - begin);
}

// Passes the next line to take(bytes, count), in as many pieces as the
// buffer cuts it into, without its line end. False when no line is left.
template <class Take>
bool streamLine(LineInput& in, Take&& takeValue) {
    if (in.begin == in.end && !refill(in)) return false;
    const auto take = [&](const char* text, std::size_t size) {
        if (in.watch != nullptr) [[unlikely]]
            tell(*in.watch, text, size);
        takeValue(text, size);
    };
    bool heldCR = false;  // ended the last piece: dropped if LF comes next
    for (;;) {
        const char* start = in.buffer.data() + in.begin;
        const std::size_t available = in.end - in.begin;  // at least 1
        const void* lf = std::memchr(start, '\n', available);
        std::size_t length = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : available;
        if (heldCR && !(lf != nullptr && length == 0)) take("\r", 1);
        heldCR = false;
        if (lf != nullptr) {
            in.begin += length + 1;
            if (length > 0 && start[length - 1] == '\r') --length;
            take(start, length);
            return true;
        }
        if (start[length - 1] == '\r') {
            --length;
            heldCR = true;
        }
        take(start, length);
        in.begin = in.end;
        if (!refill(in)) {  // a last line without LF
            if (heldCR) take("\r", 1);
            return true;
        }
    }
}

// |INT32_MIN|: a number's magnitude saturates here; more digits change
// nothing.
constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// atoi over text that arrives in pieces.
struct Decimal {
    enum Stage { kBlanks, kDigits, kDone } stage = kBlanks;
    bool negative = false;
    std::uint64_t magnitude = 0;  // at most kLimit
};

void append(Decimal& d, const char* text, std::size_t size) {
    for (std::size_t i = 0; i < size && d.stage != Decimal::kDone; ++i) {
        const char c = text[i];
        if (d.stage == Decimal::kBlanks) {
            if (isSpace(c)) continue;
            d.stage = Decimal::kDigits;
            if (c == '+' || c == '-') {
                d.negative = c == '-';
                continue;
            }
        }
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
        if (digit > 9) {
            d.stage = Decimal::kDone;
        } else {
            d.magnitude = d.magnitude * 10 + digit;
            if (d.magnitude > kLimit) d.magnitude = kLimit;
        }
    }
}

// A sign and a magnitude saturated at 2^31, as an int32.
std::int32_t signedValue(bool negative, std::uint64_t magnitude) {
    if (negative) return static_cast<std::int32_t>(0 - static_cast<std::int64_t>(magnitude));
    return static_cast<std::int32_t>(magnitude < kLimit ? magnitude : kLimit - 1);
}

std::int32_t value(const Decimal& d) { return signedValue(d.negative, d.magnitude); }

// Eight bytes of text as one word, each byte a digit's value where it is one
// (a little-endian word holds the first byte lowest).
std::uint64_t digitWord(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word ^ 0x3030303030303030u;
}

// How many of a digit word's first bytes are digits (0 to 8), without a
// branch on where they end. (The digit-by-digit loop mispredicted where each
// number ends: reading a million countries took 12 % more cycles with it.
// Tested against strtoll in DecimalToInt.*.)
unsigned digitsIn(std::uint64_t x) {
    // The first byte above 9 has its high bit set here, by the sum or by
    // itself: a carry out of a byte reaches only the bytes after it.
    const std::uint64_t above9 = ((x + 0x7676767676767676u) | x) & 0x8080808080808080u;
    return static_cast<unsigned>(above9 == 0 ? 8 : std::countr_zero(above9) / 8);
}

// The number the first `count` (0 to 8) bytes of a digit word give.
std::uint64_t digitsValue(std::uint64_t x, unsigned count) {
    if (count == 0) return 0;
    // The digits moved to the top, zeros before them, then joined in
    // pairs, fours and eights.
    std::uint64_t v = x << (64 - 8 * count);
    v = ((v * 2561) >> 8) & 0x00FF00FF00FF00FFu;
    v = ((v * 6553601) >> 16) & 0x0000FFFF0000FFFFu;
    return (v * 42949672960001u) >> 32;
}

// Up to eight leading digits of the text at `at`, read as one word: their
// count (0 to 8) and value. The eight bytes from `at` must be readable;
// those from `end` on are no digits.
unsigned leadingDigits(const char* at, const char* end, std::uint64_t& digits) {
    const std::uint64_t x = digitWord(at);
    auto count = digitsIn(x);
    if (end - at < static_cast<std::ptrdiff_t>(count)) count = static_cast<unsigned>(end - at);
    digits = digitsValue(x, count);
    return count;
}

// The same rules as Decimal, in plain loops over text held whole: the
// number that starts at `from`, and where it ends. The bytes up to
// `readable` (at least `end`) may be read: from eight bytes before it, the
// first eight digits are read at once.
std::int32_t leadingInt(const char*& from, const char* end, const char* readable) {
    const char* at = from;  // a local: stores through `from` could alias the text
    while (at < end && isSpace(*at)) ++at;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) negative = *at++ == '-';
    std::uint64_t magnitude = 0;
    if constexpr (std::endian::native == std::endian::little) {
        if (readable - at >= 8) at += leadingDigits(at, end, magnitude);
    }
    for (; at < end; ++at) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*at) - '0');
        if (digit > 9) break;
        magnitude = magnitude * 10 + digit;
        if (magnitude > kLimit) magnitude = kLimit;
    }
    from = at;
    return signedValue(negative, magnitude);
}

float populationOf(std::int64_t t, std::int64_t k) {
    // Below 2^42 in magnitude: exact in double, so the float rounding is the only one.
    return static_cast<float>(static_cast<double>(t * 1000 + k * 100));
}

// populationValue(tagValue(line)): the numbers stop at the value's end, '<',
// by themselves, and so does the search for a comma that the first number
// did not stop at. The bytes up to `readable` may be read.
float populationOfLine(std::string_view line, const char* readable) {
    const char* at = line.data() + valueStart(line);
    const char* const end = line.data() + line.size();
    const std::int64_t t = leadingInt(at, end, readable);
    while (at < end && *at != ',' && *at != '<') ++at;
    const std::int64_t k = at < end && *at == ',' ? leadingInt(++at, end, readable) : 0;
    return populationOf(t, k);
}

// decimalToInt(tagValue(line)).
std::int32_t areaOfLine(std::string_view line, const char* readable) {
    const char* at = line.data() + valueStart(line);
    return leadingInt(at, line.data() + line.size(), readable);
}

// "t,k": the first comma splits the text.
struct Population {
    Decimal t, k;
    bool afterComma = false;
};

void append(Population& p, const char* text, std::size_t size) {
    if (!p.afterComma) {
        const void* comma = std::memchr(text, ',', size);
        const std::size_t before =
            comma != nullptr ? static_cast<std::size_t>(static_cast<const char*>(comma) - text) : size;
        append(p.t, text, before);
        if (comma == nullptr) return;
        p.afterComma = true;
        text += before + 1;
        size -= before + 1;
    }
    append(p.k, text, size);
}

float value(const Population& p) { return populationOf(value(p.t), value(p.k)); }

// A name, gathered as its line passes; with a watcher that cuts it, its length and hash too.
struct Name {
    std::string& text;
    const LineWatch* watch = nullptr;  // the report's own reading has none: no hash taken
    Hash hash{};
    std::uint64_t length = 0;
};

void append(Name& n, const char* text, std::size_t size) {
    if (n.watch == nullptr) return void(n.text.append(text, size));
    hashAdd(n.hash, text, size);
    n.length += size;
    n.text.append(text, std::min(size, n.watch->mostName - std::min(n.watch->mostName, n.text.size())));
}

// Drops what was gathered before a '>', and the room it took.
void restart(Name& n) {
    n.text = std::string();
    if (n.watch != nullptr) n.hash = hashStart();
    n.length = 0;
}
void restart(Decimal& d) { d = Decimal(); }
void restart(Population& p) { p = Population(); }

// parseValue over a line that arrives in pieces: the value's bytes go to
// `value` as they pass. Until the first '>' they are the line's own text up
// to its first '<' (the value when no '>' comes); a '>' restarts the value.
struct ValueScan {
    enum Stage { kBeforeBounds, kBeforeOpening, kValue, kDone } stage = kBeforeBounds;
};

template <class Value>
void scan(ValueScan& scan, const char* text, std::size_t size, Value& value) {
    const char* const end = text + size;
    while (text < end) {
        const auto rest = static_cast<std::size_t>(end - text);
        switch (scan.stage) {
            case ValueScan::kBeforeBounds: {
                const char* lt = static_cast<const char*>(std::memchr(text, '<', rest));
                const char* gt = static_cast<const char*>(std::memchr(text, '>', lt != nullptr ? lt - text : rest));
                const char* bound = gt != nullptr ? gt : lt;
                if (bound == nullptr) {
                    append(value, text, rest);
                    return;
                }
                append(value, text, static_cast<std::size_t>(bound - text));
                if (bound == gt) {
                    restart(value);
                    scan.stage = ValueScan::kValue;
                } else {
                    scan.stage = ValueScan::kBeforeOpening;
                }
                text = bound + 1;
                break;
            }
            case ValueScan::kBeforeOpening: {
                const char* gt = static_cast<const char*>(std::memchr(text, '>', rest));
                if (gt == nullptr) return;
                restart(value);
                scan.stage = ValueScan::kValue;
                text = gt + 1;
                break;
            }
            case ValueScan::kValue: {
                const char* lt = static_cast<const char*>(std::memchr(text, '<', rest));
                append(value, text, lt != nullptr ? static_cast<std::size_t>(lt - text) : rest);
                if (lt == nullptr) return;
                scan.stage = ValueScan::kDone;
                return;
            }
            case ValueScan::kDone: return;
        }
    }
}

// The rest of the line streamed through parseValue into value.
template <class Value>
bool streamValueLine(LineInput& in, Value& value) {
    ValueScan s;
    return streamLine(in, [&](const char* text, std::size_t size) { scan(s, text, size, value); });
}

// Saturating area total: it cannot overflow in practice, but must not in
// theory either.
void addArea(std::int64_t& pind, std::int32_t pindala) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    if (pindala > 0 && pind > kMax - pindala)
        pind = kMax;
    else if (pindala < 0 && pind < kMin - pindala)
        pind = kMin;
    else
        pind += pindala;
}

}  // namespace

LineInput fileInput(std::FILE* file, std::size_t bufferSize) {
    LineInput in;
    in.file = file;
    in.buffer.resize(bufferSize > 0 ? bufferSize : 1);
    return in;
}

LineInput memoryInput(std::string_view bytes) {
    LineInput in;
    in.buffer.assign(bytes.begin(), bytes.end());
    in.end = in.buffer.size();
    return in;
}

bool skipLine(LineInput& in) {
    std::string_view line;
    return (wholeLine(in, line) && seen(in, line)) || streamLine(in, [](const char*, std::size_t) {});
}

bool readOpeningLine(LineInput& in, bool& endsList) {
    std::string_view line;
    if (wholeLine(in, line)) {
        endsList = line.size() > 1 && line[1] == '/';
        return seen(in, line);
    }
    std::size_t seen = 0;  // of the first two bytes
    endsList = false;
    return streamLine(in, [&](const char* text, std::size_t size) {
        for (std::size_t i = 0; i < size && seen < 2; ++i, ++seen)
            if (seen == 1) endsList = text[i] == '/';
    });
}

bool readNameLine(LineInput& in, std::string& nimi) {
    nimi.clear();
    if (in.watch != nullptr) in.watch->name.cut = false;
    std::string_view line;
    if (wholeLine(in, line)) {
        nimi = tagValue(line);
        return seen(in, line);
    }
    Name name{nimi, in.watch != nullptr && in.watch->mostName < nimi.max_size() ? in.watch : nullptr};
    if (name.watch != nullptr) name.hash = hashStart();
    if (!streamValueLine(in, name)) return false;
    if (name.watch != nullptr && name.length > nimi.size()) in.watch->name = {true, name.length, hashValue(name.hash)};
    return true;
}

namespace {

// A number line: converted from the whole line, or as it streams past.
template <class Streamed, class Number>
bool readNumberLine(LineInput& in, Number& number, Number (*ofLine)(std::string_view, const char*)) {
    std::string_view line;
    if (wholeLine(in, line)) {
        number = ofLine(line, in.buffer.data() + in.buffer.size());
        return seen(in, line);
    }
    Streamed streamed;
    if (!streamValueLine(in, streamed)) return false;
    number = value(streamed);
    return true;
}

}  // namespace

bool readPopulationLine(LineInput& in, float& rahvaarv) {
    return readNumberLine<Population>(in, rahvaarv, populationOfLine);
}

bool readAreaLine(LineInput& in, std::int32_t& pindala) { return readNumberLine<Decimal>(in, pindala, areaOfLine); }

std::string parseValue(std::string line) {
    const std::size_t gt = line.find('>');
    if (gt != std::string::npos) line.erase(0, gt + 1);
    const std::size_t lt = line.find('<');
    if (lt != std::string::npos) line.resize(lt);
    return line;
}

std::int32_t decimalToInt(std::string_view text) {
    const char* at = text.data();
    return leadingInt(at, at + text.size(), at + text.size());
}

float populationValue(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return populationOf(decimalToInt(text), 0);
    return populationOf(decimalToInt(text.substr(0, comma)), decimalToInt(text.substr(comma + 1)));
}

void endInput(LineInput& in) {
    in.file = nullptr;
    in.source = {};
    in.begin = in.end;
}

std::string_view takeBytes(LineInput& in) {
    if (in.begin == in.end && !refill(in)) return {};
    const std::string_view bytes(in.buffer.data() + in.begin, in.end - in.begin);
    in.begin = in.end;
    return bytes;
}

std::string_view peekBytes(LineInput& in, std::size_t least) {
    if (in.end - in.begin < least && (in.file != nullptr || in.source.read != nullptr) && !in.failed) {
        std::copy(in.buffer.begin() + static_cast<std::ptrdiff_t>(in.begin),
                  in.buffer.begin() + static_cast<std::ptrdiff_t>(in.end), in.buffer.begin());
        in.end -= in.begin;
        in.begin = 0;
        if (in.buffer.size() < least) in.buffer.resize(least);
        for (std::size_t got = 1; in.end < least && got != 0; in.end += got)
            got = readInto(in, in.buffer.data() + in.end, least - in.end);
    }
    return {in.buffer.data() + in.begin, in.end - in.begin};
}

namespace {

// What the line just read was read as, told to the watcher if any: every
// line is told from here. Returns wasRead.
bool told(LineInput& in, bool wasRead, LineRole role) {
    if (wasRead && in.watch != nullptr) [[unlikely]]
        in.watch->line(in.watch->context, role);
    return wasRead;
}

}  // namespace

std::uintmax_t likelyCountries(std::uintmax_t size, std::uintmax_t sampled, std::uintmax_t lineEnds) {
    // size * lineEnds / sampled, which cannot overflow: lineEnds is at most sampled.
    const std::uintmax_t groups = (size / sampled * lineEnds + size % sampled * lineEnds / sampled) / 5;
    return groups + groups / 16 + 16;
}

namespace {

// The group almost every file holds, lying whole in the buffer:
//   <riik>LF <nimi>NAME</nimi>LF <rahvaarv>T,K</rahvaarv>LF <pindala>A</pindala>LF </riik>LF
// with a NAME without '<' or LF, and T, K and A of at most 8 digits each.
// Recognised with compares of fixed size and each number read as one word,
// it gives what its five lines read one by one give (tested against that
// reading in ReadCountries.UsualGroupsReadAtOnceAsLineByLine). Read line by
// line, a million such groups took 99 ms instead of 56. Any other group, one
// with CR LF line ends too, is read line by line.
struct UsualGroup {
    const char* line[6];  // where each of the five lines starts, and the group's end
    std::string_view nimi;
    float rahvaarv;
    std::int32_t pindala;
};

constexpr std::string_view kOpeningToName = "<riik>\n<nimi>";
constexpr std::string_view kNameToPopulation = "</nimi>\n<rahvaarv>";
constexpr std::string_view kPopulationToArea = "</rahvaarv>\n<pindala>";
constexpr std::string_view kAreaToEnd = "</pindala>\n</riik>\n";
// From a name's end to its group's: the fixed texts, the comma and three
// numbers of at most 8 digits. Within it lie the eight bytes each number's
// word reads, too.
constexpr std::size_t kMostAfterName =
    kNameToPopulation.size() + 8 + 1 + 8 + kPopulationToArea.size() + 8 + kAreaToEnd.size();

bool startsWith(const char* at, std::string_view text) { return std::memcmp(at, text.data(), text.size()) == 0; }

// A number of up to 8 digits at `at` (none reads as 0, as atoi has it), then
// `next`: its digit word and count, and `at` moved past `next`. The bytes
// `at` to `at` + 8 are in the buffer. The word is little-endian: elsewhere
// no group is usual.
bool usualNumber(const char*& at, char next, std::uint64_t& word, unsigned& count) {
    if constexpr (std::endian::native != std::endian::little) {
        return false;
    } else {
        word = digitWord(at);
        count = digitsIn(word);
        if (at[count] != next) return false;
        at += count + 1;
        return true;
    }
}

bool usualGroup(const LineInput& in, UsualGroup& g) {
    const char* at = in.buffer.data() + in.begin;
    const char* const end = in.buffer.data() + in.end;
    if (static_cast<std::size_t>(end - at) < kOpeningToName.size() + kMostAfterName || !startsWith(at, kOpeningToName))
        return false;
    g.line[0] = at;
    g.line[1] = at + std::string_view("<riik>\n").size();
    // The name line's end first: a search for its '<' could run far past it.
    const char* const name = at + kOpeningToName.size();
    const char* const lf = static_cast<const char*>(std::memchr(name, '\n', static_cast<std::size_t>(end - name)));
    constexpr std::size_t kNameEnd = std::string_view("</nimi>").size();
    if (lf == nullptr || static_cast<std::size_t>(lf - name) < kNameEnd) return false;
    const char* const lt = lf - kNameEnd;
    if (static_cast<std::size_t>(end - lt) < kMostAfterName || !startsWith(lt, kNameToPopulation) ||
        std::memchr(name, '<', static_cast<std::size_t>(lt - name)) != nullptr)
        return false;
    g.nimi = std::string_view(name, static_cast<std::size_t>(lt - name));
    g.line[2] = lt + std::string_view("</nimi>\n").size();
    at = lt + kNameToPopulation.size();
    // Where the numbers end first, then their values, so that the three
    // conversions need not wait on one another.
    std::uint64_t t, k, area;
    unsigned tDigits, kDigits, areaDigits;
    if (!usualNumber(at, ',', t, tDigits) || !usualNumber(at, '<', k, kDigits) ||
        !startsWith(at - 1, kPopulationToArea))
        return false;
    g.line[3] = at - 1 + std::string_view("</rahvaarv>\n").size();
    at += kPopulationToArea.size() - 1;
    if (!usualNumber(at, '<', area, areaDigits) || !startsWith(at - 1, kAreaToEnd)) return false;
    g.line[4] = at - 1 + std::string_view("</pindala>\n").size();
    g.line[5] = at - 1 + kAreaToEnd.size();
    g.rahvaarv = populationOf(static_cast<std::int64_t>(digitsValue(t, tDigits)),
                              static_cast<std::int64_t>(digitsValue(k, kDigits)));
    g.pindala = static_cast<std::int32_t>(digitsValue(area, areaDigits));
    return true;
}

// A usual group's line i shown to the watcher, as read by its role.
void tellLine(LineInput& in, const UsualGroup& g, int i, LineRole role) {
    tell(*in.watch, g.line[i], static_cast<std::size_t>(g.line[i + 1] - 1 - g.line[i]));
    told(in, true, role);
}

// Reads the groups, the usual ones at once where `usualAtOnce`.
bool readGroups(LineInput& in, float& rahvas, std::int64_t& pind, bool usualAtOnce) {
    told(in, skipLine(in), LineRole::kHeader);
    Riik handed;  // a watcher's record, handed over when whole
    for (;;) {
        const bool watched = in.watch != nullptr;
        UsualGroup g{};
        const bool usual = usualAtOnce && usualGroup(in, g);
        if (usual) {
            in.begin = static_cast<std::size_t>(g.line[5] - in.buffer.data());
            if (watched) [[unlikely]] {
                tellLine(in, g, 0, LineRole::kOpening);
                tellLine(in, g, 1, LineRole::kName);
                tellLine(in, g, 2, LineRole::kPopulation);
                tellLine(in, g, 3, LineRole::kArea);
            }
        } else {
            bool endsList = false;
            const bool opened = readOpeningLine(in, endsList);
            if (!told(in, opened, endsList ? LineRole::kEnd : LineRole::kOpening) || endsList) break;
        }
        // The record is made where it stays: its name is read into its place
        // in the list, not into a record that is then moved there.
        Riik& uus = watched ? (handed = Riik{}) : riigid.emplace_back();
        if (usual) {
            uus.nimi = g.nimi;
            uus.rahvaarv = g.rahvaarv;
            uus.pindala = g.pindala;
        } else if (!told(in, readNameLine(in, uus.nimi), LineRole::kName) ||
                   !told(in, readPopulationLine(in, uus.rahvaarv), LineRole::kPopulation) ||
                   !told(in, readAreaLine(in, uus.pindala), LineRole::kArea)) {
            if (!watched) riigid.pop_back();
            break;  // a group cut short before its area: no record
        }
        uus.tihedus = exactQuotient(uus.rahvaarv, uus.pindala);
        rahvas += uus.rahvaarv;
        addArea(pind, uus.pindala);
        if (watched) {
            ++in.watch->records;
            in.watch->record(in.watch->context, std::move(handed));
        }
        if (usual) {
            if (watched) [[unlikely]]
                tellLine(in, g, 4, LineRole::kClosing);
        } else if (!told(in, skipLine(in), LineRole::kClosing)) {
            break;
        }
    }
    return !in.failed;
}

}  // namespace

bool readCountries(LineInput& in, float& rahvas, std::int64_t& pind) { return readGroups(in, rahvas, pind, true); }

bool readCountriesLineByLine(LineInput& in, float& rahvas, std::int64_t& pind) {
    return readGroups(in, rahvas, pind, false);
}
