// The diagnosis of a country the two readings of a file do not agree on: why the report reads it other
// than the file says, told as one finding at the first line where they part. The pairing of the readings
// (check.cc) decides which countries those are; this says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "finding.h"
#include "judgement.h"
#include "lines_seen.h"
#include "riik.h"
#include "tags.h"

// A country as the report reads it, and the lines it reads it from.
struct ReadCountry {
    Riik riik;  // a name of a line longer than the reader's buffer only its first bytes, past kKeptOfName
    std::uint64_t lines[5] = {};  // its opening line, name, population, area and closing line
    bool first = false;           // the report's first country
    bool nameCut = false;         // the name is longer than riik.nimi: its length and hash tell it
    std::uint64_t nameLength = 0, nameHash = 0;
};

// What is kept of a name the report reads from a line that streams past: what a message quotes of it. The
// tags' reading holds the name whole, and it is compared by its length and hash, so that a name of
// gigabytes is held once.
constexpr std::size_t kKeptOfName = kQuotedBytes + 4;

// Whether the report reads the name as the text.
bool sameName(const ReadCountry& read, std::string_view text);

// A country as the file says it, judged.
struct SaidCountry {
    TagCountry tags;
    Judgement judged;
};

// Where a country's parts stand in the file: the lines of its start tag, its three values (and the
// area's end) and its end tag.
struct Layout {
    std::uint64_t parts[5] = {};
    std::uint64_t areaEnd = 0;
};
Layout layoutOf(const TagCountry& country);
std::uint64_t lastLine(const ReadCountry& country);

// What a diagnosis looks at around the countries: the last lines read, the file as its tags say it so
// far and the scanner's markup left open, the line the report ended the list at (0: none yet), and the
// country of the file paired before.
struct Around {
    const LinesSeen& lines;
    const TagFile& file;
    const MarkupScan& scan;
    std::uint64_t reportEnd;
    const Layout& previous;
};

// What the file says wrongly by itself, with what the report reads there (r: the country it reads in its
// place, if any); kind kCount when nothing.
Finding fileProblem(const Around& around, const SaidCountry& said, const ReadCountry* r);
// A value the report reads from the line the file writes it on, but other than the file says.
Finding valueSlip(const ReadCountry& read, const SaidCountry& said);
// Why the report's lines and the file's part at a country: the first line where they do, and what to
// change there.
Finding whereTheyPart(const Around& around, const ReadCountry& read, const SaidCountry& said);
// A country the report reads that the file does not have.
Finding madeUpCountry(const Around& around, const ReadCountry& read);
// A country of the file that the report does not read.
Finding unreadCountry(const Around& around, const TagCountry& said);
