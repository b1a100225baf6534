// What a file's numbers count: the units the user or a table's header says, the decimal mark its
// numbers show, and whether its countries, so read, make a believable average density. The check, its
// pointer to --fix and --fix itself total their countries here, and judge the totals alike.
#pragma once

#include <cstdint>

struct Units {
    bool people = false;      // populations are people, not thousands (--people)
    bool thousands = false;   // populations are thousands, as the layout counts them (--thousands)
    bool millions = false;    // populations are millions (--millions)
    bool roundAreas = false;  // areas with a fraction are rounded to whole km² (--fix always)
    char decimal = 0;         // the decimal separator the file's numbers show so far
    bool both = false;        // they show both
};

// Whether the units of the populations are said, by a flag or a header.
inline bool unitsSaid(const Units& units) { return units.people || units.thousands || units.millions; }

// The countries said clearly, as their units are read: their populations in thousands, their areas, and
// the largest population.
struct UnitsTotals {
    double thousands = 0, area = 0, most = 0;
};
struct Judgement;
// A country counts when it is said clearly.
void countUnits(UnitsTotals& totals, const Judgement& judged);
// Two sets of countries as one.
UnitsTotals together(const UnitsTotals& a, const UnitsTotals& b);
// The average density they make, people per km² (for no area: infinite, or not a number for no people).
double unitsDensity(const UnitsTotals& totals);

// What the totals make of the countries: a plausible average density, or one below 1 per km² (but for
// populations of 0), or one over 10 000 per km² or a country of over 2 000 000 thousand. The world's is
// about 60.
enum class UnitsLook : std::uint8_t { kPlausible, kTooFew, kTooMany };
UnitsLook unitsLook(const UnitsTotals& totals);
// Whether the average density alone is beyond belief, over 10 000 per km² (the other reason for kTooMany is
// a country of over 2 000 000 thousand).
bool tooDense(const UnitsTotals& totals);
