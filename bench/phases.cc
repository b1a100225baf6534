// The instrumented build's phase marks: each writes "phase<TAB>milliseconds
// since the mark before" to standard error (the first: since the program
// was loaded).
#include "phases.h"

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point last = Clock::now();

}  // namespace

void phaseEnds(const char* phase) {
    const Clock::time_point now = Clock::now();
    std::fprintf(stderr, "%s\t%.3f\n", phase, std::chrono::duration<double, std::milli>(now - last).count());
    last = Clock::now();  // the write to standard error is no phase's
}
