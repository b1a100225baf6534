// Text as a message shows it: escaped where a terminal would not show the
// bytes as they are; file text also quoted and cut at a character boundary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text with escapes for bytes below 0x20 and 0x7F (\xHH), C1 controls
// as raw bytes or in UTF-8 (\u0080 to \u009F), the line and paragraph
// separators (\u2028, \u2029), the bidirectional controls (\u061C, \u200E,
// \u200F, \u202A to \u202E, \u2066 to \u2069), the invisible format
// characters (a soft hyphen, \u200B, \u2060 to \u2064, \u206A to \u206F,
// \uFEFF, the tags \U000E0000 to \U000E007F, ...) and bytes that are not
// UTF-8 (\xHH). For file names: a plain name is shown as it is, backslashes
// and all, but for a backslash that would read as one of these escapes
// (before x1B, say), which is \x5C, so that no two texts look the same.
std::string escapeText(std::string_view text);

// The same escapes for text that is already escaped (words that quote file
// text): its backslashes are left as they are.
std::string escapeEscaped(std::string_view text);

// The text between double quotes, escaped as escapeText does, and \ and "
// too. Past `most` bytes of text the rest is cut at a character boundary and
// "..." follows the closing quote; so it does when `more` says the text is
// itself only the start of a longer one.
std::string quoteText(std::string_view text, std::size_t most = 60, bool more = false);
