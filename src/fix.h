// tihedus-check --fix: what a country file says, written again in the layout the report reads; or,
// where any of it cannot be written so, nothing at all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "encoding.h"
#include "file_kind.h"
#include "finding.h"
#include "held.h"
#include "judgement.h"
#include "reader.h"
#include "replace_file.h"

struct FixOptions {
    Units units;                               // what the file's numbers count
    std::array<std::string, kFields> columns;  // the heading (a table's) or tag of each value, where given
    Encoding encoding = Encoding::kUnknown;    // as --encoding says; kUnknown: as the file's first bytes say
    std::string_view unitsSaidBy;              // where units are said, as a message names it: "--people", ...
    std::string_view lineEnd = "\n";           // the new file's line end
    int exponentDigits = 3;                    // of numbers in messages, as the report prints them
};

struct FixResult {
    bool read = true;                       // false: the file could not be read to its end
    bool refused = false;                   // something the file says cannot be written: nothing is to be kept
    bool failed = false;                    // a write failed
    bool lost = false;                      // a finding held in a scratch file could not be read back
    std::uint64_t countries = 0;            // the countries the file says
    FileKind input = FileKind::kUndecided;  // what the file was read as
};

// Reads what the file says, by its tags, and writes each country to `out` in the layout: every country,
// or, where one value the file holds cannot be written (a country unclear or cut, a value no country
// holds, markup left open, units not said), refuses: each such place is an error to `found`, with the
// warnings. Bytes written before a refusal are to be thrown away. A number that reads two ways and is
// settled only by a later one makes it read the input twice, when the input can be read again. The
// findings go to `found` in file order: those that wait for a later part of the file wait as the check's
// do (held.h), mostHeld of them in memory.
FixResult fixCountries(LineInput& in, const FixOptions& options, const ByteSink& out, const FindingSink& found,
                       std::size_t mostHeld = kMostHeldInMemory);
