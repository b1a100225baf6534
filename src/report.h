#pragma once

#include <string>

#include "riik.h"

// A report line's end: CR LF on Windows, as any console program's lines
// there; LF elsewhere. (The failure message ends in a plain LF everywhere.)
#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif

// The report's lines, each appended to out with its line end.
void appendAverageLine(std::string& out, float tihe, int exponentDigits);
void appendCountryLine(std::string& out, const Riik& riik, int exponentDigits);
