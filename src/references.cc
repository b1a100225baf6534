// A name's references decoded, as --fix writes the name.
#include "references.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "utf8.h"

// Walks the text once, copying bytes until an ampersand, a later semicolon and a plausible name
// between them form a reference, whose code point is appended as UTF-8. Numeric and named
// references share one range check. On failure, out keeps what was appended before the bad
// reference.
bool decodeReferences(std::string_view text, std::string& out, Finding& why) {
    static constexpr std::string_view kEntities[][2] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t semicolon = text[at] == '&' ? text.find(';', at) : std::string_view::npos;
        const std::string_view name =
            semicolon == std::string_view::npos ? "" : text.substr(at + 1, semicolon - at - 1);
        const bool isName = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#' || c == '_' ||
                   c == '-' || c == '.' || c == ':';
        });
        // In "R&D, a;b" the comma and space rule out a name, so the ampersand is copied as it
        // stands.
        if (!isName) {
            out += text[at++];
            continue;
        }
        why.said = text.substr(at, semicolon + 1 - at);
        // One past Unicode's last code point: it stays unless a number parses whole.
        unsigned long point = 0x110000;
        if (name[0] == '#') {
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            std::string_view digits = name.substr(hex ? 2 : 1);
            while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);  // &#x000000E4; is XML's too
            char* end = nullptr;
            const std::string number(digits);
            // Eight digits at most fit 32 bits, so strtoul cannot overflow; it would accept and
            // negate "-5". Skipped, it leaves end null, which the next check rejects.
            if (!digits.empty() && digits.size() <= 8 && digits.find_first_of("+- ") == std::string_view::npos)
                point = std::strtoul(number.c_str(), &end, hex ? 16 : 10);
            if (end == nullptr || *end != '\0') point = 0x110000;
        } else {
            const auto* entity =
                std::find_if(std::begin(kEntities), std::end(kEntities), [&](const auto& e) { return e[0] == name; });
            if (entity == std::end(kEntities)) {
                why.kind = FindingKind::kFixEntity;
                return false;
            }
            point = static_cast<unsigned char>((*entity)[1][0]);
        }
        const bool invalid = point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF);
        // Named entities are checked too: &lt; fails here with count 0x3C, as &#60; does.
        if (invalid || point < 0x20 || point == '<' || (point >= 0x7F && point <= 0x9F)) {
            why.kind = FindingKind::kFixReference;
            why.count = invalid ? 0x110000 : point;
            return false;
        }
        appendUtf8(out, static_cast<std::uint32_t>(point));
        // Decoded output is not read again: &amp;lt; yields the text &lt;.
        at = semicolon + 1;
    }
    return true;
}
