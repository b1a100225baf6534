// The units' totals, and what they make of a file's countries.
#include "units.h"

#include <algorithm>

#include "judgement.h"

void countUnits(UnitsTotals& totals, const Judgement& judged) {
    if (!judged.clear) return;
    totals.thousands += judged.thousands;
    totals.area += judged.area;
    // Kept apart from the sums, for unitsLook judges one huge country even when the average is
    // plausible.
    totals.most = std::max(totals.most, judged.thousands);
}

UnitsTotals together(const UnitsTotals& a, const UnitsTotals& b) {
    return {a.thousands + b.thousands, a.area + b.area, std::max(a.most, b.most)};
}

// 1365.9 thousand people on 45227 km² come to about 30.2 per km².
double unitsDensity(const UnitsTotals& t) { return t.thousands * 1000 / t.area; }

// The area is tested first, as a total of 0 would give an infinite density and pass for too dense.
bool tooDense(const UnitsTotals& t) { return t.area > 0 && unitsDensity(t) > 10000; }

UnitsLook unitsLook(const UnitsTotals& t) {
    if (tooDense(t) || t.most > 2000000) return UnitsLook::kTooMany;
    if (t.area > 0 && t.thousands > 0 && unitsDensity(t) < 1) return UnitsLook::kTooFew;
    return UnitsLook::kPlausible;
}
