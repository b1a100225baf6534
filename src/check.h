// tihedus-check's core: a country file read twice, as the report reads it
// and as its tags say, and the two readings compared country by country.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "reader.h"
#include "tags.h"

enum class Severity { kWarning, kError };

// What checking a country file gave.
struct CheckResult {
    std::uint64_t countries = 0;  // the report's country lines for the same file
    std::uint64_t errors = 0;
    std::uint64_t warnings = 0;
    bool read = true;      // false: the file could not be read to its end
    bool stopped = false;  // the sink asked to stop
};

// Told each finding, in file order; false stops the check (the rest of the
// input is then left unread).
using FindingSink = std::function<bool(std::uint64_t line, Severity severity, const std::string& message)>;

// Reads a country file with the report's own reading (readCountries) and,
// from the same bytes, as its tags say. An error for each place where the
// report reads a country other than the file says (a shift of lines that
// misreads a run of countries is one error, where it starts); a warning for
// what the report reads as the file says but which is likely not meant.
// Numbers are shown in the report's format with this many exponent digits.
// Memory does not grow with a line's length, nor with the number of
// countries.
//
// `said`, when set, is shown each country the file says, in file order, as
// soon as it is read, with its population and area read as numbers.
using SaidSink = std::function<void(const TagCountry& country, const TagNumber& rahvaarv, const TagNumber& pindala)>;
CheckResult checkCountries(LineInput& in, int exponentDigits, const FindingSink& finding,
                           const SaidSink* said = nullptr);

// What the file says, read by its tags alone, without the report's reading:
// each country shown to `said` as it is read, and the warnings for its
// values, as the check gives them for a country the report reads right, to
// `finding`. For --fix, which mends what the report misreads. countries is
// the number of countries the file says.
CheckResult sayCountries(LineInput& in, int exponentDigits, const FindingSink& finding, const SaidSink& said);
