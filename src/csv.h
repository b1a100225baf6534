// --csv: the report's ranking as a table, RFC 4180, that spreadsheets and data libraries read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Writes riigid, in its order, to the descriptor: a header row
// rank,name,population,area,density,difference, then a row per country: its place from 1, its name
// (in double quotes where it holds a comma, a double quote or a line end; a double quote doubled),
// its population in people (plainNumber), its area, and its density and difference as the report
// writes them. Lines end as the report's do. The average is no row. False when a write fails.
bool writeCsv(int descriptor, int exponentDigits);

// The shortest decimal that reads back as the same float, in plain digits, never an exponent
// ("1411750000", "-5000", "0.5"): its length, written to out, which has room for kPlainNumberSize
// (the smallest float takes 2 + 44 + 9 characters, the largest 39, and a sign).
constexpr std::size_t kPlainNumberSize = 64;
std::size_t plainNumber(float value, char* out);

// A field as the table writes it: as it stands, or in double quotes.
std::string csvField(std::string_view text);
