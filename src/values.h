// A country's three values as a file says them: their places, the words each goes by (a tag, an
// attribute, a table's heading), their names in messages and options, and how much of a number's text
// is kept. The tag reading, the table reading and the words of findings all take them from here.
#pragma once

#include <cstddef>
#include <string_view>

// The values by their place: 0 the name, 1 the population, 2 the area.
constexpr int kFields = 3;

// The words each value goes by, in any case, its own first: the name's in the order a table prefers them.
// riik and country are a name only while they hold no element (the tag reading's weak names).
constexpr std::string_view kValueWords[kFields][4] = {
    {"nimi", "name", "country", "riik"}, {"rahvaarv", "population", "pop"}, {"pindala", "area", "area_km2", "km2"}};

// Each value as messages name it, and the option that gives its tag or heading.
constexpr std::string_view kValueNames[kFields] = {"name", "population", "area"};
constexpr std::string_view kColumnOptions[kFields] = {"--name-column", "--population-column", "--area-column"};

// Bytes kept of a number's text: what is kept beyond it only tells that it is cut.
constexpr std::size_t kMostNumberText = 256;
