// Text from a country file as the picture writes it: XML character data
// that is well formed whatever the bytes, and how wide it shows.
#pragma once

#include <cstddef>
#include <string_view>

// The most bytes one character of text takes once written ("&quot;").
constexpr std::size_t kMostXmlCharacter = 6;

// Writes text from `at` on as XML character data to out, which has room for
// `room` bytes (at least kMostXmlCharacter), and moves `at` past what it
// wrote; returns the bytes written. & < > " ' are references; a byte
// sequence that is not UTF-8 is U+FFFD, one for each broken start of a
// sequence, and so are U+FFFE and U+FFFF, which XML does not allow; control
// characters (C0, DEL, C1) and the bidirectional embeddings, overrides and
// isolates (U+202A to U+202E, U+2066 to U+2069) are dropped. The result is
// UTF-8 and never markup.
std::size_t writeXmlText(std::string_view text, std::size_t& at, char* out, std::size_t room);

// How much of a text the picture shows in `most` pixels of its 12 px
// sans-serif: the bytes of its start that fit, and how wide they are. A text
// that does not fit whole is cut at a character, with room left for an
// ellipsis (kEllipsisWidth). The widths are generous estimates, wide enough
// for the common sans-serif fonts, so that text set in its width is not cut
// by its neighbours.
struct Fit {
    std::size_t bytes;
    double width;
    bool cut;
};
Fit fitText(std::string_view text, double most);

constexpr double kEllipsisWidth = 12;
