#pragma once

#include <cstdint>

// x / d: the exact quotient, rounded once to the nearest float (ties to
// even). d takes part as the exact integer; dividing in double and rounding
// again would round twice, which is off in the last place for large d.
// Division by zero follows IEEE: ±inf, or nan for 0 / 0.
float exactQuotient(float x, std::int64_t d);
