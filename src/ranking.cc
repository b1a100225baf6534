// The ordering of the list by difference, in O(n log n) with the exchange
// ordering's own order of ties, and the move of the records into it.

#include "ranking.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "pages.h"
#include "phases.h"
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
// O(log n) per record. Both sets, of arrivals and of a run's free places,
// are a bit per place with a Fenwick tree over words (PlaceSet): at 10^7
// records the set of arrivals takes 1.9 MB, near enough to stay in cache;
// and where the next member wanted lies a few words from the last, as in
// a run rotated once between appends, it is read there, without the tree.
//
// That gives, for each place in the report, the record that ends there; the
// records are then moved there. Positions are kept in 32 bits; the run takes
// no list of 2^32 records or more (192 GiB of records alone).

namespace {

// Fenwick trees over counts 0..size-1, kept 1-based in tree[1..size]:
// tree[i] sums the counts (i - lowbit(i), i]. Prefix sums and the place of
// the k-th unit in O(log n).
void add(std::vector<std::uint32_t>& tree, std::size_t index, std::uint32_t amount) {
    for (std::size_t i = index + 1; i < tree.size(); i += i & (0 - i)) tree[i] += amount;
}

// The sum of the counts at 0..index-1.
std::uint32_t countBelow(const std::vector<std::uint32_t>& tree, std::size_t index) {
    std::uint32_t sum = 0;
    for (std::size_t i = index; i > 0; i -= i & (0 - i)) sum += tree[i];
    return sum;
}

// The index holding the k-th unit (from 0); k is left as the unit's rank
// within it.
std::size_t findUnit(const std::vector<std::uint32_t>& tree, std::uint32_t& k) {
    const std::size_t size = tree.size() - 1;
    std::uint32_t rank = k;  // not k itself: it would be reread after every load
    std::size_t at = 0;
    for (std::size_t step = std::bit_floor(size); step > 0; step /= 2)
        if (at + step <= size && tree[at + step] <= rank) {
            at += step;
            rank -= tree[at];
        }
    k = rank;
    return at;
}

// Byte by byte, how many bits of a word are set: each byte holds its own
// count.
std::uint64_t byteCounts(std::uint64_t word) {
    word -= (word >> 1) & 0x5555555555555555u;
    word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
    return (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

}  // namespace

// std::popcount without the processor's own instruction assumed (a plain
// x86-64 build) is a library call: this is its body, inline (2 to 12 % of
// the ranking's replay, measured).
unsigned bitCount(std::uint64_t word) { return static_cast<unsigned>((byteCounts(word) * kEveryByte) >> 56); }

// Byte i of `sums` counts the bits of bytes 0..i (at most 64, so no byte
// carries into the next): the bytes whose sum is at most k come first, and
// how many there are is the bit's byte; within it, at most 7 steps. (A
// search by halves with bitCount took a third longer in the replay.)
unsigned selectBit(std::uint64_t word, std::uint32_t k) {
    const std::uint64_t sums = byteCounts(word) * kEveryByte;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const std::uint64_t atMostK = ((k * kEveryByte | kHigh) - sums) & kHigh;
    const auto byte = static_cast<unsigned>(((atMostK >> 7) * kEveryByte) >> 56);
    auto rest = k - static_cast<std::uint32_t>(((sums << 8) >> (8 * byte)) & 0xFF);
    std::uint64_t bits = (word >> (8 * byte)) & 0xFF;
    for (; rest > 0; --rest) bits &= bits - 1;
    return 8 * byte + static_cast<unsigned>(std::countr_zero(bits));
}

namespace {

// A PlaceSet holding none of the places 0..size-1, or all of them.
void makeEmpty(PlaceSet& set, std::size_t size) {
    set.bits.assign(size / 64 + 1, 0);
    set.words.assign(set.bits.size() + 1, 0);
}

void makeFull(PlaceSet& set, std::size_t size) {
    set.bits.assign(size / 64 + 1, ~std::uint64_t{0});
    set.bits.back() = (std::uint64_t{1} << (size % 64)) - 1;
    const std::size_t words = set.bits.size();
    set.words.assign(words + 1, 0);
    for (std::size_t i = 1; i <= words; ++i) {  // each word's count, passed up the tree: O(words)
        set.words[i] += i < words ? 64 : static_cast<std::uint32_t>(size % 64);
        const std::size_t up = i + (i & (0 - i));
        if (up <= words) set.words[up] += set.words[i];
    }
}

void insert(PlaceSet& set, std::size_t place) {
    set.bits[place / 64] |= std::uint64_t{1} << (place % 64);
    add(set.words, place / 64, 1);
}

void remove(PlaceSet& set, std::size_t place) {
    set.bits[place / 64] &= ~(std::uint64_t{1} << (place % 64));
    add(set.words, place / 64, std::uint32_t(-1));
}

std::uint32_t countBelow(const PlaceSet& set, std::size_t place) {
    const std::uint64_t below = set.bits[place / 64] & ((std::uint64_t{1} << (place % 64)) - 1);
    return countBelow(set.words, place / 64) + bitCount(below);
}

// How many members lie in [from, to): read word by word, for places close
// together.
std::uint32_t countBetween(const PlaceSet& set, std::size_t from, std::size_t to) {
    const std::size_t last = to / 64;
    std::uint64_t word = set.bits[from / 64] & ~((std::uint64_t{1} << (from % 64)) - 1);
    std::uint32_t sum = 0;
    for (std::size_t w = from / 64; w < last; word = set.bits[++w]) sum += bitCount(word);
    return sum + bitCount(word & ((std::uint64_t{1} << (to % 64)) - 1));
}

// The k-th member (from 0).
std::size_t memberAt(const PlaceSet& set, std::uint32_t k) {
    const std::size_t word = findUnit(set.words, k);
    return word * 64 + selectBit(set.bits[word], k);
}

constexpr std::size_t kNone = std::size_t(-1);

// The count-th member before place (cyclically: before the first comes the
// last), looked for in the few words up to place only: kNone when it lies
// further. place is not a member. A walk that comes round to place's word
// again finds the member above place: count is at most the set's size.
std::size_t memberBefore(const PlaceSet& set, std::size_t place, std::uint32_t count) {
    constexpr std::size_t kMostWords = 8;
    std::size_t w = place / 64;
    std::uint64_t word = set.bits[w] & ((std::uint64_t{1} << (place % 64)) - 1);
    for (std::size_t seen = 0; seen <= kMostWords; ++seen) {
        const unsigned here = bitCount(word);
        if (here >= count) return w * 64 + selectBit(word, here - count);
        count -= here;
        w = w > 0 ? w - 1 : set.bits.size() - 1;
        word = set.bits[w];
    }
    return kNone;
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
void placeRun(std::span<std::uint32_t> run, std::uint32_t smaller, PlaceSet& free) {
    const std::size_t size = run.size();
    makeFull(free, size);
    std::uint32_t rotationsAfter = smaller;  // every smaller record comes before the run's end
    std::size_t offset = 0;
    std::size_t taken = kNone;  // the place taken last
    for (std::size_t j = size; j-- > 0;) {
        const auto length = static_cast<std::uint32_t>(j + 1);
        const std::uint32_t smallerBefore = run[j];
        const std::uint32_t rotations = (rotationsAfter - smallerBefore) % length;  // since the j-th came
        rotationsAfter = smallerBefore;
        offset = offset >= rotations ? offset - rotations : offset + length - rotations;  // undo them
        const std::size_t last = offset > 0 ? offset - 1 : length - 1;                    // where the j-th was appended
        // That free place is the (rotations + 1)-th before the one taken
        // last: found near it when it is near, else by its index. Past a
        // word's worth of rotations the walk seldom ends in time: not tried.
        std::size_t place = taken != kNone && rotations < 64 ? memberBefore(free, taken, rotations + 1) : kNone;
        if (place == kNone) place = memberAt(free, static_cast<std::uint32_t>(last));
        remove(free, place);
        run[j] = static_cast<std::uint32_t>(place);
        taken = place;
        offset = last;
    }
}

namespace {

// Holes followed side by side, and steps looked ahead, by reorder.
constexpr std::size_t kLanes = 16;
constexpr std::size_t kDepth = 32;

// Room for n elements, their pages faulted in at once: a work array about
// to be written all through (pages.h says why).
template <typename T>
void reserveFaultedIn(std::vector<T>& array, std::size_t n) {
    array.reserve(n);
    faultIn(array.data(), n * sizeof(T));
}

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
    std::vector<std::uint64_t> other;
    reserveFaultedIn(other, values.size());
    other.resize(values.size());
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
                // Its first field and its last: the cache lines the record
                // lies in (a record of 48 bytes lies in at most two).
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
    reserveFaultedIn(sorted, riigid.size());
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
    phaseEnds("keys");
    sortByKey(sorted);
    phaseEnds("sort");

    // order[s]: the arrival that ends at sorted position s. Runs are taken
    // smallest first; `seen` holds the arrivals of the runs before, so it
    // counts the smaller arrivals that came before each record of a run.
    std::vector<std::uint32_t> order;
    reserveFaultedIn(order, n);
    order.resize(n);
    {
        PlaceSet seen, free;
        makeEmpty(seen, n);
        std::vector<std::uint32_t> run;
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
            // The run's arrivals rise: the count below one is the count
            // below the one before and those between, when they are close.
            run.resize(size);
            std::size_t before = 0;
            std::uint32_t below = 0;
            for (std::size_t j = 0; j < size; ++j) {
                const auto arrival = static_cast<std::uint32_t>(sorted[begin + j]);
                below = j > 0 && arrival - before <= 512 ? below + countBetween(seen, before, arrival)
                                                         : countBelow(seen, arrival);
                run[j] = below;
                before = arrival;
            }
            for (std::size_t j = 0; j < size; ++j) insert(seen, static_cast<std::uint32_t>(sorted[begin + j]));

            placeRun(run, static_cast<std::uint32_t>(begin), free);
            for (std::size_t j = 0; j < size; ++j)
                order[begin + run[j]] = static_cast<std::uint32_t>(sorted[begin + j]);
        }
    }
    std::vector<std::uint64_t>().swap(sorted);
    phaseEnds("ties");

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
    phaseEnds("move");
}
