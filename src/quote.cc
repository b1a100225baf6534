// Text for messages: escapes, UTF-8 sequences, quotes, cuts.
#include "quote.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence at text[at], 0 when there is none.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

std::uint32_t codePoint(std::string_view text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + i]));
    };
    if (length == 2) return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    if (length == 3) return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
}

bool hidden(std::uint32_t c) {
    return (c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// Appends the character at text[at], escaped where a terminal would not show
// it as it is; its length in bytes.
std::size_t escapeOne(std::string& out, std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    const std::size_t length = c < 0x80 ? 1 : sequenceLength(text, at);
    char escape[16];
    if (c == '\t' || c == '\r') {
        std::snprintf(escape, sizeof escape, "\\%c", c == '\t' ? 't' : 'r');
    } else if (length == 0 || c < 0x20 || c == 0x7F) {
        std::snprintf(escape, sizeof escape, "\\x%02X", c);
    } else if (length > 1 && hidden(codePoint(text, at, length))) {
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(codePoint(text, at, length)));
    } else {
        out.append(text.substr(at, length));
        return length;
    }
    out += escape;
    return length == 0 ? 1 : length;
}

}  // namespace

std::string escapeText(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) at += escapeOne(out, text, at);
    return out;
}

std::string quoteText(std::string_view text, std::size_t most, bool more) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        if (at >= most) {
            more = true;
            break;
        }
        if (text[at] == '\\' || text[at] == '"') {
            out += '\\';
            out += text[at++];
        } else {
            at += escapeOne(out, text, at);
        }
    }
    out += '"';
    if (more) out += "...";
    return out;
}
