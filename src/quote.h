// File text as a message shows it: quoted, escaped where a terminal would
// not show the bytes as they are, cut at a character boundary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text between double quotes. Escaped: bytes below 0x20 and 0x7F (\t,
// \r, \xHH), C1 controls as raw bytes or in UTF-8 (\u0080 to \u009F),
// bidirectional embeddings, overrides and isolates (\u202A to \u202E,
// \u2066 to \u2069), a byte-order mark (\uFEFF), bytes that are not UTF-8
// (\xHH), and \ and " themselves. Past `most` bytes of text the rest is cut
// at a character boundary and "..." follows the closing quote; so it does
// when `more` says the text is itself only the start of a longer one.
std::string quoteText(std::string_view text, std::size_t most = 60, bool more = false);
