// A hash anyone can compute: FNV-1a, mixed, as the table of names seen once placed a name (its low bits
// were the slot). Names aimed at that table by it are the names seen's test and the benchmark's
// colliding names.
#pragma once

#include <cstdint>
#include <string_view>

inline std::uint64_t publicHash(std::string_view name) {
    std::uint64_t h = 14695981039346656037u;
    for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    return h != 0 ? h : 1;
}
