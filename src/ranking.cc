#include "ranking.h"

#include <cstdint>
#include <utility>

#include "riik.h"

void setDifferences(float tihe) {
    for (Riik& riik : riigid) {
        float delta = riik.tihedus - tihe;
        if (delta < 0) delta = -delta;
        riik.erinevus = delta;
    }
}

void bubbleSort() {
    for (std::size_t i = 0; i < riigid.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (riigid[i].erinevus < riigid[j].erinevus) std::swap(riigid[i], riigid[j]);
}
