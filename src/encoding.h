// Text in the encodings --fix reads, decoded into UTF-8 by the project's own tables as it streams, so that
// every platform reads a file alike (no iconv, no locale).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reader.h"
#include "utf8.h"

enum class Encoding : std::uint8_t {
    kUnknown,
    kUtf8,
    kWindows1252,
    kIso8859_1,
    kUtf16Le,
    kUtf16Be,
    kUtf16,  // by its byte-order mark, little- or big-endian
};

// UTF-16 of either order, or by its mark.
inline bool isUtf16(Encoding e) { return e == Encoding::kUtf16 || e == Encoding::kUtf16Le || e == Encoding::kUtf16Be; }
// The code point of a UTF-16 surrogate pair: high in [D800, DC00), low in [DC00, E000).
inline std::uint32_t pairedPoint(std::uint32_t high, std::uint32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The encoding a name says, in any case: as --encoding takes them (utf-8, windows-1252, iso-8859-1,
// utf-16le, utf-16be, utf-16) and as an XML declaration writes them (UTF-8, ISO-8859-1, latin1, cp1252,
// US-ASCII, ...); kUnknown for any other.
Encoding encodingNamed(std::string_view name);
// Its name, as --encoding takes it.
const char* encodingName(Encoding encoding);

// What keeps bytes from being text in their encoding; the first of it is kept.
enum class DecodingFault : std::uint8_t {
    kNone,
    kUndefined,  // a byte windows-1252 gives no character (0x81, 0x8D, 0x8F, 0x90, 0x9D)
    kControl,    // a byte ISO-8859-1 gives a C1 control (0x80 to 0x9F): likely windows-1252's
    kSurrogate,  // UTF-16: half of a surrogate pair
    kOddByte,    // UTF-16: a byte left over at the end
    kNoMark,     // utf-16 by its byte-order mark, and the file has none
    kOtherMark,  // utf-16le or utf-16be, and the file's byte-order mark is the other order's
};

// The decoding's state as bytes stream past: plain data, changed only by the functions below.
struct Decoding {
    Encoding encoding = Encoding::kUtf8;
    bool started = false;        // past the place of a byte-order mark
    unsigned char held[2] = {};  // UTF-16: the first byte of a unit, or of the mark
    std::size_t heldSize = 0;
    std::uint32_t high = 0;  // UTF-16: a high surrogate waiting for its low one
    std::uint64_t line = 1;  // the line of the decoded text being decoded
    DecodingFault fault = DecodingFault::kNone;
    std::uint64_t faultLine = 0;  // where the first fault is, and its byte or unit
    std::uint32_t faultUnit = 0;
    // 8 bits: whether the bytes are UTF-8 as well, with a character beyond ASCII (then they likely are).
    Utf8Check utf8;
    bool utf8Valid = true;
    bool beyondAscii = false;
};
// Whether bytes decoded in 8 bits read as UTF-8 too, with a character beyond ASCII: likely they are UTF-8.
inline bool readAsUtf8Too(const Decoding& d) { return d.utf8Valid && d.beyondAscii; }

Decoding decoding(Encoding encoding);
// Appends the bytes' text in UTF-8 to out; a byte or unit that is no text in the encoding as U+FFFD, its
// fault kept. A UTF-16 byte-order mark at the start is dropped.
void decode(Decoding& decoding, const char* bytes, std::size_t size, std::string& out);
// The bytes ended: what is left of a unit is a fault.
void finishDecoding(Decoding& decoding, std::string& out);

// A LineInput whose bytes are another input's, decoded: `lines` reads them as any input is read.
struct DecodedInput {
    LineInput* raw = nullptr;
    Decoding decoding;
    std::string text;  // decoded, not yet handed on
    std::size_t at = 0;
    bool ended = false;
    LineInput lines;
};
// Sets `decoded` to read raw's bytes in the encoding (raw outlives it; decoded is not moved after).
void decodeInput(DecodedInput& decoded, LineInput& raw, Encoding encoding);
