/*
 * Checks the hash against fixed values, against itself with the input split at random, and for
 * dependence on key and length. The key is shared process-wide, so tests needing a certain one set
 * it first.
 */
#include "hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// The key 00 01 ... 0F.
void referenceKey() { setHashKey(0x0706050403020100u, 0x0F0E0D0C0B0A0908u); }

TEST(Hash, TheReferenceVectors) {
    referenceKey();
    std::string bytes;
    EXPECT_EQ(hashOf(bytes), 0x726FDB47DD0E0E31u);
    // 15 bytes make one whole word, compressed in hashAdd, and a tail of 7 left to hashValue.
    for (int i = 0; i < 15; ++i) bytes += static_cast<char>(i);
    EXPECT_EQ(hashOf(bytes), 0xA129CA6149BE45E5u);
}

TEST(Hash, InPiecesAsAtOnce) {
    std::mt19937_64 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 80, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        Hash h = hashStart();
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t piece = std::min<std::size_t>(random() % 11, bytes.size() - at);
            hashAdd(h, bytes.data() + at, piece);
            at += piece;
            if (random() % 4 == 0) {
                EXPECT_EQ(hashValue(h), hashOf(std::string_view(bytes).substr(0, at)));
            }
        }
        EXPECT_EQ(hashValue(h), hashOf(bytes));
    }
}

TEST(Hash, AnotherKeyAnotherHash) {
    setHashKey(1, 2);
    const std::uint64_t one = hashOf("Eesti");
    setHashKey(1, 3);
    EXPECT_NE(hashOf("Eesti"), one);
    // The explicit size 6 keeps the zero byte, which leaves the tail unchanged: only the length, 5
    // against 6, tells the two apart.
    EXPECT_NE(hashOf("Eesti"), hashOf(std::string_view("Eesti\0", 6)));
}

}  // namespace
