// Where each phase of a run ends, for the benchmark's instrumented build
// (bench/phases.sh, TIHEDUS_PHASES): there each mark writes the time since
// the one before to standard error; in every other build a mark is nothing.
#pragma once

#ifdef TIHEDUS_PHASES
void phaseEnds(const char* phase);
#else
inline void phaseEnds(const char*) {}
#endif
