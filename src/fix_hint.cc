// What --fix needs, as the check names it.
#include "fix_hint.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "values.h"

// The totals add up over the calls, and fixCommand chooses its unit flag from them, so the
// countries must be counted before the command is asked for.
void hintCountry(FixHint& hint, const Judgement& judged) { countUnits(hint.totals, judged); }

std::string fixCommand(const FixHint& hint) {
    std::string command = "tihedus-check --fix";
    // A header that says the units settles them: the totals are not looked at, and no unit flag is
    // added.
    const UnitsLook look = hint.unitsSaid ? UnitsLook::kPlausible : unitsLook(hint.totals);
    if (look == UnitsLook::kTooMany) command += " --people";
    if (look == UnitsLook::kTooFew) command += " --millions";
    if (!hint.encoding.empty()) command += " --encoding " + hint.encoding;
    if (hint.notUtf8) command += " --encoding windows-1252";
    if (hint.notUtf8 && !hint.unitsSaid && hint.totals.area == 0 && hint.totals.thousands == 0) command += kUnitsUnread;
    return command;
}

// Both lists grow in step, the names joined by "or" and the options by commas; with no column
// missing the result is empty.
std::string fixColumns(const FixHint& hint) {
    std::string missing, options;
    for (int i = 0; i < kFields; ++i) {
        if (!hint.missing[i]) continue;
        missing += (missing.empty() ? "" : " or ") + std::string(kValueNames[i]);
        options += (options.empty() ? "" : ", ") + std::string(kColumnOptions[i]);
    }
    return missing.empty() ? "" : "its header names no " + missing + " column: give its heading with " + options;
}

bool inTheLayout(const TagCountry& t) {
    if (t.cut) return true;  // nothing to tell of its layout
    if (!t.tag.empty() || t.depth != 1) return false;
    // The lines of the country's two tags and of its values are sorted, so that a shared line
    // shows as equal neighbours whatever the order: 2, 6, 3, 5, 4 passes, 2, 6, 3, 3, 4 does not.
    std::uint64_t lines[kFields + 2] = {t.line, t.endLine};
    for (int i = 0; i < kFields; ++i) {
        const TagText& v = t.values[i];
        if (!v.present || v.alias != 0 || v.capital || v.attribute || v.markup || v.endLine != v.line) return false;
        lines[i + 2] = v.line;
    }
    std::sort(std::begin(lines), std::end(lines));
    return std::adjacent_find(std::begin(lines), std::end(lines)) == std::end(lines);  // each part on its own line
}
