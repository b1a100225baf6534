// The list of every country read.

#include "riik.h"

std::vector<Riik> riigid;
