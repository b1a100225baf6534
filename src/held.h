// Findings held until no earlier one can come, then told in file order: in memory up to a bound, the
// rest in sorted runs in a scratch file of their own, so that memory does not grow with the findings a
// file makes wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "finding.h"

// Findings kept in memory (some 400 bytes each) before they go to the scratch file.
constexpr std::size_t kMostHeldInMemory = 1024;

// Findings written to the scratch file together, in order: where the next one's bytes lie, how many,
// and its place among those held (by line, then in the order they came).
struct HeldRun {
    std::uint64_t at = 0, size = 0, end = 0;
    std::uint64_t line = 0, order = 0;
};

struct HeldFindings {
    std::size_t most = kMostHeldInMemory;  // past this many in memory, they go to the scratch file
    std::vector<Finding> memory;           // in order: by line, then as they came
    std::vector<std::uint64_t> orders;     // the order each of memory came in
    std::uint64_t came = 1;                // findings held so far, and one more: order 0 is holdFirst's
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> scratch{nullptr, std::fclose};
    std::uint64_t written = 0;      // the scratch file's end
    std::uint64_t position = 0;     // where it stands, when `positioned`
    bool positioned = false;        // false: it must be sought before it is read
    std::vector<HeldRun> runs;      // some used up
    std::vector<std::size_t> next;  // the runs not used up, as a heap: the least next finding first
    bool lost = false;              // a finding in the scratch file could not be read back
};

void hold(HeldFindings& held, Finding&& finding);
// Holds a finding before every other held on its line, as if it had come first: before any is released.
void holdFirst(HeldFindings& held, Finding&& finding);
// Hands every held finding on a line up to `through` to tell, in order, and lets it go.
void release(HeldFindings& held, std::uint64_t through, void (*tell)(void* context, const Finding& finding),
             void* context);
// Lets every held finding go, untold.
void dropHeld(HeldFindings& held);
