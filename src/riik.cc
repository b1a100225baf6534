#include "riik.h"

std::vector<Riik> riigid;
