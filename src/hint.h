// The report's hint: one line on standard error where what it read is plainly no country list (a
// table, a file in another encoding, a file in no line of the layout, a first country read as nonsense),
// naming tihedus-check. Never for a file that tihedus-check passes: tihedus-check's own reading of the
// file's first bytes decides, where they look amiss, and a hint is said only for an error that the check
// of the whole file tells too. The file is never read a second time.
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
    bool ended = false;       // the input's end was reached: where total is bytes.size(), they are all of it
};
void keepFirstBytes(FirstBytes& first, const LineInput& in);  // at each refill
// Where the reading stopped short of the input's end (at the list's end line), reads on from the regular
// file until the first bytes are whole or the file ends, so that the check sees what follows that line.
void readOnFirstBytes(FirstBytes& first, std::FILE* file);

// Whether the reading looks amiss, from what it read anyway: no line of the first bytes holds one of
// the layout's values (noLayoutLine) or one element and its text (noValueLine), or one of the first
// kLookedAtRecords records (in file order) has no name or a density that is not a number.
constexpr std::size_t kLookedAtRecords = 8;
bool looksAmiss(std::string_view firstBytes, const std::vector<Riik>& records);
// No line holds one element and its text (<nimi>Eesti</nimi>, <name>Eesti</name>: blanks before it,
// attributes and any tag allowed).
bool noValueLine(std::string_view firstBytes);
// No line holds one of the layout's own values, <nimi>, <rahvaarv> or <pindala> (blanks before it and
// attributes allowed): what a hint calls a file in no line of the layout.
bool noLayoutLine(std::string_view firstBytes);

// What tihedus-check says of a file that looked amiss, where it says an error.
enum class HintKind : std::uint8_t { kNone, kTable, kNotUtf8, kNoLayoutLine, kMisread };
struct Hint {
    HintKind kind = HintKind::kNone;
    std::uint64_t line = 0;    // of the error
    std::string looks;         // kNotUtf8: what the file looks like ("UTF-16, little-endian")
    bool wholeFile = true;     // kNoLayoutLine: the first bytes were the whole file
    std::uint64_t looked = 0;  // else how many of them were looked at
};

// Runs tihedus-check's reading on the first bytes to the first error it tells: on all of the input where
// they are all of it (ended), else on their whole lines as the start of a longer file (checkStart), so
// that the error is one the check of the whole file tells too.
Hint hintOf(const FirstBytes& first);

// The line, without "tihedus: " and its line end: "NAME: ..." naming what to run, FILE given as `argument`,
// the text the command line gave (a command a shell takes as it stands where it can be written so).
std::string hintLine(const Hint& hint, std::string_view name, std::string_view argument);

// FILE as a command line on this system takes it back: as it stands when it holds nothing a shell reads
// otherwise, else quoted (single quotes for a POSIX shell; double quotes on Windows), after "-- " where
// it would be an option. `pastes` is false where the name holds what a message escapes (a control, a
// byte that is no UTF-8): it is shown escaped, and a command with it does not paste as it stands.
std::string shellWord(std::string_view word, bool& pastes);
