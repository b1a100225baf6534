// The encodings --fix reads: their names, their tables, and the decoding as bytes stream past.
#include "encoding.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ascii.h"
#include "utf8.h"

namespace {

using enum Encoding;

constexpr std::uint32_t kReplacement = 0xFFFD;

// Windows-1252 from 0x80 to 0x9F, where it differs from ISO-8859-1; 0: no character.
constexpr std::uint16_t kWindows1252Table[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void fault(Decoding& d, DecodingFault kind, std::uint32_t unit) {
    // Only the first fault is kept, with the line and unit it was met at. Callers report a fault
    // before they put the character that follows, so the line is the one the bad byte or unit
    // stands on.
    if (d.fault != DecodingFault::kNone) return;
    d.fault = kind;
    d.faultLine = d.line;
    d.faultUnit = unit;
}

// The count of lines goes up here alone, so UTF-8 text, which decode copies without coming here,
// leaves d.line at 1.
void put(Decoding& d, std::uint32_t point, std::string& out) {
    if (point == '\n') ++d.line;
    appendUtf8(out, point);
}

// One byte of an 8-bit encoding.
void decodeByte(Decoding& d, unsigned char b, std::string& out) {
    // Outside 0x80 to 0x9F both 8-bit encodings give a byte the code point of the same number, so
    // 0xE4 is U+00E4 and no table is needed.
    if (b < 0x80 || b >= 0xA0) return put(d, b, out);
    if (d.encoding == kIso8859_1) {
        fault(d, DecodingFault::kControl, b);
        return put(d, b, out);  // a C1 control, as the encoding has it; refused for the fault
    }
    const std::uint32_t point = kWindows1252Table[b - 0x80];
    if (point == 0) fault(d, DecodingFault::kUndefined, b);
    put(d, point != 0 ? point : kReplacement, out);
}

// One UTF-16 code unit.
void decodeUnit(Decoding& d, std::uint32_t unit, std::string& out) {
    if (d.high != 0) {
        // The waiting half is cleared before the unit is judged, because a unit that does not
        // complete it is then decoded on its own and may be a high surrogate itself. D800 D83D
        // DE00 gives U+FFFD for D800, then U+1F600 from the other two.
        const std::uint32_t high = std::exchange(d.high, 0);
        if (unit >= 0xDC00 && unit < 0xE000) return put(d, pairedPoint(high, unit), out);
        fault(d, DecodingFault::kSurrogate, high);
        put(d, kReplacement, out);
    }
    if (unit >= 0xD800 && unit < 0xDC00) {
        d.high = unit;
        return;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
        fault(d, DecodingFault::kSurrogate, unit);
        return put(d, kReplacement, out);
    }
    put(d, unit, out);
}

// The first two bytes of UTF-16: its byte-order mark, dropped, which tells utf-16 its order.
bool startUtf16(Decoding& d, const unsigned char (&first)[2]) {
    const bool little = first[0] == 0xFF && first[1] == 0xFE, big = first[0] == 0xFE && first[1] == 0xFF;
    // kUtf16 is settled here as one of the two orders, because decode tests for kUtf16Be alone to
    // choose the byte order. Without a mark it goes on as little-endian, its fault kept.
    if (d.encoding == kUtf16) {
        if (!little && !big) fault(d, DecodingFault::kNoMark, 0);
        d.encoding = big ? kUtf16Be : kUtf16Le;
    }
    // An encoding just settled from its mark agrees with it, so this concerns an order given by
    // name. That order stays in force; the contrary mark is still dropped.
    if ((little && d.encoding == kUtf16Be) || (big && d.encoding == kUtf16Le)) fault(d, DecodingFault::kOtherMark, 0);
    return little || big;
}

}  // namespace

Encoding encodingNamed(std::string_view name) {
    static constexpr struct {
        std::string_view name;
        Encoding encoding;
    } kNames[] = {
        {"utf-8", kUtf8},
        {"utf8", kUtf8},
        {"us-ascii", kUtf8},
        {"ascii", kUtf8},
        {"windows-1252", kWindows1252},
        {"cp1252", kWindows1252},
        {"iso-8859-1", kIso8859_1},
        {"iso8859-1", kIso8859_1},
        {"iso_8859-1", kIso8859_1},
        {"latin1", kIso8859_1},
        {"latin-1", kIso8859_1},
        {"l1", kIso8859_1},
        {"utf-16le", kUtf16Le},
        {"utf-16be", kUtf16Be},
        {"utf-16", kUtf16},
        {"utf16", kUtf16},
    };
    for (const auto& n : kNames)
        if (sameAnyCase(name, n.name)) return n.encoding;
    return kUnknown;
}

const char* encodingName(Encoding e) {
    switch (e) {
        case kUtf8: return "utf-8";
        case kWindows1252: return "windows-1252";
        case kIso8859_1: return "iso-8859-1";
        case kUtf16Le: return "utf-16le";
        case kUtf16Be: return "utf-16be";
        case kUtf16: return "utf-16";
        case kUnknown: break;
    }
    return "";
}

Decoding decoding(Encoding encoding) {
    Decoding d;
    d.encoding = encoding;
    return d;
}

void decode(Decoding& d, const char* bytes, std::size_t size, std::string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* const end = p + size;
    // The bytes go through as they stand: a byte-order mark stays, and malformed UTF-8 sets no
    // fault here.
    if (d.encoding == kUtf8) {
        out.append(bytes, size);
        return;
    }
    if (d.encoding == kWindows1252 || d.encoding == kIso8859_1) {
        for (; p != end; ++p) {
            // Once the bytes fail as UTF-8 the check is not stepped again, so one bad sequence
            // settles it for the rest of the input.
            if (d.utf8Valid) d.utf8Valid = utf8Step(d.utf8, *p);
            d.beyondAscii |= *p >= 0x80;
            decodeByte(d, *p, out);
        }
        return;
    }
    for (; p != end; ++p) {
        // The held byte outlives the call, so a piece may end in the middle of a unit and the next
        // piece completes it.
        d.held[d.heldSize++] = *p;
        if (d.heldSize < 2) continue;
        d.heldSize = 0;
        if (!d.started) {
            d.started = true;
            if (startUtf16(d, d.held)) continue;
        }
        // Read after startUtf16, which may just have changed the encoding. Bytes AC 20 make 0x20AC
        // when little-endian and 0xAC20 when big-endian.
        const bool big = d.encoding == kUtf16Be;
        decodeUnit(d, big ? (std::uint32_t{d.held[0]} << 8 | d.held[1]) : (std::uint32_t{d.held[1]} << 8 | d.held[0]),
                   out);
    }
}

void finishDecoding(Decoding& d, std::string& out) {
    // A multi-byte sequence still open at the end means the bytes are not whole UTF-8.
    d.utf8Valid &= d.utf8.need == 0;
    // A waiting high surrogate stands before a left-over byte in the input, so it is handled first
    // and its fault is the one kept when both occur.
    if (d.high != 0) {
        fault(d, DecodingFault::kSurrogate, std::exchange(d.high, 0));
        put(d, kReplacement, out);
    }
    if (d.heldSize != 0) {
        fault(d, DecodingFault::kOddByte, d.held[0]);
        d.heldSize = 0;
        put(d, kReplacement, out);
    }
}

namespace {

// Fills `into` with the decoded text, decoding more of the raw bytes as it is needed.
std::size_t readDecoded(void* context, char* into, std::size_t size) {
    DecodedInput& d = *static_cast<DecodedInput*>(context);
    // One piece may decode to no text at all, such as a single byte of a UTF-16 unit, so the loop
    // goes on until enough text waits or the raw input ends. For a size above 0, a result of 0
    // thus means that nothing is left.
    while (d.text.size() - d.at < size && !d.ended) {
        // Text already handed on is dropped before more is decoded, so the string does not grow
        // with the whole input.
        d.text.erase(0, d.at);
        d.at = 0;
        const std::string_view bytes = takeBytes(*d.raw);
        if (bytes.empty()) {
            // Set so that finishDecoding runs once; the U+FFFD it may append is still handed out
            // below, or by later calls.
            d.ended = true;
            finishDecoding(d.decoding, d.text);
        } else {
            decode(d.decoding, bytes.data(), bytes.size(), d.text);
        }
    }
    const std::size_t n = std::min(size, d.text.size() - d.at);
    std::memcpy(into, d.text.data() + d.at, n);
    d.at += n;
    return n;
}

}  // namespace

void decodeInput(DecodedInput& d, LineInput& raw, Encoding encoding) {
    d.raw = &raw;
    d.decoding = decoding(encoding);
    d.text.clear();
    d.at = 0;
    d.ended = false;
    d.lines = LineInput();
    d.lines.buffer.resize(std::size_t{1} << 16);
    // The source keeps the address of d itself, which is why d must stay where it is while its
    // lines are read.
    d.lines.source = {&d, readDecoded};
}
