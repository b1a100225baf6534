// tihedus-check --fix: a country file written again in the sample's layout,
// carrying exactly what the file says.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tags.h"

// The layout being written, a country at a time.
struct FixWriter {
    std::string_view lineEnd = "\n";
    // Takes the next bytes of the new file; false when they cannot be written.
    std::function<bool(const std::string& text)> write;
    std::uint64_t countries = 0;
    bool refused = false;  // something the file says cannot be carried: nothing is to be kept
    bool failed = false;   // a write failed
    std::string text;      // bytes not yet written
};

// Why a country cannot be written in the layout, and the line to tell it at;
// empty when it can.
struct Refusal {
    std::uint64_t line = 0;
    std::string message;
};

void beginFix(FixWriter& writer);
// Writes the country, or returns why it cannot; once one cannot, nothing
// more is written, but each later country is still told why it cannot.
// The numbers are the country's population and area, read.
Refusal fixCountry(FixWriter& writer, const TagCountry& country, const TagNumber& rahvaarv, const TagNumber& pindala);
// The list's end; false when something could not be written.
bool endFix(FixWriter& writer);
