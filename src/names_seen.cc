// The names seen: an open-addressed table of their hashes.
#include "names_seen.h"

#include <algorithm>

#include "hash.h"

namespace {

// Whether the hash is in the table; it is from now on.
bool inTable(std::vector<std::uint64_t>& slots, std::uint64_t h, std::uint64_t& probes) {
    std::size_t at = h & (slots.size() - 1);
    for (; slots[at] != 0; at = (at + 1) & (slots.size() - 1), ++probes)
        if (slots[at] == h) return true;
    slots[at] = h;
    return false;
}

}  // namespace

bool seenBefore(NamesSeen& seen, std::string_view name) {
    if ((seen.count + 1) * 4 > seen.slots.size() * 3) {
        std::vector<std::uint64_t> old(std::max<std::size_t>(seen.slots.size() * 2, 64));
        old.swap(seen.slots);
        for (const std::uint64_t h : old)
            if (h != 0) inTable(seen.slots, h, seen.probes);
    }
    const std::uint64_t h = hashOf(name);
    const bool was = inTable(seen.slots, h != 0 ? h : 1, seen.probes);  // 0 marks a free slot
    seen.count += !was;
    return was;
}
