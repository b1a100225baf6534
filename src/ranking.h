#pragma once

// Sets every record's erinevus: its density's absolute difference from the
// average tihe (a nan difference stays nan).
void setDifferences(float tihe);

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Orders riigid by erinevus, smallest first, exactly as the program's
// exchange ordering does: for each i, every j < i is compared with the
// record currently at i, and the two are exchanged when riigid[i] is
// strictly smaller. That order of ties is part of the report.
void bubbleSort();

// One run of records with equal differences, as the exchange ordering
// builds it: the j-th of them to arrive is appended to the run's end, and
// every record with a smaller difference that arrives after it rotates the
// run by one (its first record to its end). run[j] holds how many smaller
// ones arrived before the j-th (never decreasing, at most `smaller`, how
// many arrive in all), and is replaced by where the j-th ends, counted from
// the run's start. scratch: room to work in, contents ignored.
void placeRun(std::span<std::uint32_t> run, std::uint32_t smaller, std::vector<std::uint32_t>& scratch);

// Moves the records of riigid so that the one at from[p] ends at p (from is
// a permutation of riigid's positions, left as the identity), each record
// once, following `lanes` cycles side by side and looking `depth` steps ahead
// in each.
void reorder(std::vector<std::uint32_t>& from, std::size_t lanes, std::size_t depth);
