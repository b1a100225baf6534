// exactQuotient: a float divided by an integer, rounded once.
#pragma once

#include <cfloat>
#include <cstdint>

// Every float operation is the exact result rounded once to binary32, which
// excess precision (x87 arithmetic, FLT_EVAL_METHOD 2) would break.
#if defined(FLT_EVAL_METHOD)
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be binary32, without excess precision");
#endif

// x / d: the exact quotient, rounded once to the nearest float (ties to
// even). d takes part as the exact integer; dividing in double and rounding
// again would round twice, which is off in the last place for large d.
// Division by zero follows IEEE: ±inf, or nan for 0 / 0.
float exactQuotient(float x, std::int64_t d);
