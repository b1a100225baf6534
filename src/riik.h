#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One country as the report needs it: where its name is, its density and
// its distance from the average. The population and area it was read with
// are used up in the density and the totals. Small (16 bytes), because the
// list of a million countries is walked several times.
struct Riik {
    std::size_t nimi = 0;  // where the name starts in nimed; it ends where the next one starts
    float tihedus = 0;
    float erinevus = 0;
};

// Every country read, in file order.
extern std::vector<Riik> riigid;
// Their names, one after another, in the same order: one allocation rather
// than one per name.
extern std::string nimed;
// The report's order, set by bubbleSort: positions in riigid, the smallest
// difference first. The records themselves stay where they are.
extern std::vector<std::uint32_t> jarjestus;

// The name of riigid[i].
inline std::string_view nameOf(std::size_t i) {
    const std::size_t end = i + 1 < riigid.size() ? riigid[i + 1].nimi : nimed.size();
    return std::string_view(nimed).substr(riigid[i].nimi, end - riigid[i].nimi);
}

// Empties the list, the names and the order.
void clearRiigid();

// Asks for huge pages for a large array that is about to be filled: the
// ordering and the report walk the list, the names and the order at random,
// and with small pages most of that time goes to page-table walks. Only
// where the system has such advice (Linux); elsewhere, and for small
// arrays, nothing.
void adviseHugePages(const void* data, std::size_t bytes);
