#include "riik.h"

std::vector<Riik> riigid;
std::string nimed;
std::vector<std::uint32_t> jarjestus;

void clearRiigid() {
    riigid.clear();
    nimed.clear();
    jarjestus.clear();
}
