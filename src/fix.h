// tihedus-check --fix: what a country file says, written again in the layout the report reads; or,
// where any of it cannot be written so, nothing at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "file_kind.h"
#include "finding.h"
#include "judgement.h"
#include "reader.h"
#include "replace_file.h"

struct FixOptions {
    Units units;                      // what the file's numbers count
    std::string_view lineEnd = "\n";  // the new file's line end
};

struct FixResult {
    bool read = true;                       // false: the file could not be read to its end
    bool refused = false;                   // something the file says cannot be written: nothing is to be kept
    bool failed = false;                    // a write failed
    std::uint64_t countries = 0;            // the countries the file says
    FileKind input = FileKind::kUndecided;  // what the file was read as
};

// Reads what the file says, by its tags, and writes each country to `out` in the layout: every country,
// or, where one value the file holds cannot be written (a country unclear or cut, a value no country
// holds, markup left open, units not said), refuses: each such place is an error to `found`, with the
// warnings. Bytes written before a refusal are to be thrown away. A number that reads two ways and is
// settled only by a later one makes it read the input twice, when the input can be read again.
FixResult fixCountries(LineInput& in, const FixOptions& options, const ByteSink& out, const FindingSink& found);
