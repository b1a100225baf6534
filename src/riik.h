#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One country: the three values its group in the file gives, and the two
// computed from them.
struct Riik {
    std::string nimi;
    float rahvaarv = 0;
    std::int32_t pindala = 0;
    float tihedus = 0;
    float erinevus = 0;
};

// Every country read, in file order until the ranking reorders them.
extern std::vector<Riik> riigid;
