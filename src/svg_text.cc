// XML character data from any bytes, and the width text takes.
#include "svg_text.h"

#include <cstdint>
#include <cstring>

#include "utf8.h"

namespace {

// What a text's character at a place is written as: its code point (U+FFFD
// where the bytes are no character XML allows), or none for a control. The
// bidirectional embeddings, overrides and isolates count as controls: one
// of them turns the rest of a name around, and "\u202Eevil" would show as
// "live".
struct Shown {
    std::uint32_t point;
    std::size_t length;
    bool dropped;
};

Shown shownAt(std::string_view text, std::size_t at) {
    const Utf8 read = readUtf8(text, at);
    if (!read.valid || read.point == 0xFFFE || read.point == 0xFFFF) return {0xFFFD, read.length, false};
    const std::uint32_t c = read.point;
    const bool control =
        c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    return {c, read.length, control};
}

// The width of a character in the picture's 12 px sans-serif, rounded up
// from DejaVu Sans, the widest of the common ones.
double widthOf(std::uint32_t c) {
    if (c < 0x80) {
        if (std::strchr(" .,:;!|'`ijlftrI", static_cast<int>(c)) != nullptr) return 4.5;
        if (std::strchr("mwMW@%", static_cast<int>(c)) != nullptr) return 12;
        return c >= 'A' && c <= 'Z' ? 9 : 7.5;
    }
    // East Asian wide characters and emoji take a full em and more.
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                      (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x1F000;
    return wide ? 13 : 10;
}

const char* reference(std::uint32_t c) {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\'': return "&apos;";
        default: return nullptr;
    }
}

}  // namespace

std::size_t writeXmlText(std::string_view text, std::size_t& at, char* out, std::size_t room) {
    std::size_t size = 0;
    while (at < text.size() && room - size >= kMostXmlCharacter) {
        // Printable ASCII as it is: a name of 100 MB goes out in 0.3 s, as in
        // the text report, against 1.1 s through the decoding.
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7F && reference(c) == nullptr) {
            out[size++] = static_cast<char>(c);
            ++at;
            continue;
        }
        const Shown shown = shownAt(text, at);
        at += shown.length;
        if (shown.dropped) continue;
        if (const char* name = reference(shown.point)) {
            const std::size_t length = std::strlen(name);
            std::memcpy(out + size, name, length);
            size += length;
        } else {
            size += encodeUtf8(shown.point, out + size);
        }
    }
    return size;
}

Fit fitText(std::string_view text, double most) {
    double width = 0;
    std::size_t at = 0;
    std::size_t fits = 0;  // the end of the start that leaves room for an ellipsis
    double fitsWidth = 0;
    while (at < text.size()) {
        const Shown shown = shownAt(text, at);
        const double next = width + (shown.dropped ? 0 : widthOf(shown.point));
        if (next > most) return {fits, fitsWidth, true};
        width = next;
        at += shown.length;
        if (width + kEllipsisWidth <= most) {
            fits = at;
            fitsWidth = width;
        }
    }
    return {at, width, false};
}
