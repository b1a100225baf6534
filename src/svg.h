// The report as a picture: one standalone SVG document.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Writes the report of riigid, in its order, with the average tihe, as one
// SVG document to the descriptor: a row per country (its name, its density
// as a dot on a logarithmic axis, a bar from the average to it, the report's
// line as the dot's title, and its density as text at the row's end), the
// average as a vertical line, and a title: `title` when one is given, else
// the file's name in `source` (as messages name the file) without its
// folders, and the count. Densities a logarithmic axis cannot place stand in
// margins beside it. A list longer than kMostRows gets a histogram of the
// densities instead, with a count scale, and rows for its first and last
// kEndRows. The numbers are written as the report writes them; text from the
// file, and the title, are only ever character data. The same bytes on every
// platform, lines ending in LF. False when the write fails.
bool writeSvg(int descriptor, float tihe, int exponentDigits, std::string_view source,
              std::optional<std::string_view> title = std::nullopt);

constexpr std::size_t kMostRows = 1000;
constexpr std::size_t kEndRows = 25;

// The decimal logarithm of a positive finite value and ten to a power, from
// basic arithmetic alone: a library's functions may differ in the last bit
// from one platform to another, and so would the picture's bytes.
double decimalLog(double value);
double decimalPower(double exponent);

// Every how many decades an axis `width` pixels wide for `decades` decades
// labels its ticks, so that no two labels overlap: 1, 2, 5, 10, 20 or 50.
int labelStep(int decades, double width);

// The width one tick label takes, with room to its neighbour.
constexpr double kLabelRoom = 56;
