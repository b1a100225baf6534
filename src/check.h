#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "reader.h"

// What checking a country file gave.
struct CheckResult {
    std::uint64_t countries = 0;  // the report's country lines for the same file
    std::uint64_t findings = 0;
    bool read = true;             // false: the file could not be read to its end
};

// Reads a country file exactly as the report does (readCountries) and holds
// each line to the layout of the sample file: the list's opening line
// <riigid>, per country <riik>, <nimi>NAME</nimi>, <rahvaarv>T,H</rahvaarv>,
// <pindala>N</pindala> and </riik>, then the end line </riigid>. Calls
// finding(line, message) for each place where the file departs from it, in
// file order, the message saying how the report reads it. Memory does not
// grow with a line's length (a name does, as in the report).
CheckResult checkCountries(LineInput& in,
                           const std::function<void(std::uint64_t line, const std::string& message)>& finding);
