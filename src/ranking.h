// Ordering the list: setDifferences and bubbleSort, and the pieces the
// ordering is built from (bit counts, a set of places, a run's replay, the
// move of the records into their places).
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

// How many bits of a word are set, and where the k-th set bit (from 0) of a
// word with more than k of them is: the ranking's sets of places count with
// them.
unsigned bitCount(std::uint64_t word);
unsigned selectBit(std::uint64_t word, std::uint32_t k);

// A set of places 0..size-1 that counts its members below a place and finds
// its k-th member in O(log n): a bit per place, and a Fenwick tree of how
// many members each word of 64 places holds.
struct PlaceSet {
    std::vector<std::uint64_t> bits;
    std::vector<std::uint32_t> words;
};

// One run of records with equal differences, as the exchange ordering
// builds it: the j-th of them to arrive is appended to the run's end, and
// every record with a smaller difference that arrives after it rotates the
// run by one (its first record to its end). run[j] holds how many smaller
// ones arrived before the j-th (never decreasing, at most `smaller`, how
// many arrive in all), and is replaced by where the j-th ends, counted from
// the run's start. free: room to work in, contents ignored.
void placeRun(std::span<std::uint32_t> run, std::uint32_t smaller, PlaceSet& free);

// Moves the records of riigid so that the one at from[p] ends at p (from is
// a permutation of riigid's positions, left as the identity), each record
// once, following `lanes` cycles side by side and looking `depth` steps ahead
// in each.
void reorder(std::vector<std::uint32_t>& from, std::size_t lanes, std::size_t depth);
