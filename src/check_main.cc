// tihedus-check [FILE]: says where a country file departs from the layout
// of the sample file, and how the report reads it there. Without FILE it
// checks the report's own input, ValdoraRiigid.xml two directories above the
// working directory.
//
// Findings go to standard output as FILE:LINE: message, then a last line
// FILE: N countries, M findings. Exit 0 without findings, 1 with findings, 2
// when the file cannot be opened or read (said on standard error).

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "check.h"
#include "reader.h"
#include "report.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// The report's own input, checked when FILE is not given.
#ifdef _WIN32
constexpr const char* kInputPath = "..\\..\\ValdoraRiigid.xml";
#else
constexpr const char* kInputPath = "../../ValdoraRiigid.xml";
#endif

int cannot(const char* path, const char* what, int error) {
    std::fprintf(stderr, "tihedus-check: %s: %s: %s\n", path, what, std::strerror(error));
    return 2;
}

int run(const char* path, int output) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return cannot(path, "cannot open", errno);
    LineInput in = fileInput(file);

    // Findings are written a buffer at a time; a failed write ends the run.
    std::string text;
    bool written = true;
    const auto write = [&](bool last) {
        if (written && (last || text.size() >= (std::size_t{1} << 16))) {
            written = writeAll(output, text.data(), text.size());
            text.clear();
        }
    };
    errno = 0;
    const CheckResult result = checkCountries(in, [&](std::uint64_t line, const std::string& message) {
        text += path;
        text += ':';
        text += std::to_string(line);
        text += ": ";
        text += message;
        text += kLineEnd;
        write(false);
    });
    const int readError = errno;
    std::fclose(file);
    if (!result.read) return cannot(path, "cannot read", readError != 0 ? readError : EIO);
    text += std::string(path) + ": " + std::to_string(result.countries) + " countries, " +
            std::to_string(result.findings) + " findings" + kLineEnd;
    write(true);
    if (!written) return 2;
    return result.findings == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);  // a reader gone is a failed write
#endif
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    if (argc > 2 || (argc == 2 && argv[1][0] == '-' && argv[1][1] != '\0')) {
        std::fprintf(stderr, "usage: tihedus-check [FILE]\n");
        return 2;
    }
    const char* path = argc == 2 ? argv[1] : kInputPath;
#ifdef _WIN32
    const int output = _fileno(stdout);
    if (output < 0) return 2;
    _setmode(output, _O_BINARY);  // line ends are written as they are meant
#else
    const int output = 1;
#endif
    try {
        return run(path, output);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tihedus-check: %s: out of memory\n", path);
        return 2;
    } catch (const std::length_error&) {
        std::fprintf(stderr, "tihedus-check: %s: out of memory\n", path);
        return 2;
    }
}
