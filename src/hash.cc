// SipHash-2-4 (Aumasson and Bernstein), taken in pieces, under a key of the run's.
#include "hash.h"

#include <chrono>
#include <exception>
#include <random>

namespace {

struct Key {
    std::uint64_t k0, k1;
};

// Anything that differs from run to run: the system's random device where it works (MinGW's once gave
// the same numbers every run), the clocks, and where the stack and the program lie.
Key drawn() {
    std::uint64_t seed[4] = {static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
                             static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
                             reinterpret_cast<std::uintptr_t>(&seed), reinterpret_cast<std::uintptr_t>(&drawn)};
    try {
        std::random_device device;
        for (std::uint64_t& s : seed) s ^= std::uint64_t{device()} << 32 ^ device();
    } catch (const std::exception&) {
        // the clocks and addresses alone, then
    }
    // The parts mixed into two words of the key (splitmix64's steps).
    Key key{0, 0};
    std::uint64_t state = 0;
    for (int i = 0; i < 8; ++i) {
        state += seed[i % 4] + 0x9E3779B97F4A7C15u;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        (i % 2 == 0 ? key.k0 : key.k1) ^= z ^ (z >> 31);
    }
    return key;
}

Key& runKey() {
    static Key key = drawn();
    return key;
}

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void sipRound(std::uint64_t (&v)[4]) {
    v[0] += v[1];
    v[1] = rotl(v[1], 13);
    v[1] ^= v[0];
    v[0] = rotl(v[0], 32);
    v[2] += v[3];
    v[3] = rotl(v[3], 16);
    v[3] ^= v[2];
    v[0] += v[3];
    v[3] = rotl(v[3], 21);
    v[3] ^= v[0];
    v[2] += v[1];
    v[1] = rotl(v[1], 17);
    v[1] ^= v[2];
    v[2] = rotl(v[2], 32);
}

void compress(std::uint64_t (&v)[4], std::uint64_t m) {
    v[3] ^= m;
    sipRound(v);
    sipRound(v);
    v[0] ^= m;
}

}  // namespace

Hash hashStart() {
    const Key& key = runKey();
    Hash h;
    h.v[0] = key.k0 ^ 0x736F6D6570736575u;
    h.v[1] = key.k1 ^ 0x646F72616E646F6Du;
    h.v[2] = key.k0 ^ 0x6C7967656E657261u;
    h.v[3] = key.k1 ^ 0x7465646279746573u;
    return h;
}

void hashAdd(Hash& h, const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i, ++h.length) {  // words of 8 bytes, the lowest first
        h.tail |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * (h.length % 8));
        if (h.length % 8 == 7) {
            compress(h.v, h.tail);
            h.tail = 0;
        }
    }
}

std::uint64_t hashValue(const Hash& hash) {
    std::uint64_t v[4] = {hash.v[0], hash.v[1], hash.v[2], hash.v[3]};
    compress(v, hash.tail | hash.length << 56);
    v[2] ^= 0xFF;
    for (int i = 0; i < 4; ++i) sipRound(v);
    return v[0] ^ v[1] ^ v[2] ^ v[3];
}

std::uint64_t hashOf(std::string_view bytes) {
    Hash h = hashStart();
    hashAdd(h, bytes.data(), bytes.size());
    return hashValue(h);
}

void setHashKey(std::uint64_t k0, std::uint64_t k1) { runKey() = {k0, k1}; }
