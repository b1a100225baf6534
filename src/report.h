#pragma once

#include <string>

#include "riik.h"

// The report's lines, each appended to out with its line end.
void appendAverageLine(std::string& out, float tihe, int exponentDigits);
void appendCountryLine(std::string& out, const Riik& riik, int exponentDigits);
