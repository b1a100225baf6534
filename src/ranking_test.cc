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
        const int alphabet = 1 + static_cast<int>(random() % (round % 3 == 0 ? 200 : 6));
        const unsigned specialShare = random() % 4;  // of 16
        // Every third list draws from floats whose bit patterns differ from
        // one another's below a random bit, so that each bit of the sort's
        // keys decides some order; the others from a few small numbers.
        std::vector<float> pool(static_cast<std::size_t>(alphabet));
        const auto base = static_cast<std::uint32_t>(random());
        const std::uint32_t below = 0xFFFFFFFFu >> (random() % 32);
        for (std::size_t v = 0; v < pool.size(); ++v)
            pool[v] = round % 3 == 0 ? std::bit_cast<float>(base ^ (static_cast<std::uint32_t>(random()) & below))
                                     : static_cast<float>(v);
        std::vector<float> erinevus(size);
        for (float& e : erinevus)
            e = random() % 16 < specialShare ? specials[random() % 5] : pool[random() % pool.size()];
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

// Against bit by bit: words of every density, every k of each.
TEST(Bits, CountAndSelectAsReadBitByBit) {
    std::mt19937_64 random(24);
    for (int round = 0; round < 20000; ++round) {
        std::uint64_t word = random();
        for (int thin = round % 4; thin > 0; --thin) word &= random();  // sparser words
        if (round % 7 == 0) word |= random();                           // denser ones
        if (round < 65) word = round == 64 ? ~std::uint64_t{0} : std::uint64_t{1} << round;
        std::vector<unsigned> set;
        for (unsigned bit = 0; bit < 64; ++bit)
            if ((word >> bit) & 1) set.push_back(bit);
        ASSERT_EQ(bitCount(word), set.size()) << std::hex << word;
        for (std::uint32_t k = 0; k < set.size(); ++k) ASSERT_EQ(selectBit(word, k), set[k]) << std::hex << word;
    }
    EXPECT_EQ(bitCount(0), 0u);
}

// One run's appends and rotations done one by one, as the exchange ordering
// does them, against placeRun's backward replay. Rotation counts cover none,
// fewer than the run, exactly the run's length (a whole rotation) and many
// whole rotations past it.
TEST(PlaceRun, MatchesTheRunRotatedStepByStep) {
    std::mt19937 random(22);
    PlaceSet scratch;
    for (int round = 0; round < 4030; ++round) {
        // Runs of more than 512 records span blocks of the set of free places.
        const std::size_t size = 1 + random() % (round < 3000 ? 9 : round < 4000 ? 200 : 2500);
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
            const auto length = static_cast<std::uint32_t>(run.size());
            switch (random() % (size > 200 ? 40 : 4)) {
                case 0: rotate(static_cast<std::uint32_t>(random() % length)); break;
                case 1: rotate(length); break;
                case 2: rotate(length * (1 + random() % 3) + random() % 3); break;
                case 3: break;
                default: rotate(random() % 4); break;
            }
        }
        std::vector<std::uint32_t> place = smallerBefore;
        placeRun(place, smaller, scratch);
        for (std::size_t p = 0; p < size; ++p) ASSERT_EQ(place[run[p]], p) << "round " << round << ", size " << size;
    }
}

// A record whose name is empty, short enough to be held inline, or long
// enough to need memory of its own, by its number; the rest of its fields
// carry the number too.
Riik named(std::size_t i) {
    static const char* const kNames[] = {"", "Eesti", "Läti", "Lääne-Virumaa maakond", "x"};
    std::string nimi = kNames[i % 5];
    if (i % 7 == 0) nimi += " Vabariik " + std::to_string(i);
    const auto n = static_cast<std::int32_t>(i);
    return {nimi, static_cast<float>(n), n, static_cast<float>(-n), static_cast<float>(n) / 2};
}

// Moving records by a given order, with every number of lanes and steps of
// look-ahead, against the plain gathered copy. The list is then grown (its
// records moved to new memory) and destroyed: a name whose inline bytes
// were copied without its own move would show there, or under ASan.
TEST(Reorder, MovesEachRecordWholeToItsPlace) {
    std::mt19937 random(5);
    for (int round = 0; round < 600; ++round) {
        const std::size_t size = random() % (round < 400 ? 60 : 5000);
        std::vector<std::uint32_t> from(size);
        for (std::size_t p = 0; p < size; ++p) from[p] = static_cast<std::uint32_t>(p);
        switch (round % 5) {
            case 0: break;  // nothing moves
            case 1:         // exchanges of neighbours only: cycles of two
                for (std::size_t p = 0; p + 1 < size; p += 2)
                    if (random() % 2 == 0) std::swap(from[p], from[p + 1]);
                break;
            case 2: {  // one cycle through every place, in a random order
                std::vector<std::uint32_t> cycle = from;
                std::shuffle(cycle.begin(), cycle.end(), random);
                for (std::size_t p = 0; p < size; ++p) from[cycle[p]] = cycle[(p + 1) % size];
                break;
            }
            default: std::shuffle(from.begin(), from.end(), random); break;
        }
        riigid.clear();
        for (std::size_t i = 0; i < size; ++i) riigid.push_back(named(i));
        const std::vector<Riik> before = riigid;
        const std::vector<std::uint32_t> wanted = from;
        const std::size_t lanes = 1 + random() % (round % 2 == 0 ? 4 : 40);
        const std::size_t depth = 1 + random() % (round % 3 == 0 ? 3 : 70);
        reorder(from, lanes, depth);
        ASSERT_EQ(riigid.size(), size);
        for (std::size_t p = 0; p < size; ++p) {
            const Riik& want = before[wanted[p]];
            ASSERT_EQ(riigid[p].nimi, want.nimi) << "round " << round << ", lanes " << lanes << ", depth " << depth;
            ASSERT_EQ(riigid[p].rahvaarv, want.rahvaarv);
            ASSERT_EQ(riigid[p].pindala, want.pindala);
            ASSERT_EQ(riigid[p].tihedus, want.tihedus);
            ASSERT_EQ(riigid[p].erinevus, want.erinevus);
            ASSERT_EQ(from[p], p);
        }
        riigid.push_back(named(size));
        riigid.shrink_to_fit();
        for (std::size_t p = 0; p < size; ++p) ASSERT_EQ(riigid[p].nimi, before[wanted[p]].nimi);
        riigid.clear();
        riigid.shrink_to_fit();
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
