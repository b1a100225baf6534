// One hash of bytes for every table and comparison that a file's text could aim at: SipHash-2-4 under
// a key drawn for each run, so that no file can choose names that fall together. What the programs
// say never depends on the key: a hash only places or tells apart what the bytes themselves decide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A hash being taken of bytes that come in pieces.
struct Hash {
    std::uint64_t v[4] = {};
    std::uint64_t tail = 0;    // the bytes after the last whole 8, lowest first
    std::uint64_t length = 0;  // bytes taken
};

Hash hashStart();
void hashAdd(Hash& hash, const char* bytes, std::size_t size);
// The hash of the bytes taken so far; more may be added after.
std::uint64_t hashValue(const Hash& hash);
// The hash of bytes given at once: the same as given in pieces.
std::uint64_t hashOf(std::string_view bytes);

// The key, drawn at the first hash of a run; a test may set one (before any hash it compares).
void setHashKey(std::uint64_t k0, std::uint64_t k1);
