// The check's pointer to --fix: whether a file is written in another layout than the report's, and the
// command that writes it in the layout, with the flags its numbers, encoding and columns ask for.
#pragma once

#include <string>

#include "judgement.h"
#include "tags.h"

// What the check has seen of what --fix needs.
struct FixHint {
    UnitsTotals totals;          // of the countries said clearly
    bool unitsSaid = false;      // a table's header says what the populations count
    bool notUtf8 = false;        // a table's bytes are not UTF-8
    bool missing[kFields] = {};  // a table's header names no such column
    std::string encoding;        // the --encoding a file in UTF-16 without a mark needs
};

// The unit flags to choose from, where the check read none of the numbers (a table not in UTF-8 from its
// first bytes, or in UTF-16): --fix needs one unless they are thousands.
inline constexpr const char* kUnitsUnread =
    " (with --people or --millions if the populations count people or millions)";

// A country said clearly counts toward what the populations are.
void hintCountry(FixHint& hint, const Judgement& judged);

// The command that writes the file in the layout: "tihedus-check --fix --people", and after it, where a
// table's header names no column, what to give for it.
std::string fixCommand(const FixHint& hint);
std::string fixColumns(const FixHint& hint);

// Whether a country is written as the layout writes one, but for lines between or out of order, as a
// person's edit leaves them: a <riik> in the list, <nimi>, <rahvaarv> and <pindala> elements with plain
// text, each part on a line of its own.
bool inTheLayout(const TagCountry& country);
