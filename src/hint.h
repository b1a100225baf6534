// The report's hint: one line on standard error where what it read is plainly no country list (a
// table, a file in another encoding, a file in no line of the layout, a first country read as nonsense),
// naming tihedus-check. Never for a file that tihedus-check passes: tihedus-check's own reading decides,
// and the report only asks it where what was read anyway (the file's first bytes, its first records)
// looks amiss, so that a file in the layout costs nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "file_kind.h"
#include "reader.h"
#include "riik.h"
#include "table.h"

// The input's first bytes, kept as the reading refills its buffer: enough for what tihedus-check decides
// of a file by its start (a table, another encoding), which is its first kMostFirstLines bytes.
constexpr std::size_t kFirstBytes = 2 * kMostFirstLines;
struct FirstBytes {
    std::string bytes;        // at most kFirstBytes
    std::uint64_t total = 0;  // the bytes read in all
};
void keepFirstBytes(FirstBytes& first, const LineInput& in);  // at each refill

// Whether the reading looks amiss, from what it read anyway: no line of the first bytes holds one
// element and its text, as the layout's value lines do (noValueLine), or one of the first
// kLookedAtRecords records (in file order) has no name or a density that is not a number.
constexpr std::size_t kLookedAtRecords = 8;
bool looksAmiss(std::string_view firstBytes, const std::vector<Riik>& records);
// No line holds one element and its text (<nimi>Eesti</nimi>, <name>Eesti</name>: blanks before it,
// attributes and any tag allowed).
bool noValueLine(std::string_view firstBytes);
// No line holds one of the layout's own values, <nimi>, <rahvaarv> or <pindala> (blanks before it and
// attributes allowed): what a hint calls a file in no line of the layout.
bool noLayoutLine(std::string_view firstBytes);

// What tihedus-check says first of a file that looked amiss, where it says an error.
enum class HintKind : std::uint8_t { kNone, kTable, kNotUtf8, kNoLayoutLine, kMisread };
struct Hint {
    HintKind kind = HintKind::kNone;
    std::uint64_t line = 0;  // of the first error
    std::string looks;       // kNotUtf8: what the file looks like ("UTF-16, little-endian")
    bool wholeFile = true;   // kNoLayoutLine: the first bytes were the whole file
};

// Runs tihedus-check's reading on `in` until its first error: `in` is the whole input again (the file
// read anew, or its first bytes when they are all of it: `whole`), or only its first bytes, from which
// only a table or another encoding is told. `first` is what the report read first.
Hint hintOf(LineInput& in, bool whole, const FirstBytes& first);

// The line, without "tihedus: " and its line end: "NAME: ..." naming what to run, with `argument` as the
// command line gave FILE (quoted for a shell where it needs it).
std::string hintLine(const Hint& hint, std::string_view name, std::string_view argument);

// A word as a shell reads it back: as it stands when it holds nothing a shell reads otherwise, else in
// single quotes.
std::string shellWord(std::string_view word);

// Whether a file can be read again from where it stood: a regular file, its place kept in `start`.
bool rereadable(std::FILE* file, std::fpos_t& start);
