// Advice on pages: madvise where the system has it, nothing elsewhere.
//
// Why: memory the program takes from the system comes as pages that are
// made only when first written, each then a page fault of its own, and a
// page fault costs more than making the page (here, in a virtual machine,
// about a microsecond more). Ten million records fill some 120 000 small
// pages of list and the ordering's arrays another 50 000: faulted in a
// stretch at a time instead, the run took 0.96 to 0.99 times as long.

#include "pages.h"

#include <algorithm>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

#ifdef __linux__
[[maybe_unused]] std::uintptr_t at(const void* data) { return reinterpret_cast<std::uintptr_t>(data); }

std::uintptr_t pageSize() {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return page;
}

std::uintptr_t pageUp(std::uintptr_t at) { return (at + pageSize() - 1) / pageSize() * pageSize(); }
std::uintptr_t pageDown(std::uintptr_t at) { return at / pageSize() * pageSize(); }

// The advice for the whole pages of [begin, end) (to page boundaries
// inside it); true when there are none.
[[maybe_unused]] bool advise(std::uintptr_t begin, std::uintptr_t end, int advice) {
    begin = pageUp(begin);
    end = pageDown(end);
    return end <= begin || madvise(reinterpret_cast<void*>(begin), end - begin, advice) == 0;
}
#endif

}  // namespace

// For the list before it is filled: a million records fill some 12 000
// small pages, each a page fault of its own. Not past 256 MiB: a huge page
// is zeroed, and where the system must first free or compact memory for it
// (or, in a virtual machine, have the host back it anew, as after another
// large program has ended) it waits for all of it at once; at ten million
// records that cost a second more than small pages took.
void adviseHugePages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    constexpr std::size_t kMostHuge = std::size_t{256} << 20;
    if (bytes < 2 * kHuge || bytes > kMostHuge) return;
    advise(at(data), at(data) + bytes, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// MADV_POPULATE_WRITE (Linux 5.14): the pages are made as a write would
// make them, without the fault; a page already there is left as it is.
bool faultIn(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    return advise(at(data), at(data) + bytes, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
    return false;
#endif
}

void faultInAhead(PagesAhead& ahead, const void* data, std::size_t filled, std::size_t capacity) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (ahead.failed || capacity < (std::size_t{2} << 20)) return;
    const std::uintptr_t end = pageDown(at(data) + capacity);
    const std::uintptr_t from = std::min(end, pageUp(at(data) + filled));  // the page the filling is in is there
    if (at(data) != ahead.block || ahead.done < from) {
        ahead.block = at(data);
        ahead.done = from;
    }
    if (ahead.done >= end || ahead.done - from >= kFaultedAhead / 2) return;
    const std::uintptr_t to = std::min(end, from + kFaultedAhead);
    if (!advise(ahead.done, to, MADV_POPULATE_WRITE)) {
        ahead.failed = true;
        return;
    }
    ahead.done = to;
#else
    (void)ahead;
    (void)data;
    (void)filled;
    (void)capacity;
#endif
}

void giveBackAhead(const PagesAhead& ahead, const void* data, std::size_t filled) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (at(data) == ahead.block) advise(at(data) + filled, ahead.done, MADV_DONTNEED);
#else
    (void)ahead;
    (void)data;
    (void)filled;
#endif
}
