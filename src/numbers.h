// Transitional: the old name of quotient.h, for src/main.cc until it includes quotient.h; remove then.
#pragma once
#include "quotient.h"
