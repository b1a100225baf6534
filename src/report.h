#pragma once

#include <cstdio>

#include "riik.h"

// A line's end: CR LF on Windows, as any console program's lines there; LF
// elsewhere.
#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif

// The report's lines, each written to out and flushed after its line end.
// False when the line could not be written.
bool writeAverageLine(std::FILE* out, float tihe, int exponentDigits);
// The name is written from the record itself: a long one is never copied.
bool writeCountryLine(std::FILE* out, const Riik& riik, int exponentDigits);
