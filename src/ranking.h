#pragma once

// Sets every record's erinevus: its density's absolute difference from the
// average tihe (a nan difference stays nan).
void setDifferences(float tihe);

// Orders riigid by erinevus, smallest first, exactly as the program's
// exchange ordering does, and puts that order in jarjestus (the records stay
// where they are): for each i, every j < i is compared with the record
// currently at i, and the two are exchanged when riigid[i] is strictly
// smaller. That order of ties is part of the report.
void bubbleSort();
