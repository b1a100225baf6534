// UTF-8 sequences: the code point a well-formed one encodes, and the bytes that encode one.
#include "utf8.h"

Utf8 readUtf8(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    Utf8Check check;
    if (!utf8Step(check, byte(0))) return {0, 1, false};
    const auto length = static_cast<std::size_t>(1 + check.need);
    std::uint32_t point = byte(0) & (check.need == 0 ? 0x7Fu : 0x3Fu >> check.need);  // the lead's bits
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= text.size() || !utf8Step(check, byte(i))) return {0, i, false};
        point = point << 6 | (byte(i) & 0x3Fu);
    }
    return {point, length, true};
}

std::size_t encodeUtf8(std::uint32_t point, char* out) {
    // A lead byte that counts the bytes to follow, six bits of the point in each.
    const int more = point < 0x80 ? 0 : point < 0x800 ? 1 : point < 0x10000 ? 2 : 3;
    out[0] = static_cast<char>(more == 0 ? point : (0xFF00u >> (more + 1) & 0xFFu) | point >> 6 * more);
    for (int i = 1; i <= more; ++i) out[i] = static_cast<char>(0x80 | (point >> 6 * (more - i) & 0x3F));
    return static_cast<std::size_t>(more + 1);
}

void appendUtf8(std::string& out, std::uint32_t point) {
    char bytes[4];
    out.append(bytes, encodeUtf8(point, bytes));
}
