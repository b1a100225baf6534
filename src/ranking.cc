#include "ranking.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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
// and on how many smaller records arrived between them: counted with a
// Fenwick tree over the ranks of the differences. Replaying each run's
// appends and rotations backwards then places each record: the last record
// appended lands where the rotations after it carried the run's last
// position, and so on, each found among the still free places of the run
// with a second Fenwick tree.

namespace {

// Counts over 0..size-1, with prefix sums and order statistics in O(log n).
struct Fenwick {
    std::vector<std::uint32_t> tree;  // 1-based
};

void addAt(Fenwick& f, std::size_t index, std::uint32_t amount) {
    for (std::size_t i = index + 1; i < f.tree.size(); i += i & (0 - i)) f.tree[i] += amount;
}

void subtractAt(Fenwick& f, std::size_t index) {
    for (std::size_t i = index + 1; i < f.tree.size(); i += i & (0 - i)) --f.tree[i];
}

// The sum of the counts at 0..index-1.
std::uint32_t countBelow(const Fenwick& f, std::size_t index) {
    std::uint32_t sum = 0;
    for (std::size_t i = index; i > 0; i -= i & (0 - i)) sum += f.tree[i];
    return sum;
}

// The index holding the k-th unit (from 0) of the counts.
std::size_t findUnit(const Fenwick& f, std::uint32_t k) {
    std::size_t at = 0;
    for (std::size_t step = std::bit_floor(f.tree.size() - 1); step > 0; step >>= 1) {
        if (at + step < f.tree.size() && f.tree[at + step] <= k) {
            at += step;
            k -= f.tree[at];
        }
    }
    return at;
}

// A key that sorts as the float compares; -0 and +0 become one key.
std::uint32_t orderKey(float difference) {
    const auto bits = std::bit_cast<std::uint32_t>(difference + 0.0f);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

}  // namespace

void bubbleSort() {
    // The records that move, by their positions in the list; "arrival" a is
    // the a-th of them in list order.
    std::vector<std::uint32_t> place;
    place.reserve(riigid.size());
    for (std::size_t i = 0; i < riigid.size(); ++i)
        if (!std::isnan(riigid[i].erinevus)) place.push_back(static_cast<std::uint32_t>(i));
    const std::size_t n = place.size();
    if (n < 2) return;

    // The arrivals sorted by difference, each run in arrival order: (key, arrival).
    std::vector<std::uint64_t> sorted(n);
    for (std::size_t a = 0; a < n; ++a)
        sorted[a] = std::uint64_t{orderKey(riigid[place[a]].erinevus)} << 32 | a;
    std::sort(sorted.begin(), sorted.end());

    // rank[a]: the index of a's run. runStart[r]: where run r begins in sorted
    // order, which is also the number of arrivals with a smaller difference.
    std::vector<std::uint32_t> rank(n);
    std::vector<std::uint32_t> runStart;
    for (std::size_t s = 0; s < n; ++s) {
        if (s == 0 || sorted[s] >> 32 != sorted[s - 1] >> 32) runStart.push_back(static_cast<std::uint32_t>(s));
        rank[sorted[s] & 0xFFFFFFFF] = static_cast<std::uint32_t>(runStart.size() - 1);
    }
    runStart.push_back(static_cast<std::uint32_t>(n));

    // smallerBefore[a]: the arrivals before a with a smaller difference, each
    // of which rotated a's run once.
    std::vector<std::uint32_t> smallerBefore(n);
    {
        Fenwick seen{std::vector<std::uint32_t>(runStart.size(), 0)};
        for (std::size_t a = 0; a < n; ++a) {
            smallerBefore[a] = countBelow(seen, rank[a]);
            addAt(seen, rank[a], 1);
        }
    }

    // order[s]: the arrival that ends at sorted position s.
    std::vector<std::uint32_t> order(n);
    Fenwick free;
    for (std::size_t r = 0; r + 1 < runStart.size(); ++r) {
        const std::size_t begin = runStart[r], size = runStart[r + 1] - begin;
        free.tree.assign(size + 1, 0);
        for (std::size_t i = 1; i <= size; ++i) free.tree[i] = static_cast<std::uint32_t>(i & (0 - i));
        // Replay backwards. The free places, in increasing order, read from
        // `offset` on (cyclically), are the run as it stood at that moment.
        std::uint64_t rotationsAfter = begin;  // smaller arrivals in all, before the end
        std::size_t offset = 0;
        for (std::size_t j = size; j-- > 0;) {
            const std::uint32_t a = static_cast<std::uint32_t>(sorted[begin + j] & 0xFFFFFFFF);
            const std::size_t length = j + 1;
            const std::size_t rotations = static_cast<std::size_t>((rotationsAfter - smallerBefore[a]) % length);
            rotationsAfter = smallerBefore[a];
            offset = (offset + length - rotations) % length;  // undo the rotations
            const std::size_t last = (offset + length - 1) % length;  // where a was appended
            const std::size_t spot = findUnit(free, static_cast<std::uint32_t>(last));
            subtractAt(free, spot);
            order[begin + spot] = a;
            if (length > 1) offset = last % (length - 1);
        }
    }

    // Move the records: the one at place[order[s]] goes to place[s], one cycle
    // of the permutation at a time.
    for (std::size_t s = 0; s < n; ++s) {
        if (order[s] == s) continue;
        Riik carried = std::move(riigid[place[s]]);
        std::size_t to = s;
        while (order[to] != s) {
            const std::size_t from = order[to];
            riigid[place[to]] = std::move(riigid[place[from]]);
            order[to] = static_cast<std::uint32_t>(to);
            to = from;
        }
        riigid[place[to]] = std::move(carried);
        order[to] = static_cast<std::uint32_t>(to);
    }
}
