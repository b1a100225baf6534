#include "ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "exchange_order.h"
#include "riik.h"

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNan = std::numeric_limits<float>::quiet_NaN();

// A record that carries its position in every field, the name longer than
// a string holds inline, so that a record moved in pieces shows.
Riik numbered(std::size_t i, float erinevus) {
    const auto n = static_cast<std::int32_t>(i);
    return {"country number " + std::to_string(i), static_cast<float>(n), n, static_cast<float>(-n), erinevus};
}

// The positions bubbleSort leaves the records in, each record checked whole.
std::vector<std::size_t> programOrder(const std::vector<float>& erinevus) {
    riigid.clear();
    for (std::size_t i = 0; i < erinevus.size(); ++i) riigid.push_back(numbered(i, erinevus[i]));
    bubbleSort();
    std::vector<std::size_t> order;
    for (const Riik& riik : riigid) {
        const auto i = static_cast<std::size_t>(riik.pindala);
        const Riik want = numbered(i, erinevus[i]);
        EXPECT_EQ(riik.nimi, want.nimi);
        EXPECT_EQ(riik.rahvaarv, want.rahvaarv);
        EXPECT_EQ(riik.tihedus, want.tihedus);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(riik.erinevus), std::bit_cast<std::uint32_t>(want.erinevus));
        order.push_back(i);
    }
    return order;
}

TEST(BubbleSort, Ties) {
    using Order = std::vector<std::size_t>;
    struct {
        std::vector<float> erinevus;
        Order order;
    } const cases[] = {
        {{}, {}},
        {{0}, {0}},
        {{5, 5, 7, 3}, {3, 1, 0, 2}},  // W X Y Z: Z, X, W, Y
        {{5, 3, 5}, {1, 0, 2}},        // W X Y: X, W, Y
        {{2, 1}, {1, 0}},
        {{1, 1, 1}, {0, 1, 2}},
        {{5, 5, 5, 1}, {3, 1, 2, 0}},          // the run's first record is carried to its end
        {{kInf, 1, kInf, 0}, {3, 1, 2, 0}},    // infinities tie
        {{0.0f, -0.0f, 1, -1}, {3, 1, 0, 2}},  // so do the zeros
        {{3, kNan, 1, 2}, {2, 1, 3, 0}},       // nan keeps its place
        {{kNan, 2, 1}, {0, 2, 1}},
        {{1, 2, kNan}, {0, 1, 2}},
        {{kNan, kNan}, {0, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exchangeOrder(c.erinevus), c.order);
        EXPECT_EQ(programOrder(c.erinevus), c.order);
    }
}

TEST(BubbleSort, MatchesTheExchangeOrderingOnRandomLists) {
    std::mt19937 random(99);
    const float specials[] = {kNan, kInf, -kInf, 0.0f, -0.0f};
    for (int round = 0; round < 3000; ++round) {
        const std::size_t size = random() % (round < 2000 ? 40 : 300);
        const int alphabet = 1 + static_cast<int>(random() % 6);
        const unsigned specialShare = random() % 4;  // of 16
        std::vector<float> erinevus(size);
        for (float& e : erinevus)
            e = random() % 16 < specialShare ? specials[random() % 5] : static_cast<float>(random() % alphabet);
        ASSERT_EQ(programOrder(erinevus), exchangeOrder(erinevus)) << "round " << round;
    }
}

// Shapes that make a naive build slow or that stress the run bookkeeping.
TEST(BubbleSort, MatchesTheExchangeOrderingOnStructuredLists) {
    std::vector<std::vector<float>> lists;
    const int n = 3000;
    std::vector<float> l;
    for (int i = 0; i < n; ++i) l.push_back(i % 2 == 0 ? 100.0f : static_cast<float>(i % 97));
    lists.push_back(l);  // one large tie interleaved with smaller ones
    l.clear();
    for (int i = 0; i < n; ++i) l.push_back(i % 2 == 0 ? 100.0f : static_cast<float>(n - i));
    lists.push_back(l);  // the same with every smaller one new, some larger
    l.clear();
    for (int i = 0; i < n; ++i) l.push_back(static_cast<float>((i * 7) % 5) + (i % 3 == 0 ? 0.0f : 10.0f));
    lists.push_back(l);                            // a few large runs, rotated again and again
    lists.push_back(std::vector<float>(n, 1.0f));  // all equal
    l.clear();
    for (int i = 0; i < n; ++i) l.push_back(static_cast<float>(n - i));
    lists.push_back(l);  // descending
    l.clear();
    for (int i = 0; i < n; ++i) l.push_back(static_cast<float>(i / 10));
    lists.push_back(l);  // ascending runs
    l.clear();
    for (int i = 0; i < n; ++i) l.push_back(static_cast<float>(n - i / 10));
    lists.push_back(l);  // descending runs
    l.clear();
    for (int i = 0; i < n; ++i) l.push_back(i % 5 == 0 ? kNan : (i % 2 == 0 ? 50.0f : static_cast<float>(i % 13)));
    lists.push_back(l);  // the tie with nan among it
    for (const auto& list : lists) ASSERT_EQ(programOrder(list), exchangeOrder(list));
}

// One run's appends and rotations done one by one, as the exchange ordering
// does them, against placeRun's backward replay. Rotation counts cover none,
// fewer than the run, exactly the run's length (a whole rotation) and many
// whole rotations past it.
TEST(PlaceRun, MatchesTheRunRotatedStepByStep) {
    std::mt19937 random(22);
    std::vector<std::uint32_t> scratch;
    for (int round = 0; round < 4000; ++round) {
        const std::size_t size = 1 + random() % (round < 3000 ? 9 : 200);
        std::vector<std::uint32_t> smallerBefore(size);
        std::deque<std::uint32_t> run;  // arrivals, first to last
        std::uint32_t smaller = 0;
        const auto rotate = [&](std::uint32_t count) {
            for (std::uint32_t r = 0; r < count; ++r) {
                run.push_back(run.front());
                run.pop_front();
            }
            smaller += count;
        };
        for (std::size_t j = 0; j < size; ++j) {
            smallerBefore[j] = smaller;
            run.push_back(static_cast<std::uint32_t>(j));
            switch (random() % 4) {
                case 0: break;
                case 1: rotate(static_cast<std::uint32_t>(random() % run.size())); break;
                case 2: rotate(static_cast<std::uint32_t>(run.size())); break;
                default: rotate(static_cast<std::uint32_t>(run.size() * (1 + random() % 3) + random() % 3)); break;
            }
        }
        std::vector<std::uint32_t> place = smallerBefore;
        placeRun(place, smaller, scratch);
        for (std::size_t p = 0; p < size; ++p) ASSERT_EQ(place[run[p]], p) << "round " << round << ", size " << size;
    }
}

// Moving records by a given order, with blocks of every size against the
// plain gathered copy.
TEST(Reorder, MovesEachRecordWholeToItsPlace) {
    std::mt19937 random(5);
    for (int round = 0; round < 400; ++round) {
        const std::size_t size = random() % (round < 300 ? 50 : 5000);
        std::vector<std::uint32_t> from(size);
        for (std::size_t p = 0; p < size; ++p) from[p] = static_cast<std::uint32_t>(p);
        if (round % 5 != 0) std::shuffle(from.begin(), from.end(), random);
        riigid.clear();
        for (std::size_t i = 0; i < size; ++i) riigid.push_back(numbered(i, 0));
        const std::vector<Riik> before = riigid;
        const std::size_t block = 1 + random() % (round % 2 == 0 ? 8 : 2 * size + 1);
        reorder(from, block);
        ASSERT_EQ(riigid.size(), size);
        for (std::size_t p = 0; p < size; ++p) {
            ASSERT_EQ(riigid[p].nimi, before[from[p]].nimi) << "round " << round << ", block " << block;
            ASSERT_EQ(riigid[p].pindala, before[from[p]].pindala);
            ASSERT_EQ(riigid[p].rahvaarv, before[from[p]].rahvaarv);
            ASSERT_EQ(riigid[p].tihedus, before[from[p]].tihedus);
        }
    }
}

TEST(SetDifferences, AbsoluteDistanceFromTheAverage) {
    riigid.clear();
    for (const float tihedus : {80.0f, 120.0f, 100.0f, kInf, kNan, -kInf}) {
        Riik riik{};
        riik.tihedus = tihedus;
        riigid.push_back(riik);
    }
    setDifferences(100.0f);
    EXPECT_EQ(riigid[0].erinevus, 20.0f);
    EXPECT_EQ(riigid[1].erinevus, 20.0f);
    EXPECT_EQ(riigid[2].erinevus, 0.0f);
    EXPECT_FALSE(std::signbit(riigid[2].erinevus));
    EXPECT_EQ(riigid[3].erinevus, kInf);
    EXPECT_TRUE(std::isnan(riigid[4].erinevus));
    EXPECT_EQ(riigid[5].erinevus, kInf);

    setDifferences(kInf);
    EXPECT_TRUE(std::isnan(riigid[3].erinevus));
    EXPECT_EQ(riigid[0].erinevus, kInf);

    riigid.assign(1, Riik{});
    riigid[0].tihedus = -0.0f;
    setDifferences(-0.0f);
    EXPECT_EQ(riigid[0].erinevus, 0.0f);
    EXPECT_FALSE(std::signbit(riigid[0].erinevus));
}

}  // namespace
