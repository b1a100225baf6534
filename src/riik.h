// The country record Riik and the list riigid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One country: what its group in the file says, and what the report makes
// of it. Plain data; nothing points into a record.
struct Riik {
    std::string nimi;      // the name's bytes, as they stand in the file
    float rahvaarv;        // the population
    std::int32_t pindala;  // the area
    float tihedus;         // rahvaarv / pindala
    float erinevus;        // |tihedus - the average|, set by the ranking
};

// Every country read: in file order, then, after bubbleSort, in the
// report's order.
extern std::vector<Riik> riigid;
