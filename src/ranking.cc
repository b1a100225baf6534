#include "ranking.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "riik.h"

void setDifferences(float tihe) {
    for (Riik& riik : riigid) {
        float delta = riik.tihedus - tihe;
        if (delta < 0) delta = -delta;
        riik.erinevus = delta;
    }
}

// How the exchange ordering moves records, and how it is computed here in
// O(n log n) instead of its n(n-1)/2 comparisons:
//
// A nan difference compares false both ways, so a record with one never
// moves, and the others are ordered around it as if it were not there.
//
// Among the others, positions 0..i-1 are sorted before the pass for i, so
// they form runs of equal differences. The record v at i is exchanged into
// the first position whose difference is larger than its own: after every
// equal one. The record it displaces is now at i and is compared with the
// rest; it is equal to the rest of its own run, so it passes over it and is
// exchanged into the first position of the next run, and so on. Each pass
// therefore appends v to its run and, in every run with a larger difference,
// moves the first record to the end of that run: a rotation by one.
//
// So a run's final order depends only on the order its records arrived in
// and on how many smaller records arrived between them. Taking the runs
// smallest first, a set of the arrivals seen so far counts those. Replaying
// each run's appends and rotations backwards then places each record
// (placeRun, below). Sorting is a radix sort, and the rest is linear or
// O(log n) per record.
//
// That gives, for each place in the report, the record that ends there; the
// records are then moved there. Positions are kept in 32 bits; the run takes
// no list of 2^32 records or more (192 GiB of records alone).

namespace {

// Counts over 0..size-1 in a Fenwick tree: prefix sums, and the k-th unit
// found and taken, in O(log n).
struct Fenwick {
    std::vector<std::uint32_t> tree;  // 1-based: tree[i] sums the counts (i - lowbit(i), i]
};

void addOne(Fenwick& f, std::size_t index) {
    for (std::size_t i = index + 1; i < f.tree.size(); i += i & (0 - i)) ++f.tree[i];
}

// The sum of the counts at 0..index-1.
std::uint32_t countBelow(const Fenwick& f, std::size_t index) {
    std::uint32_t sum = 0;
    for (std::size_t i = index; i > 0; i -= i & (0 - i)) sum += f.tree[i];
    return sum;
}

// Takes one off the index holding the k-th unit (from 0) and returns that
// index. One descent both finds it and takes one off every node that counts
// it: the nodes where the descent does not step right.
std::size_t takeUnit(Fenwick& f, std::uint32_t k) {
    const std::size_t size = f.tree.size() - 1;
    std::size_t at = 0;
    for (std::size_t step = std::bit_floor(size); step > 0; step /= 2) {
        if (at + step > size) continue;
        if (f.tree[at + step] <= k) {
            at += step;
            k -= f.tree[at];
        } else {
            --f.tree[at + step];
        }
    }
    return at;
}

}  // namespace

// The places are found backwards, from the run as it ends. Invariant: at
// every step, the places not yet taken (`free`, in increasing order), read
// cyclically from the offset-th of them, are the run as it stood at that
// moment, first record to last. Undoing r rotations moves the offset back
// by r; the last record then stands at the free place just before the
// offset, is the one appended last, and takes that place; the run it
// leaves, one shorter, still reads from the same place on, so the offset
// becomes that place's index among the ones left.
//
// The offset is kept in 0..length, where length reads the same as 0 (both
// start at the first free place): the index of the place just taken, at
// most the new length, is then always the new offset, with no case for the
// last place (and the undo may as well test offset > rotations: it gives
// length where >= gives 0). There can be any number of rotations, one per
// smaller record after the append; length of them leave the run as it was,
// so they are reduced below the length, always (reducing them only past the
// length would give the same places, as the undo takes up to length).
//
// Worked: differences W 5, X 5, Y 5, Z 1 (arrival order). The run of 5 is
// W, X, Y (smallerBefore 0, 0, 0); Z, the one smaller record, rotates it
// once after all three: W | W X | W X Y | X Y W.
//
//   step        length  undone  offset  free, read from offset   takes
//   start            3              0   0 1 2  = X Y W
//   Y (j = 2)        3       1      2   2 0 1  = W X Y           index 1: place 1
//   X (j = 1)        2       0      1   2 0    = W X             index 0: place 0
//   W (j = 0)        1       0      0   2      = W               index 0: place 2
//
// X, Y and W end at places 0, 1 and 2: the ordering gives Z, X, Y, W.
void placeRun(std::span<std::uint32_t> run, std::uint32_t smaller, std::vector<std::uint32_t>& scratch) {
    const std::size_t size = run.size();
    Fenwick free{std::move(scratch)};
    free.tree.assign(size + 1, 0);
    for (std::size_t i = 1; i <= size; ++i) free.tree[i] = static_cast<std::uint32_t>(i & (0 - i));  // all free
    std::uint32_t rotationsAfter = smaller;  // every smaller record comes before the run's end
    std::size_t offset = 0;
    for (std::size_t j = size; j-- > 0;) {
        const auto length = static_cast<std::uint32_t>(j + 1);
        const std::uint32_t smallerBefore = run[j];
        const std::uint32_t rotations = (rotationsAfter - smallerBefore) % length;  // since the j-th came
        rotationsAfter = smallerBefore;
        offset = offset >= rotations ? offset - rotations : offset + length - rotations;  // undo them
        const std::size_t last = offset > 0 ? offset - 1 : length - 1;  // where the j-th was appended
        run[j] = static_cast<std::uint32_t>(takeUnit(free, static_cast<std::uint32_t>(last)));
        offset = last;
    }
    scratch = std::move(free.tree);
}

namespace {

// A set of arrivals that counts its members below an index: a bit per
// arrival and a Fenwick tree over words of 64, small enough to stay in cache.
struct CountingSet {
    std::vector<std::uint64_t> bits;
    Fenwick words;
};

CountingSet countingSet(std::size_t size) {
    const std::size_t words = size / 64 + 1;
    return {std::vector<std::uint64_t>(words, 0), Fenwick{std::vector<std::uint32_t>(words + 1, 0)}};
}

void insert(CountingSet& set, std::uint32_t index) {
    set.bits[index / 64] |= std::uint64_t{1} << (index % 64);
    addOne(set.words, index / 64);
}

std::uint32_t countBelow(const CountingSet& set, std::uint32_t index) {
    const std::uint64_t below = set.bits[index / 64] & ((std::uint64_t{1} << (index % 64)) - 1);
    return countBelow(set.words, index / 64) + static_cast<std::uint32_t>(std::popcount(below));
}

// Holes followed side by side, and steps looked ahead, by reorder.
constexpr std::size_t kLanes = 16;
constexpr std::size_t kDepth = 32;

// A key that sorts as the float compares; -0 and +0 become one key.
std::uint32_t orderKey(float difference) {
    const auto bits = std::bit_cast<std::uint32_t>(difference + 0.0f);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Sorts (key << 32 | arrival) values by key, keeping arrivals in order within
// a key: a stable radix sort on the key's four bytes.
void sortByKey(std::vector<std::uint64_t>& values) {
    std::size_t count[4][257] = {};
    for (const std::uint64_t v : values)
        for (int b = 0; b < 4; ++b) ++count[b][((v >> (32 + 8 * b)) & 0xFF) + 1];
    std::vector<std::uint64_t> other(values.size());
    for (int b = 0; b < 4; ++b) {
        const int shift = 32 + 8 * b;
        std::size_t* start = count[b];
        if (start[((values[0] >> shift) & 0xFF) + 1] == values.size()) continue;  // one byte value
        for (int i = 0; i < 256; ++i) start[i + 1] += start[i];
        for (const std::uint64_t v : values) other[start[(v >> shift) & 0xFF]++] = v;
        values.swap(other);
    }
}

}  // namespace

// Each record moves once: a hole follows its cycle of the permutation, and
// each place is filled with the record it wants, whose own place becomes the
// hole. Followed one at a time, every step waits on a cache miss (at 10^7
// records, about one per record), so `lanes` holes are followed side by
// side, in rounds: each lane first looks ahead up to `depth` steps, reading
// the places and touching their records so that the misses of all lanes
// overlap, and only then moves the records, found in cache.
//
// A lane starts at a place whose record is not taken yet: that record goes
// into a hand, to come out when some lane reaches the place that wants it.
// Every place is marked as its own (from[x] = x) once a lane has it, so a
// lane that reaches a marked place has reached such a start: its
// predecessor in the cycle, the only place that wants its record, is the
// lane's own. The lane fills its hole from that start's hand and begins
// anew at the next unmarked place. Each start still waiting for its record
// to be taken out of its hand lies ahead of exactly one lane, so there are
// never more hands in use than lanes.
void reorder(std::vector<std::uint32_t>& from, std::size_t lanes, std::size_t depth) {
    const std::size_t n = from.size();
    if (n < 2 || lanes == 0 || depth == 0) return;
    constexpr std::size_t kFree = std::size_t(-1);
    std::vector<Riik> hand(lanes);
    std::vector<std::size_t> handFor(lanes, kFree);  // the start whose record each holds
    // Lane l's places, the first its hole, the others marked and still
    // holding their records: path[l * (depth + 1) ...], `length` of them.
    struct Lane {
        std::size_t length = 0;  // 0: the lane has ended for good
        std::uint32_t next = 0;  // the place its last place wants
        bool atStart = false;    // next is a start: the round ends it
    };
    std::vector<Lane> lane(lanes);
    std::vector<std::uint32_t> path(lanes * (depth + 1));
    std::size_t cursor = 0;  // every place below it is marked
    const auto begin = [&](std::size_t l) {
        while (cursor < n && from[cursor] == cursor) ++cursor;
        if (cursor == n) {
            lane[l].length = 0;
            return;
        }
        const std::size_t s = cursor++;
        std::size_t h = 0;
        while (handFor[h] != kFree) ++h;
        hand[h] = std::move(riigid[s]);
        handFor[h] = s;
        lane[l] = Lane{1, from[s], false};
        from[s] = static_cast<std::uint32_t>(s);
        path[l * (depth + 1)] = static_cast<std::uint32_t>(s);
    };
    for (std::size_t l = 0; l < lanes; ++l) begin(l);
    std::size_t touched = 0;  // what the look-ahead read from the records: kept, so the reads stay
    for (bool any = true; any;) {
        for (std::size_t step = 0; step < depth; ++step) {
            for (std::size_t l = 0; l < lanes; ++l) {
                Lane& at = lane[l];
                if (at.length == 0 || at.atStart) continue;
                const std::uint32_t y = at.next;
                const std::uint32_t z = from[y];
                if (z == y) {
                    at.atStart = true;
                    continue;
                }
                from[y] = y;
                path[l * (depth + 1) + at.length++] = y;
                at.next = z;
                // A record lies within two cache lines: its first bytes and its last.
                const Riik& record = riigid[y];
                touched += record.nimi.size() + std::bit_cast<std::uint32_t>(record.erinevus);
            }
        }
        any = false;
        for (std::size_t l = 0; l < lanes; ++l) {
            Lane& at = lane[l];
            if (at.length == 0) continue;
            const std::uint32_t* places = &path[l * (depth + 1)];
            for (std::size_t i = 0; i + 1 < at.length; ++i) riigid[places[i]] = std::move(riigid[places[i + 1]]);
            const std::uint32_t hole = places[at.length - 1];
            if (at.atStart) {
                std::size_t h = 0;
                while (handFor[h] != at.next) ++h;
                riigid[hole] = std::move(hand[h]);
                handFor[h] = kFree;
                begin(l);
            } else {
                path[l * (depth + 1)] = hole;
                at.length = 1;
            }
            any = any || at.length > 0;
        }
    }
    volatile std::size_t kept = touched;
    (void)kept;
}

void bubbleSort() {
    // place[a]: the position of the a-th record that can move (its
    // "arrival"); without nan differences, the usual case, that is a itself
    // and place stays empty. sorted: the arrivals by difference, each run of
    // equal differences in arrival order, as (key << 32 | arrival).
    std::vector<std::uint64_t> sorted;
    sorted.reserve(riigid.size());
    for (const Riik& riik : riigid)
        if (!std::isnan(riik.erinevus)) sorted.push_back(std::uint64_t{orderKey(riik.erinevus)} << 32 | sorted.size());
    const bool anyNan = sorted.size() < riigid.size();
    std::vector<std::uint32_t> place;
    if (anyNan) {
        place.reserve(sorted.size());
        for (std::size_t i = 0; i < riigid.size(); ++i)
            if (!std::isnan(riigid[i].erinevus)) place.push_back(static_cast<std::uint32_t>(i));
    }
    const std::size_t n = sorted.size();
    if (n < 2) return;  // nothing moves
    sortByKey(sorted);

    // order[s]: the arrival that ends at sorted position s. Runs are taken
    // smallest first; `seen` holds the arrivals of the runs before, so it
    // counts the smaller arrivals that came before each record of a run.
    std::vector<std::uint32_t> order(n);
    {
        CountingSet seen = countingSet(n);
        std::vector<std::uint32_t> free, run;
        for (std::size_t begin = 0, end; begin < n; begin = end) {
            const std::uint64_t key = sorted[begin] >> 32;
            end = begin + 1;
            while (end < n && sorted[end] >> 32 == key) ++end;
            const std::size_t size = end - begin;
            if (size == 1) {
                order[begin] = static_cast<std::uint32_t>(sorted[begin]);
                insert(seen, order[begin]);
                continue;
            }
            run.resize(size);
            for (std::size_t j = 0; j < size; ++j)
                run[j] = countBelow(seen, static_cast<std::uint32_t>(sorted[begin + j]));
            for (std::size_t j = 0; j < size; ++j) insert(seen, static_cast<std::uint32_t>(sorted[begin + j]));

            placeRun(run, static_cast<std::uint32_t>(begin), free);
            for (std::size_t j = 0; j < size; ++j)
                order[begin + run[j]] = static_cast<std::uint32_t>(sorted[begin + j]);
        }
    }
    std::vector<std::uint64_t>().swap(sorted);

    if (anyNan) {
        // The record at place[order[s]] goes to place[s]; a record with a
        // nan difference keeps its own place.
        std::vector<std::uint32_t> from(riigid.size());
        for (std::size_t p = 0; p < from.size(); ++p) from[p] = static_cast<std::uint32_t>(p);
        for (std::size_t s = 0; s < n; ++s) from[place[s]] = place[order[s]];
        order.swap(from);
    }
    std::vector<std::uint32_t>().swap(place);
    reorder(order, kLanes, kDepth);
}
