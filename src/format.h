// The report's number format.
#pragma once

#include <cstddef>
#include <string>

// Room for the longest number text, "-1.17549e-038", and more.
constexpr std::size_t kNumberTextSize = 24;

// The exponent's least number of digits: 3, or 2 when the setting (the
// value of PRINTF_EXPONENT_DIGITS, or null when unset) starts with 0, 1 or 2.
int exponentDigits(const char* setting);

// Writes value in the report's number format: the general notation with six
// significant digits ("%.6g"), the exponent padded to at least `digits`
// digits, nan without a sign, inf, -inf and -0. Returns the length written
// to out, which has room for kNumberTextSize characters.
std::size_t formatNumber(float value, int digits, char* out);

// The same as a text, for a message.
std::string numberText(float value, int digits);

// A count of people as a message shows it: a plain integer (1365900, not 1.3659e+006), the float's exact
// value; the shortest decimal that reads back as it where it has a fraction; nan, inf and -inf as above.
std::string plainNumber(float value);
