// Findings held in file order, in memory and past its bound in a scratch file.
#include "held.h"

#include <algorithm>
#include <string>
#include <utility>

#include "replace_file.h"

namespace {

bool before(const HeldFinding& a, const HeldFinding& b) {
    return a.line < b.line || (a.line == b.line && a.order < b.order);
}

// A finding as bytes, every field of it, numbers in 8 bytes lowest first: what it came with, as it
// came, to be told exactly so.
void put(std::string& out, std::uint64_t n) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>(n >> (8 * i) & 0xFF);
}
void put(std::string& out, const std::string& text) {
    put(out, static_cast<std::uint64_t>(text.size()));
    out += text;
}
void put(std::string& out, int n) { put(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(n))); }

void encode(std::string& out, const HeldFinding& h) {
    const Finding& f = h.finding;
    std::string record;
    put(record, h.line);
    put(record, h.order);
    put(record, static_cast<std::uint64_t>(f.kind));
    put(record, f.line);
    for (const std::uint64_t line : f.lines) put(record, line);
    put(record, f.count);
    put(record, f.field);
    put(record, f.other);
    for (const std::string* text :
         {&f.said, &f.meant, &f.read, &f.fix, &f.otherFix, &f.heads[0], &f.heads[1], &f.heads[2]})
        put(record, *text);
    for (const std::uint8_t state : f.headState) put(record, std::uint64_t{state});
    put(record, std::uint64_t{f.saidCut});
    put(record, f.run);
    put(record, f.runLast);
    put(record, static_cast<std::uint64_t>(f.runOf));
    put(out, static_cast<std::uint64_t>(record.size()));
    out += record;
}

// Reading a record back: false once its bytes run out.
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

bool decode(const std::string& record, HeldFinding& h) {
    Bytes b{record};
    Finding& f = h.finding;
    h.line = number(b);
    h.order = number(b);
    const std::uint64_t kind = number(b);
    f.kind =
        kind < static_cast<std::uint64_t>(FindingKind::kCount) ? static_cast<FindingKind>(kind) : FindingKind::kCount;
    f.line = number(b);
    for (std::uint64_t& line : f.lines) line = number(b);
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
    return b.whole && b.at == record.size() && f.kind != FindingKind::kCount;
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

// The next finding of a run into run.next; false when the run is used up, or cannot be read (lost).
bool advance(HeldFindings& held, HeldRun& run) {
    if (run.at == run.end) return false;
    std::FILE* file = held.scratch.get();
    std::string record;
    unsigned char size[8];
    bool read = run.end - run.at >= 8 && ((held.positioned && held.position == run.at) || seek(file, run.at)) &&
                std::fread(size, 1, 8, file) == 8;
    if (read) {
        std::uint64_t n = 0;
        for (int i = 0; i < 8; ++i) n |= std::uint64_t{size[i]} << (8 * i);
        read = n <= run.end - run.at - 8;
        if (read) {
            record.resize(static_cast<std::size_t>(n));
            read = std::fread(record.data(), 1, record.size(), file) == record.size() && decode(record, run.next);
        }
    }
    held.position = run.at += 8 + record.size();
    held.positioned = read;
    if (!read) {
        held.lost = true;
        run.at = run.end;
    }
    return read;
}

bool later(const HeldFindings& held, std::size_t a, std::size_t b) {
    return before(held.runs[b].next, held.runs[a].next);
}

// The findings in memory, as one run at the scratch file's end; kept in memory where none can be made.
void spill(HeldFindings& held) {
    if (!held.scratch) held.scratch.reset(openScratchFile());
    std::string bytes;
    HeldFinding h;
    for (std::size_t i = 0; i < held.memory.size(); ++i) {
        h.line = held.memory[i].line;
        h.order = held.orders[i];
        h.finding = std::move(held.memory[i]);
        encode(bytes, h);
        held.memory[i] = std::move(h.finding);  // kept, if it cannot be written
    }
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
    if (!advance(held, run)) return;
    held.runs.push_back(std::move(run));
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

void release(HeldFindings& held, std::uint64_t through, void (*tell)(void* context, const Finding& finding),
             void* context) {
    const auto heapOrder = [&](std::size_t a, std::size_t b) { return later(held, a, b); };
    std::size_t fromMemory = 0;
    for (;;) {
        const HeldFinding* run = held.next.empty() ? nullptr : &held.runs[held.next.front()].next;
        const Finding* memory = fromMemory < held.memory.size() ? &held.memory[fromMemory] : nullptr;
        const bool takeMemory =
            memory != nullptr && (run == nullptr || memory->line < run->line ||
                                  (memory->line == run->line && held.orders[fromMemory] < run->order));
        if (takeMemory ? memory->line > through : run == nullptr || run->line > through) break;
        tell(context, takeMemory ? *memory : run->finding);
        if (takeMemory) {
            ++fromMemory;
            continue;
        }
        std::pop_heap(held.next.begin(), held.next.end(), heapOrder);
        if (advance(held, held.runs[held.next.back()]))
            std::push_heap(held.next.begin(), held.next.end(), heapOrder);
        else
            held.next.pop_back();
    }
    held.memory.erase(held.memory.begin(), held.memory.begin() + static_cast<std::ptrdiff_t>(fromMemory));
    held.orders.erase(held.orders.begin(), held.orders.begin() + static_cast<std::ptrdiff_t>(fromMemory));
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
