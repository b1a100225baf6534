// A progress line on a terminal: a run that reads for a while says, on standard error, how far it has
// come. Polled from the reading loop at each refill of its buffer (one thread), drawn only where standard
// error is a terminal, never on standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "reader.h"

// What the line says: how much of the input has been read (of its size, when known: 0 is not known) and
// how many countries so far, after "PROGRAM: ", in fewer characters than the terminal has columns (0:
// not known, taken for 80), so that it never wraps: its parts left out from the last where it is too long
// (down to the per cent alone), empty where even that does not fit.
std::string progressText(const char* program, std::uint64_t bytesRead, std::uint64_t size, std::uint64_t countries,
                         std::size_t columns = 0);

// When a line is due, at `elapsed` ms after the start: not before kProgressAfterMs; then at once where it
// was never drawn, else kProgressEveryMs after it was last drawn, erased for other output or not.
constexpr std::int64_t kProgressAfterMs = 2000;
constexpr std::int64_t kProgressEveryMs = 250;
bool progressDue(std::int64_t elapsed, bool drawnBefore, std::int64_t sinceDrawn);

// Whether standard error is a terminal (on Windows: a console), where a progress line is drawn.
bool progressWanted();

// A reading of `size` bytes (0: not known) begins, and `in` tells the line of each refill, when
// standard error is a terminal: then `in.hook` is set, to be left as it is until endProgress. The time
// runs from the first reading that began. `program` names the line; it must outlive the reading.
// Countries are the reading loop's: the records a watcher was handed, else riigid's.
void beginProgress(const char* program, std::uint64_t size, LineInput& in);
// The same, for a reading whose refills another hook sees first: that hook tells each one here.
void beginProgress(const char* program, std::uint64_t size);
void progressRefilled(const LineInput& in);
// Erases the line, where it is drawn, before anything else is written to standard error; the next
// refill due draws it again.
void clearProgress();
// The same before a write to the descriptor, where it writes to the terminal the line is on (standard
// error itself, or standard output on that terminal); elsewhere (a file, a pipe) the line stays.
void clearProgressFor(int descriptor);
// The reading has ended: the line is erased and drawn no more.
void endProgress();
