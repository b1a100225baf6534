// Findings held in file order, in memory and past its bound in a scratch file.
#include "held.h"

#include <algorithm>
#include <string>
#include <utility>

#include "replace_file.h"

namespace {

// Numbers in 8 bytes, lowest first; texts as their size and their bytes.
void put(std::string& out, std::uint64_t n) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>(n >> (8 * i) & 0xFF);
}
void put(std::string& out, const std::string& text) {
    put(out, static_cast<std::uint64_t>(text.size()));
    out += text;
}
void put(std::string& out, int n) { put(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(n))); }

// A finding as bytes: its line, the order it came in and the size of the rest, then the rest, every
// field of it, to be told exactly as it came.
void encode(std::string& out, const Finding& f, std::uint64_t order) {
    std::string rest;
    put(rest, static_cast<std::uint64_t>(f.kind));
    for (const std::uint64_t line : f.lines) put(rest, line);
    put(rest, f.count);
    put(rest, f.field);
    put(rest, f.other);
    for (const std::string* text :
         {&f.said, &f.meant, &f.read, &f.fix, &f.otherFix, &f.heads[0], &f.heads[1], &f.heads[2]})
        put(rest, *text);
    for (const std::uint8_t state : f.headState) put(rest, std::uint64_t{state});
    put(rest, std::uint64_t{f.saidCut});
    put(rest, f.run);
    put(rest, f.runLast);
    put(rest, static_cast<std::uint64_t>(f.runOf));
    put(out, f.line);
    put(out, order);
    put(out, static_cast<std::uint64_t>(rest.size()));
    out += rest;
}

// Bytes read back, as far as they go.
struct Bytes {
    const std::string& bytes;
    std::size_t at = 0;
    bool whole = true;
};
std::uint64_t number(Bytes& b) {
    if (b.bytes.size() - b.at < 8) return b.whole = false, 0;
    std::uint64_t n = 0;
    for (int i = 0; i < 8; ++i) n |= std::uint64_t{static_cast<unsigned char>(b.bytes[b.at++])} << (8 * i);
    return n;
}
void text(Bytes& b, std::string& out) {
    const std::uint64_t size = number(b);
    if (size > b.bytes.size() - b.at) return void(b.whole = false);
    out.assign(b.bytes, b.at, static_cast<std::size_t>(size));
    b.at += static_cast<std::size_t>(size);
}
int small(Bytes& b) { return static_cast<int>(static_cast<std::int64_t>(number(b))); }

bool decode(const std::string& rest, std::uint64_t line, Finding& f) {
    Bytes b{rest};
    const std::uint64_t kind = number(b);
    f.kind =
        kind < static_cast<std::uint64_t>(FindingKind::kCount) ? static_cast<FindingKind>(kind) : FindingKind::kCount;
    f.line = line;
    for (std::uint64_t& l : f.lines) l = number(b);
    f.count = number(b);
    f.field = small(b);
    f.other = small(b);
    for (std::string* t : {&f.said, &f.meant, &f.read, &f.fix, &f.otherFix, &f.heads[0], &f.heads[1], &f.heads[2]})
        text(b, *t);
    for (std::uint8_t& state : f.headState) state = static_cast<std::uint8_t>(number(b));
    f.saidCut = number(b) != 0;
    f.run = number(b);
    f.runLast = number(b);
    f.runOf = static_cast<RunOf>(number(b));
    return b.whole && b.at == rest.size() && f.kind != FindingKind::kCount;
}

// The scratch file at byte `at`, sought in steps a long holds: a long may be 32 bits, the file larger.
bool seek(std::FILE* file, std::uint64_t at) {
    if (std::fseek(file, 0, SEEK_SET) != 0) return false;
    while (at > 0) {
        const long step = static_cast<long>(std::min<std::uint64_t>(at, 0x40000000));
        if (std::fseek(file, step, SEEK_CUR) != 0) return false;
        at -= static_cast<std::uint64_t>(step);
    }
    return true;
}

// `size` bytes at `at` of the scratch file, sought only where the last read did not end; false: lost.
bool readAt(HeldFindings& held, std::uint64_t at, char* bytes, std::size_t size) {
    std::FILE* file = held.scratch.get();
    const bool read =
        ((held.positioned && held.position == at) || seek(file, at)) && std::fread(bytes, 1, size, file) == size;
    held.position = at + size;
    held.positioned = read;
    held.lost |= !read;
    return read;
}

// The place of a run's next finding; false when the run is used up, or cannot be read (lost).
bool nextOf(HeldFindings& held, HeldRun& run) {
    if (run.at == run.end) return false;
    std::string head(24, '\0');
    if (run.end - run.at < 24 || !readAt(held, run.at, head.data(), head.size())) return held.lost = true, false;
    Bytes b{head};
    run.line = number(b);
    run.order = number(b);
    run.size = number(b);
    run.at += 24;
    if (run.size > run.end - run.at) return held.lost = true, false;
    return true;
}

// The run's next finding, read; the run moves past it.
bool take(HeldFindings& held, HeldRun& run, Finding& f) {
    std::string rest(static_cast<std::size_t>(run.size), '\0');
    const bool read = readAt(held, run.at, rest.data(), rest.size()) && decode(rest, run.line, f);
    run.at += run.size;
    held.lost |= !read;
    return read;
}

// The heap's order: the run whose next finding comes first on top.
bool later(const HeldFindings& held, std::size_t a, std::size_t b) {
    const HeldRun &x = held.runs[a], &y = held.runs[b];
    return y.line < x.line || (y.line == x.line && y.order < x.order);
}

// The findings in memory, as one run at the scratch file's end; kept in memory where none can be made.
void spill(HeldFindings& held) {
    if (!held.scratch) held.scratch.reset(openScratchFile());
    std::string bytes;
    for (std::size_t i = 0; i < held.memory.size(); ++i) encode(bytes, held.memory[i], held.orders[i]);
    std::FILE* file = held.scratch.get();
    const bool written = file != nullptr && seek(file, held.written) &&
                         std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    held.positioned = false;
    if (!written) {  // a full disk, say: memory, as before there was a bound
        held.most = held.memory.size() * 2;
        return;
    }
    HeldRun run;
    run.at = held.written;
    run.end = held.written += bytes.size();
    held.memory.clear();
    held.orders.clear();
    if (!nextOf(held, run)) return;
    held.runs.push_back(run);
    held.next.push_back(held.runs.size() - 1);
    std::push_heap(held.next.begin(), held.next.end(), [&](std::size_t a, std::size_t b) { return later(held, a, b); });
}

}  // namespace

void hold(HeldFindings& held, Finding&& finding) {
    std::size_t at = held.memory.size();
    while (at > 0 && held.memory[at - 1].line > finding.line) --at;
    held.memory.insert(held.memory.begin() + static_cast<std::ptrdiff_t>(at), std::move(finding));
    held.orders.insert(held.orders.begin() + static_cast<std::ptrdiff_t>(at), held.came++);
    if (held.memory.size() > held.most) spill(held);
}

void holdFirst(HeldFindings& held, Finding&& finding) {
    std::size_t at = 0;
    while (at < held.memory.size() && held.memory[at].line < finding.line) ++at;
    held.memory.insert(held.memory.begin() + static_cast<std::ptrdiff_t>(at), std::move(finding));
    held.orders.insert(held.orders.begin() + static_cast<std::ptrdiff_t>(at), 0);
    if (held.memory.size() > held.most) spill(held);
}

void release(HeldFindings& held, std::uint64_t through, void (*tell)(void* context, const Finding& finding),
             void* context) {
    const auto heapOrder = [&](std::size_t a, std::size_t b) { return later(held, a, b); };
    std::size_t fromMemory = 0;
    for (;;) {
        HeldRun* run = held.next.empty() ? nullptr : &held.runs[held.next.front()];
        const Finding* memory = fromMemory < held.memory.size() ? &held.memory[fromMemory] : nullptr;
        const bool takeMemory =
            memory != nullptr && (run == nullptr || memory->line < run->line ||
                                  (memory->line == run->line && held.orders[fromMemory] < run->order));
        if (takeMemory ? memory->line > through : run == nullptr || run->line > through) break;
        if (takeMemory) {
            tell(context, *memory);
            ++fromMemory;
            continue;
        }
        if (Finding f; take(held, *run, f)) tell(context, f);
        std::pop_heap(held.next.begin(), held.next.end(), heapOrder);
        if (nextOf(held, held.runs[held.next.back()]))
            std::push_heap(held.next.begin(), held.next.end(), heapOrder);
        else
            held.next.pop_back();
    }
    if (fromMemory > 0) {
        held.memory.erase(held.memory.begin(), held.memory.begin() + static_cast<std::ptrdiff_t>(fromMemory));
        held.orders.erase(held.orders.begin(), held.orders.begin() + static_cast<std::ptrdiff_t>(fromMemory));
    }
    if (held.next.empty() && !held.runs.empty()) {  // every run used up: the scratch file is written anew
        held.runs.clear();
        held.written = 0;
    }
}

void dropHeld(HeldFindings& held) {
    held.memory.clear();
    held.orders.clear();
    held.runs.clear();
    held.next.clear();
    held.written = 0;
}
