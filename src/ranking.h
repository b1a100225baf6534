#pragma once

// Sets every record's erinevus: its density's absolute difference from the
// average tihe (a nan difference stays nan).
void setDifferences(float tihe);

#include <cstddef>
#include <cstdint>
#include <vector>

// Orders riigid by erinevus, smallest first, exactly as the program's
// exchange ordering does: for each i, every j < i is compared with the
// record currently at i, and the two are exchanged when riigid[i] is
// strictly smaller. That order of ties is part of the report.
void bubbleSort();

// Moves the records of riigid so that the one at from[p] ends at p (from is
// a permutation of riigid's positions), working a block of blockRecords
// places at a time.
void reorder(const std::vector<std::uint32_t>& from, std::size_t blockRecords);
