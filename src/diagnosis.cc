// Why the two readings of a country part, told as the finding where they do.
#include "diagnosis.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "format.h"
#include "hash.h"

using K = FindingKind;

Layout layoutOf(const TagCountry& t) {
    return {{t.line, t.values[0].line, t.values[1].line, t.values[2].line, t.endLine}, t.values[2].endLine};
}

std::uint64_t lastLine(const ReadCountry& r) { return *std::max_element(std::begin(r.lines), std::end(r.lines)); }

bool sameName(const ReadCountry& r, std::string_view text) {
    if (!r.nameCut) return r.riik.nimi == text;
    return text.size() == r.nameLength && text.starts_with(r.riik.nimi) && hashOf(text) == r.nameHash;
}

namespace {

// The end tag of the file's list, as the file would write it.
std::string listEndTag(const TagFile& file) {
    return "</" + (file.listTag.empty() ? std::string("riigid") : file.listTag) + ">";
}

// What the report reads as value i, as shown.
std::string readValue(const ReadCountry& r, int i) {
    if (i == 0) return kept(r.riik.nimi);
    return i == 1 ? plainNumber(r.riik.rahvaarv) : std::to_string(r.riik.pindala);
}

// What the report reads of value i, and from which line, in a finding.
void withRead(const Around& around, const ReadCountry& r, int i, Finding& f, int slot = 0) {
    nameLine(around.lines, f, slot, r.lines[i + 1]);
    f.read = readValue(r, i);
}

// Whether lines from..to hold a value, or may: some are no longer known.
bool holdValues(const Around& around, std::uint64_t from, std::uint64_t to) {
    if (around.scan.open != OpenMarkup::kNone && to >= around.scan.openLine) return true;  // swallowed, so far
    for (std::uint64_t n = from; n <= to; ++n) {
        const SeenLine* line = seenLine(around.lines, n);
        // Without the line that ends it, markup begun before the lines swallows what follows.
        if (line == nullptr || line->values || (line->endsMarkupOf != 0 && line->endsMarkupOf < from)) return true;
    }
    return false;
}

// Where the report's lines and the file's part, when the country opens elsewhere than the report's
// group: the first line where they do, and what to change there.
Finding shift(const Around& around, const ReadCountry& r, const SaidCountry& s) {
    const TagCountry& t = s.tags;
    const TagFile& file = around.file;
    const std::uint64_t opening = r.lines[0];
    if (opening < t.line) {
        if (r.first && file.listLine > 1 && file.listLine >= opening && file.listLine < t.line) {
            Finding f = findingAt(K::kListLater, 1);
            nameLine(around.lines, f, 0, file.listLine);
            nameLine(around.lines, f, 1, 1);
            f.count = file.listLine - 1;
            return f;
        }
        if (file.listEndLine != 0 && file.listEndLine >= opening && file.listEndLine < t.line) {
            Finding f = findingAt(K::kListEnd, file.listEndLine);
            nameLine(around.lines, f, 0, file.listEndLine);
            f.fix = listEndTag(file);
            return f;
        }
        Finding f =
            findingAt(holdValues(around, opening, t.line - 1) ? K::kLinesTooManyValues : K::kLinesTooMany, opening);
        nameLine(around.lines, f, 0, opening);
        nameLine(around.lines, f, 1, r.lines[1]);
        f.count = t.line - opening;
        return f;
    }
    if (t.line == 1) return findingAt(K::kOpensOnLine1, 1);
    Finding f = findingAt(K::kLinesMissing, t.line);
    f.count = opening - t.line;
    const Layout& p = around.previous;
    for (int i = 0; p.parts[0] != 0 && p.parts[4] < t.line && i + 1 < 5; ++i) {
        const std::uint64_t a = i == 3 ? p.areaEnd : p.parts[i];
        if (a == 0 || a != p.parts[i + 1]) continue;
        f.kind = K::kTwoOnALine;
        f.line = a;
        f.other = i;
        f.lines[0] = t.line;
        return f;
    }
    nameLine(around.lines, f, 0, t.line);
    f.other = roleOf(around.lines, t.line);
    return f;
}

}  // namespace

// What the file says wrongly by itself, with what the report reads there; kind kCount when nothing.
Finding fileProblem(const Around& around, const SaidCountry& s, const ReadCountry* r) {
    Finding f = problemOf(s.tags, s.judged);
    const int i = f.field;
    const bool onItsLine = r != nullptr && i >= 0 && r->lines[i + 1] == f.line;
    switch (f.kind) {
        case K::kCut:
            if (r == nullptr) f.kind = K::kCutUnread;
            break;
        case K::kMissing:
            if (r != nullptr && r->lines[i + 1] != 0) {
                f.kind = K::kMissingRead;
                withRead(around, *r, i, f);
            }
            break;
        case K::kAreaNotWhole:
        case K::kAreaBeyond:
        case K::kNotNumber:
        case K::kAmbiguous:
        case K::kWrongUnit:
            if (onItsLine) f.read = readValue(*r, i);
            break;
        default: break;
    }
    return f;
}

// A value the report reads from the line the file writes it on, but other than the file says.
Finding valueSlip(const ReadCountry& r, const SaidCountry& s) {
    const TagText& nimi = s.tags.values[0];
    if (!sameName(r, nimi.text)) {
        Finding f = findingAt(K::kNameSlip, r.lines[1]);
        f.field = 0;
        f.said = kept(nimi.text);
        f.read = kept(r.riik.nimi);
        f.fix = "<nimi>" + kept(nimi.text, kQuotedFixBytes) + "</nimi>";
        if (nimi.text.find_first_of("<\n") != std::string::npos) {
            f.kind = K::kNameHoldsBreak;
        } else if (nimi.endLine != nimi.line) {
            f.kind = K::kNameRunsOn;
            f.lines[0] = nimi.endLine;
        } else if (nimi.markup) {
            f.kind = K::kNameMarkup;
        }
        return f;
    }
    const bool population = r.riik.rahvaarv != s.judged.people;
    const TagNumber& n = s.judged.numbers[population ? 0 : 1];
    Finding f = findingAt(population ? K::kPopulationSlip : K::kAreaSlip, r.lines[population ? 2 : 3]);
    f.field = population ? 1 : 2;
    f.said = s.tags.values[f.field].text;
    f.meant = population ? peopleText(n) : std::to_string(s.judged.area);
    f.read = readValue(r, f.field);
    f.fix = population ? populationLine(n) : areaLine(n);
    const Rounded whole = roundedTo(n, population ? 1 : 0);
    if (!fits32Bits(whole.whole, n.negative && !population))
        f.kind = population ? K::kPopulationBeyond : K::kAreaSlipBeyond;
    else if (population && n.negative)
        f.kind = K::kPopulationBelowZero;
    else if (population && hasDigitsBeyond(n, 1))
        f.kind = K::kPopulationRound;
    else if (!population && n.decimals > 0)
        f.kind = K::kAreaSlipFraction;
    return f;
}

// Why the report's lines and the file's part: the first line where they do, and what to change there.
Finding whereTheyPart(const Around& around, const ReadCountry& r, const SaidCountry& s) {
    const TagCountry& t = s.tags;
    if (r.lines[0] != t.line) return shift(around, r, s);
    for (int i = 0; i < kFields; ++i) {  // the country opens where the report's group does: a part within it
        const std::uint64_t rl = r.lines[i + 1], fl = t.values[i].line;
        if (rl == fl) continue;
        Finding f = findingAt(K::kValueEarly, fl);
        f.field = i;
        if (fl < rl) {
            withRead(around, r, i, f);
            return f;
        }
        // The report reads line rl as this value; the file has it further on.
        if (i > 0 && t.values[i - 1].endLine >= rl) {
            f = findingAt(K::kValueOverLines, t.values[i - 1].line);
            f.field = i - 1;
            f.other = i;
            f.lines[0] = t.values[i - 1].endLine;
            nameLine(around.lines, f, 1, rl);
            return f;
        }
        for (int j = i + 1; j < kFields; ++j)
            if (t.values[j].line == rl) {
                f = findingAt(K::kValueOrder, rl);
                f.field = i;
                f.other = j;
                f.lines[0] = fl;
                f.read = readValue(r, i);
                return f;
            }
        const SeenLine* line = seenLine(around.lines, rl);
        const bool endsMarkup = line != nullptr && !line->values && line->endsMarkupOf != 0 && line->endsMarkupOf < rl;
        f = findingAt(endsMarkup                   ? K::kLineTooManyMarkupEnd
                      : holdValues(around, rl, rl) ? K::kLineTooManyValue
                                                   : K::kLineTooMany,
                      rl);
        f.field = i;
        withRead(around, r, i, f);
        if (endsMarkup) f.lines[1] = line->endsMarkupOf;
        return f;
    }
    // The values' lines are the report's; the country differs all the same (a country that encloses its
    // values oddly).
    return valueSlip(r, s);
}

// A country the report reads that the file does not have.
Finding madeUpCountry(const Around& around, const ReadCountry& r) {
    Finding f = findingAt(K::kMadeUp, r.lines[0]);
    f.field = 0;
    f.read = kept(r.riik.nimi);
    f.lines[0] = lastLine(r);
    nameLine(around.lines, f, 1, r.lines[1]);
    const TagFile& file = around.file;
    if (file.listEndLine != 0 && file.listEndLine <= lastLine(r) && around.reportEnd != file.listEndLine) {
        f.kind = K::kMadeUpListEnd;
        nameLine(around.lines, f, 2, file.listEndLine);
        f.fix = listEndTag(file);
    } else if (holdValues(around, r.lines[0], lastLine(r))) {
        f.kind = K::kMadeUpValues;
    }
    return f;
}

// A country of the file that the report does not read.
Finding unreadCountry(const Around& around, const TagCountry& t) {
    Finding f = findingAt(K::kUnread, t.line);
    f.field = 0;
    f.said = kept(t.values[0].text);
    if (t.line == 1) {
        f.kind =
            seenLine(around.lines, 1) != nullptr && seenLine(around.lines, 1)->cr ? K::kUnreadLine1CR : K::kUnreadLine1;
    } else if (around.reportEnd != 0 && t.line >= around.reportEnd) {
        f.kind = around.reportEnd != around.file.listEndLine ? K::kUnreadAfterSlash
                 : t.afterList                               ? K::kUnreadAfterList
                                                             : K::kUnreadAfterEnd;
        nameLine(around.lines, f, 0, around.reportEnd);
        f.fix = listEndTag(around.file);
        // The country before ends where the report ends the list: lines too many after its values.
        const Layout& before = around.previous;
        const std::uint64_t values = std::max(before.parts[3], before.areaEnd);
        if (f.kind == K::kUnreadAfterSlash && before.parts[4] == around.reportEnd && before.parts[3] != 0 &&
            values < around.reportEnd) {
            if (before.areaEnd + 1 == around.reportEnd && before.areaEnd > before.parts[3]) {
                f.kind = K::kUnreadAfterAreaEnd;
                nameLine(around.lines, f, 1, before.areaEnd);
                f.lines[2] = before.parts[3];
            } else if (values + 1 < around.reportEnd && !holdValues(around, values + 1, around.reportEnd - 1)) {
                f.kind = K::kUnreadAfterLinesTooMany;
                nameLine(around.lines, f, 1, values + 1);
                f.lines[2] = around.reportEnd - 1;
                f.count = around.reportEnd - 1 - values;
            }
        }
    } else if (t.cut) {
        f.kind = K::kUnreadCut;
    }
    return f;
}
