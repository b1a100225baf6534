// tihedus-check's comparison: a country file read twice, as the report reads it and as its tags say,
// and the two readings paired country by country.
#pragma once

#include <cstddef>
#include <cstdint>

#include "finding.h"
#include "held.h"
#include "reader.h"

// What checking a country file gave.
struct CheckResult {
    std::uint64_t countries = 0;  // the report's country lines for the same file
    std::uint64_t errors = 0;
    std::uint64_t warnings = 0;
    bool read = true;      // false: the file could not be read to its end
    bool stopped = false;  // the sink asked to stop
    bool lost = false;     // findings held in a scratch file could not be read back
};

// Reads a country file with the report's own reading (readCountries) and, from the same bytes, as its
// tags say. An error for each place where the report reads a country other than the file says (a shift
// of lines that misreads a run of countries is one error, where it starts), or where the file says
// values no country holds; a warning for what the report reads as the file says but which is likely
// not meant. The findings go to the sink in line order. Numbers are shown in the report's format with
// this many exponent digits. Memory does not grow with a line's length, nor with the findings waiting to
// be told (past mostHeld of them they wait in a scratch file), and with the countries only by a hash of
// each name.
CheckResult checkCountries(LineInput& in, int exponentDigits, const FindingSink& sink,
                           std::size_t mostHeld = kMostHeldInMemory);

// The same on the start of a longer file, `in` ending at a line end where the file goes on: what a check
// of the whole file finds in those lines as far as they show it, told in line order, and nothing that
// only the file's end would tell. So an error told is one the whole file's check tells too, on its line.
CheckResult checkStart(LineInput& in, int exponentDigits, const FindingSink& sink);
