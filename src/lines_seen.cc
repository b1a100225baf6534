// The last lines read: a ring of their starts.
#include "lines_seen.h"

#include <algorithm>
#include <cstring>

SeenLine& currentLine(LinesSeen& lines) { return lines.recent[(lines.ended + 1) % kRecentLines]; }

void seeLinePiece(LinesSeen& lines, const char* text, std::size_t size) {
    SeenLine& line = currentLine(lines);
    if (line.length < kHeadBytes) {
        const std::size_t into = std::min(size, kHeadBytes - static_cast<std::size_t>(line.length));
        std::memcpy(line.head + line.length, text, into);
        if (lines.ended == 0 && std::memchr(text, '\r', into) != nullptr) line.cr = true;  // told for line 1 only
    }
    line.length += size;
}

SeenLine& endedLine(LinesSeen& lines) {
    SeenLine& line = currentLine(lines);
    line.number = ++lines.ended;
    return line;
}

void nextLine(LinesSeen& lines) {
    SeenLine& next = currentLine(lines);
    next.length = 0;
    next.cr = false;
}

const SeenLine* seenLine(const LinesSeen& lines, std::uint64_t n) {
    const SeenLine& line = lines.recent[n % kRecentLines];
    return n != 0 && line.number == n ? &line : nullptr;
}

void nameLine(const LinesSeen& lines, Finding& f, int slot, std::uint64_t n) {
    f.lines[slot] = n;
    const SeenLine* line = seenLine(lines, n);
    if (line == nullptr) return;
    f.heads[slot].assign(line->head, static_cast<std::size_t>(std::min<std::uint64_t>(line->length, kHeadBytes)));
    f.headState[slot] = line->length > kHeadBytes ? 2 : 1;
}

int roleOf(const LinesSeen& lines, std::uint64_t n) {
    const SeenLine* line = seenLine(lines, n);
    return line != nullptr && !line->afterEnd ? static_cast<int>(line->role) : static_cast<int>(LineRole::kClosing) + 1;
}
