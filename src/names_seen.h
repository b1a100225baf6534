// The names a file has said so far, to tell one said twice: each kept as a 64-bit hash under the run's
// key (hash.h), in a table kept no more than three quarters full, so that memory grows by a hash a name
// and no file can choose names that fall together in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct NamesSeen {
    std::vector<std::uint64_t> slots;  // 0: free
    std::size_t count = 0;
    std::uint64_t probes = 0;  // slots looked at: what the names have cost
};

// Whether the name was seen before; it is seen from now on.
bool seenBefore(NamesSeen& seen, std::string_view name);
