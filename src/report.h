// Writing the report: its line end, its lines, and a write that takes all.
#pragma once

#include <cstddef>

// A line's end: CR LF on Windows, as any console program's lines there; LF
// elsewhere.
#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif

// Writes the report to the descriptor: the average line, then a line per
// country of riigid, front to back. Every line is written by a write of its
// own, which is its flush. False when a line could not be written.
bool writeReport(int descriptor, float tihe, int exponentDigits);

// Writes all the bytes, in as many calls as the system takes, waiting where
// a non-blocking descriptor is full; false when it fails, errno saying why:
// EPIPE for a pipe whose reader has gone, on Windows too.
bool writeAll(int descriptor, const char* text, std::size_t size);
