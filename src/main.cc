// tihedus: the population-density report for ValdoraRiigid.xml, two
// directories above the working directory.

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

namespace {

#ifdef _WIN32
constexpr const char* kInputPath = "..\\..\\ValdoraRiigid.xml";
#else
constexpr const char* kInputPath = "../../ValdoraRiigid.xml";
#endif

// Writes one report line and flushes it; false when it could not be written.
bool writeLine(const std::string& line) {
    return std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
           std::fflush(stdout) == 0;
}

// Room for the countries a file of this size likely holds (a group takes
// some 60 to 100 bytes), so that the list seldom grows by copying. Capacity
// that stays unused is never touched, and costs no memory.
void reserveFor(std::FILE* in) {
    if (std::fseek(in, 0, SEEK_END) != 0) return;  // a pipe: no size to go by
    const long size = std::ftell(in);
    if (std::fseek(in, 0, SEEK_SET) != 0 || size <= 0) return;
    constexpr long kMostReserved = 1L << 21;
    riigid.reserve(static_cast<std::size_t>(std::min(size / 64, kMostReserved)));
}

int fail() {
    std::fputs("Faili ei saa avada\n", stdout);
    std::fflush(stdout);
    return 1;
}

}  // namespace

int main() {
#ifdef SIGPIPE
    // A reader that goes away is a report that cannot be written: exit 1,
    // like any other write failure, rather than die of the signal.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef _WIN32
    // Every byte written is the program's own: report lines end in CR LF
    // (kLineEnd), the failure message in LF, as on every platform.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const int digits = exponentDigits(std::getenv("PRINTF_EXPONENT_DIGITS"));

    // Binary mode: line ends are the reader's own rule on every platform.
    std::FILE* in = std::fopen(kInputPath, "rb");
    if (in == nullptr) return fail();
    reserveFor(in);
    float rahvas = 0;
    std::int64_t pind = 0;
    LineInput input = fileInput(in);
    const bool read = readCountries(input, rahvas, pind);
    std::fclose(in);
    // A path that opens but cannot be read (a directory, a read error) is no
    // country file either.
    if (!read) return fail();

    const float tihe = exactQuotient(rahvas, pind);
    std::string line;
    appendAverageLine(line, tihe, digits);
    if (!writeLine(line)) return 1;

    setDifferences(tihe);
    bubbleSort();
    for (const Riik& riik : riigid) {
        line.clear();
        appendCountryLine(line, riik, digits);
        if (!writeLine(line)) return 1;
    }
    return 0;
}
