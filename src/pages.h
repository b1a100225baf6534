// Advice to the system on the pages of large blocks of memory: huge pages,
// pages faulted in a stretch at a time, pages given back. Where the system
// has the advice (Linux); elsewhere, and where it fails, nothing happens: the
// program does the same, only its first writes to fresh memory take longer.
#pragma once

#include <cstddef>
#include <cstdint>

// Asks for huge pages for a block of 4 MiB to 256 MiB, before it is filled.
void adviseHugePages(const void* data, std::size_t bytes);

// Faults in, for writing, the pages that lie whole in the block, at once,
// their contents left as they are: a block that is about to be filled all
// through. False where the system has no such advice.
bool faultIn(const void* data, std::size_t bytes);

// A block filled from its start, a little at a time (the list as the
// reading appends to it): its pages faulted in a stretch ahead of the
// filling, never more than kFaultedAhead bytes ahead.
constexpr std::size_t kFaultedAhead = std::size_t{1} << 20;
struct PagesAhead {
    std::uintptr_t block = 0;  // the block's start when last seen
    std::uintptr_t done = 0;   // its pages are faulted in up to here
    bool failed = false;       // the system has no such advice: not asked again
};

// Called as the block fills, often enough that less than half a stretch
// is filled from one call to the next; `filled` of its `capacity` bytes are
// in use. A block of less than 2 MiB is left alone, and so is a block the
// filling has moved to (it grew): the new one is faulted in from its
// filling on.
void faultInAhead(PagesAhead& ahead, const void* data, std::size_t filled, std::size_t capacity);

// Gives the pages faulted in ahead that the filling did not reach back to
// the system, when it is over: the block then holds the memory it would
// have held without. Their bytes, past `filled`, read as zeros after.
void giveBackAhead(const PagesAhead& ahead, const void* data, std::size_t filled);
