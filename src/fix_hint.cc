// What --fix needs, as the check names it.
#include "fix_hint.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

void hintCountry(FixHint& hint, const Judgement& judged) {
    if (!judged.clear) return;
    hint.thousands += judged.thousands;
    hint.area += judged.area;
    hint.most = std::max(hint.most, judged.thousands);
}

std::string fixCommand(const FixHint& hint) {
    std::string command = "tihedus-check --fix";
    const UnitsLook look = hint.unitsSaid ? UnitsLook::kPlausible : unitsLook(hint.thousands, hint.area, hint.most);
    if (look == UnitsLook::kTooMany) command += " --people";
    if (look == UnitsLook::kTooFew) command += " --millions";
    if (!hint.encoding.empty()) command += " --encoding " + hint.encoding;
    if (hint.notUtf8) command += " --encoding windows-1252";
    if (hint.notUtf8 && !hint.unitsSaid && hint.area == 0 && hint.thousands == 0) command += kUnitsUnread;
    return command;
}

std::string fixColumns(const FixHint& hint) {
    static const char* const kColumns[] = {"name", "population", "area"};
    std::string missing, options;
    for (int i = 0; i < kFields; ++i) {
        if (!hint.missing[i]) continue;
        missing += (missing.empty() ? "" : " or ") + std::string(kColumns[i]);
        options += (options.empty() ? "--" : ", --") + std::string(kColumns[i]) + "-column";
    }
    return missing.empty() ? "" : "its header names no " + missing + " column: give its heading with " + options;
}

bool inTheLayout(const TagCountry& t) {
    if (t.cut) return true;  // nothing to tell of its layout
    if (!t.tag.empty() || t.depth != 1) return false;
    std::uint64_t lines[kFields + 2] = {t.line, t.endLine};
    for (int i = 0; i < kFields; ++i) {
        const TagText& v = t.values[i];
        if (!v.present || v.alias != 0 || v.capital || v.attribute || v.markup || v.endLine != v.line) return false;
        lines[i + 2] = v.line;
    }
    std::sort(std::begin(lines), std::end(lines));
    return std::adjacent_find(std::begin(lines), std::end(lines)) == std::end(lines);  // each part on its own line
}
