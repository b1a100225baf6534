#include "names_seen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "hash.h"
#include "public_hash.h"

namespace {

TEST(NamesSeen, NamesAimedAtOneCornerOfTheTableCostWhatOthersDo) {
    // 40 000 names whose public hashes all fall in the first 5 % of the table they fill (2^16 slots):
    // placed by such a hash, each would look past all those before it.
    std::vector<std::string> aimed;
    for (std::uint64_t i = 0; aimed.size() < 40000; ++i) {
        std::string name = "Riik " + std::to_string(i);
        if ((publicHash(name) & 0xFFFF) < 3277) aimed.push_back(std::move(name));
    }
    NamesSeen seen;
    for (const std::string& name : aimed) EXPECT_FALSE(seenBefore(seen, name));
    EXPECT_LE(seen.probes, 4 * aimed.size());
    for (const std::string& name : aimed) EXPECT_TRUE(seenBefore(seen, name));
}

TEST(NamesSeen, WhatIsSeenDoesNotDependOnTheKey) {
    std::mt19937_64 random(38);
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i) names.push_back("n" + std::to_string(random() % 9000));
    std::vector<bool> verdicts[2];
    for (int run = 0; run < 2; ++run) {
        setHashKey(random(), random());
        NamesSeen seen;
        std::set<std::string> reference;
        for (const std::string& name : names) {
            verdicts[run].push_back(seenBefore(seen, name));
            EXPECT_EQ(verdicts[run].back(), !reference.insert(name).second) << name;
        }
    }
    EXPECT_EQ(verdicts[0], verdicts[1]);
}

}  // namespace
