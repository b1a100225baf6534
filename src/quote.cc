// Text for messages: escapes, UTF-8 sequences, quotes, cuts.
#include "quote.h"

#include <cstdint>
#include <cstdio>

#include "utf8.h"

namespace {

// The characters past ASCII that a terminal would not show as they are, or not at all: C1 controls,
// the line and paragraph separators, Unicode's bidirectional controls (the marks U+061C, U+200E and
// U+200F, the embeddings, overrides and isolates), which reorder what stands around them, and the
// format characters that are invisible and change no letter: a soft hyphen, U+180E, a zero-width
// space, a word joiner and the invisible operators, the deprecated format characters, the
// interlinear annotation marks, a byte-order mark and the tags. The zero-width joiner and non-joiner
// stay: they are part of how Persian, the Indic scripts and emoji are written.
bool hidden(std::uint32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0xAD || c == 0x061C || c == 0x180E || c == 0x200B || c == 0x200E ||
           c == 0x200F || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

// Whether a byte is written as \xHH: a control, and any that starts no UTF-8 sequence here; and a
// backslash that would otherwise be read as the start of an escape.
bool escapedByte(std::uint32_t b) { return b < 0x20 || b == 0x5C || b >= 0x7F; }

// The value of `digits` upper-case hex digits at text[at], or -1.
long long hexAt(std::string_view text, std::size_t at, std::size_t digits) {
    if (text.size() - at < digits) return -1;
    long long value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const char c = text[at + i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return -1;
        value = value * 16 + (c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return value;
}

// Whether the text at `at` continues a backslash before it into one of the escapes written here.
bool readsAsEscape(std::string_view text, std::size_t at) {
    if (at >= text.size()) return false;
    long long value = -1;
    if (text[at] == 'x') return (value = hexAt(text, at + 1, 2)) >= 0 && escapedByte(static_cast<std::uint32_t>(value));
    if (text[at] == 'u') return (value = hexAt(text, at + 1, 4)) >= 0 && hidden(static_cast<std::uint32_t>(value));
    if (text[at] == 'U') return (value = hexAt(text, at + 1, 8)) >= 0 && hidden(static_cast<std::uint32_t>(value));
    return false;
}

// How a text is escaped: in double quotes (a backslash is \\, a tab \t); outside them, where a
// backslash stays one (a Windows path's) but for where it would read as an escape; or text that is
// itself already escaped, whose backslashes are its escapes.
enum class Mode { kQuoted, kPlain, kEscaped };

// Appends the character at text[at], escaped where a terminal would not show
// it as it is; its length in bytes.
std::size_t escapeOne(std::string& out, std::string_view text, std::size_t at, Mode mode) {
    const auto c = static_cast<unsigned char>(text[at]);
    const Utf8 u = readUtf8(text, at);
    char escape[16];
    if (mode == Mode::kQuoted && (c == '\t' || c == '\r')) {
        std::snprintf(escape, sizeof escape, "\\%c", c == '\t' ? 't' : 'r');
    } else if (!u.valid || c < 0x20 || c == 0x7F ||
               (mode == Mode::kPlain && c == '\\' && readsAsEscape(text, at + 1))) {
        std::snprintf(escape, sizeof escape, "\\x%02X", c);
    } else if (u.length > 1 && hidden(u.point)) {
        std::snprintf(escape, sizeof escape, u.point > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(u.point));
    } else {
        out.append(text.substr(at, u.length));
        return u.length;
    }
    out += escape;
    return u.valid ? u.length : 1;  // a byte that is not UTF-8 is told on its own
}

std::string escaped(std::string_view text, Mode mode) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) at += escapeOne(out, text, at, mode);
    return out;
}

}  // namespace

std::string escapeText(std::string_view text) { return escaped(text, Mode::kPlain); }

std::string escapeEscaped(std::string_view text) { return escaped(text, Mode::kEscaped); }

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
            at += escapeOne(out, text, at, Mode::kQuoted);
        }
    }
    out += '"';
    if (more) out += "...";
    return out;
}
