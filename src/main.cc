// tihedus: the population-density report for ValdoraRiigid.xml, two
// directories above the working directory.

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <stdexcept>
#include <system_error>

#include "format.h"
#include "numbers.h"
#include "ranking.h"
#include "reader.h"
#include "report.h"
#include "riik.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Asks for huge pages for the list before it is filled: a million records
// fill some 12 000 small pages, each a page fault of its own. Advice only
// where the system has it (Linux); failing is harmless.
void adviseHugePages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    if (bytes < 2 * kHuge) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// Room for the countries a file of this size likely holds (a group takes
// some 60 to 100 bytes), up to two million, so that the list seldom grows by
// copying; past that, growing costs little beside the reading. Capacity that
// stays unused is never touched and costs no memory, only address space:
// where that cannot be had, the list grows as it goes. The size is 64 bits
// wide on every platform; a FIFO has none, and reserves nothing.
void reserveFor(const char* path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return;
    constexpr std::uintmax_t kMostRecords = std::uintmax_t{1} << 21;
    try {
        riigid.reserve(static_cast<std::size_t>(std::min(size / 64, kMostRecords)));
    } catch (const std::bad_alloc&) {
        return;  // a hint only
    }
    adviseHugePages(riigid.data(), riigid.capacity() * sizeof(Riik));
}

// The country file: ValdoraRiigid.xml, two directories above the working
// directory.
#ifdef _WIN32
constexpr const char* kInputPath = "..\\..\\ValdoraRiigid.xml";
#else
constexpr const char* kInputPath = "../../ValdoraRiigid.xml";
#endif

#ifdef _WIN32
int output = -1;  // standard output's descriptor, checked in main
#else
constexpr int output = 1;
#endif

int fail() {
    char text[32] = "Faili ei saa avada";
    std::strcat(text, kLineEnd);
    writeAll(output, text, std::strlen(text));
    return 1;
}

int run() {
    const int digits = exponentDigits(std::getenv("PRINTF_EXPONENT_DIGITS"));

    // Binary mode: line ends are the reader's own rule on every platform.
    std::FILE* in = std::fopen(kInputPath, "rb");
    if (in == nullptr) return fail();
    reserveFor(kInputPath);
    float rahvas = 0;
    std::int64_t pind = 0;
    LineInput input = fileInput(in);
    const bool read = readCountries(input, rahvas, pind);
    std::fclose(in);
    // A path that opens but cannot be read (a directory, a read error) is no
    // country file either.
    if (!read) return fail();

    const float tihe = exactQuotient(rahvas, pind);
    // The ordering is done before the first line is written: whatever memory
    // it needs, a run that runs out of it leaves no half report behind.
    if (riigid.size() > std::numeric_limits<std::uint32_t>::max()) return 1;  // more than the ordering can hold
    setDifferences(tihe);
    bubbleSort();
    return writeReport(output, tihe, digits) ? 0 : 1;
}

}  // namespace

int main() {
    // A reader that goes away, or a file that reaches its size limit, is a
    // report that cannot be written: exit 1, like any other write failure,
    // rather than die of the signal (the write then fails with EPIPE or
    // EFBIG).
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef _WIN32
    // Every byte written is the program's own, line ends included (kLineEnd).
    // A program started without any standard output has no descriptor to set
    // (and _setmode on none would end the process): nothing can be written.
    output = _fileno(stdout);
    if (output < 0) return 1;
    _setmode(output, _O_BINARY);
#endif
    // Out of memory (a name larger than the memory there is): exit 1. Only
    // reading and ordering allocate, and both come before the first line.
    try {
        return run();
    } catch (const std::bad_alloc&) {
        return 1;
    } catch (const std::length_error&) {
        return 1;
    }
}
