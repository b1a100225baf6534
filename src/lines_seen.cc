// The last lines read: a ring of their starts.
#include "lines_seen.h"

#include <algorithm>

const SeenLine* seenLine(const LinesSeen& lines, std::uint64_t n) {
    const SeenLine& line = lines.recent[n % kRecentLines];
    return n != 0 && line.number == n ? &line : nullptr;
}

void nameLine(const LinesSeen& lines, Finding& f, int slot, std::uint64_t n) {
    f.lines[slot] = n;
    const SeenLine* line = seenLine(lines, n);
    if (line == nullptr) return;
    // The length counts the whole line, but the head stores at most kHeadBytes of it.
    f.heads[slot].assign(line->head, static_cast<std::size_t>(std::min<std::uint64_t>(line->length, kHeadBytes)));
    f.headState[slot] = line->length > kHeadBytes ? 2 : 1;
}

int roleOf(const LinesSeen& lines, std::uint64_t n) {
    const SeenLine* line = seenLine(lines, n);
    // kClosing must stay the last LineRole, or this value would collide with a real role.
    return line != nullptr && !line->afterEnd ? static_cast<int>(line->role) : static_cast<int>(LineRole::kClosing) + 1;
}
