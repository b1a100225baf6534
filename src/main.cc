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

// Room for the countries the file likely holds, so that the list does not
// grow by copying: while it grows, the old and the new buffer stand side by
// side, twice the list. The count is judged from the file's first 64 KiB:
// lines as long as theirs on average, five to a country, and a sixteenth
// more. A file whose first lines are long (a name of 400 MB) is judged to
// hold few; a file of groups whose later lines are longer than its first is
// judged to hold too many, which costs address space but no memory until
// filled. The room is a hint only: where it cannot be had, or the file
// cannot be measured or read again (a FIFO), the list grows as it goes.
void reserveFor(const char* path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0) return;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return;
    std::vector<char> sample(std::size_t{1} << 16);
    const std::size_t got = std::fread(sample.data(), 1, sample.size(), file);
    std::fclose(file);
    if (got == 0) return;
    const auto lines = static_cast<std::uintmax_t>(std::count(sample.begin(), sample.begin() + got, '\n'));
    // size * lines / got, which cannot overflow: lines is at most got.
    const std::uintmax_t groups = (size / got * lines + size % got * lines / got) / 5;
    const std::uintmax_t wanted = groups + groups / 16 + 16;
    const std::uintmax_t most = std::min<std::uintmax_t>(riigid.max_size(), std::numeric_limits<std::uint32_t>::max());
    try {
        riigid.reserve(static_cast<std::size_t>(std::min(wanted, most)));
    } catch (const std::bad_alloc&) {
        return;
    } catch (const std::length_error&) {
        return;
    }
    adviseHugePages(riigid.data(), riigid.capacity() * sizeof(Riik));
}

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
