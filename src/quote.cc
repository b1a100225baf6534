// Quoting file text for messages: escapes, UTF-8 sequences, cuts.
#include "quote.h"

#include <cstdint>
#include <cstdio>

#include "utf8.h"

namespace {

bool hidden(std::uint32_t c) {
    return (c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace

std::string quoteText(std::string_view text, std::size_t most, bool more) {
    std::string out = "\"";
    std::size_t at = 0;
    while (at < text.size()) {
        if (at >= most) {
            more = true;
            break;
        }
        const auto c = static_cast<unsigned char>(text[at]);
        char escape[16];
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const Utf8 read = readUtf8(text, at); !read.valid) {
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        } else {
            if (hidden(read.point)) {
                std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(read.point));
                out += escape;
            } else {
                out.append(text.substr(at, read.length));
            }
            at += read.length;
            continue;
        }
        ++at;
    }
    out += '"';
    if (more) out += "...";
    return out;
}
