// The last lines the check has read, to quote them and to look back at them: each line's start, its
// length, what the report read it as, and whether it holds a value or ends markup begun before it. A
// few dozen lines, whatever the length of the file and of its lines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "finding.h"
#include "reader.h"

constexpr std::size_t kHeadBytes = 64;    // what is kept of a line, to quote it (60 bytes are shown)
constexpr std::size_t kRecentLines = 64;  // how many of the last lines are kept

// A line as it was read.
struct SeenLine {
    std::uint64_t number = 0;
    std::uint64_t length = 0;
    bool cr = false;                 // a CR in its head: a line end the report does not take for one
    bool values = false;             // it holds a name, a population or an area
    std::uint64_t endsMarkupOf = 0;  // it ends markup, a comment say, that opens on this earlier line
    LineRole role = LineRole::kHeader;
    bool afterEnd = false;  // after the report's end line: it does not read it
    char head[kHeadBytes];
};

struct LinesSeen {
    std::vector<SeenLine> recent = std::vector<SeenLine>(kRecentLines);
    std::uint64_t ended = 0;  // lines ended so far; the one being read is ended + 1
};

// The line being read. Inline, with the three below: each runs for every line.
inline SeenLine& currentLine(LinesSeen& lines) { return lines.recent[(lines.ended + 1) % kRecentLines]; }

// Bytes of the line being read.
inline void seeLinePiece(LinesSeen& lines, const char* text, std::size_t size) {
    SeenLine& line = currentLine(lines);
    if (line.length < kHeadBytes) {
        const std::size_t into = std::min(size, kHeadBytes - static_cast<std::size_t>(line.length));
        std::memcpy(line.head + line.length, text, into);
        if (lines.ended == 0 && std::memchr(text, '\r', into) != nullptr) line.cr = true;  // told for line 1 only
    }
    line.length += size;
}

// The line being read has ended: it is line `ended`, to be filled in; then nextLine.
inline SeenLine& endedLine(LinesSeen& lines) {
    SeenLine& line = currentLine(lines);
    line.number = ++lines.ended;
    return line;
}

inline void nextLine(LinesSeen& lines) {
    SeenLine& next = currentLine(lines);
    next.length = 0;
    next.cr = false;
}

// Line n, when it is one of the last lines read; else null.
const SeenLine* seenLine(const LinesSeen& lines, std::uint64_t n);
// Names line n in the finding's slot, with its start when it is one of the last lines read.
void nameLine(const LinesSeen& lines, Finding& finding, int slot, std::uint64_t n);
// What the report read line n as, as a finding names it ({role}): a LineRole, or one past them for a line
// after its end line or no longer known.
int roleOf(const LinesSeen& lines, std::uint64_t n);
