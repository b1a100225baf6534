// tihedus-check [--] FILE...: says, for each country file, whether the report
// reads it as it says, and where and why not.
//
// Findings go to standard output as FILE:LINE: error: MESSAGE or
// FILE:LINE: warning: MESSAGE, in file order, then a line FILE: N countries,
// E errors, W warnings. Exit 0 without errors, 1 with errors, 2 when a file
// could not be checked or the findings could not be written (standard error
// says why).

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "check.h"
#include "format.h"
#include "reader.h"
#include "report.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr char kUsage[] = "usage: tihedus-check [--] FILE...\n";

constexpr char kHelp[] =
    "usage: tihedus-check [--] FILE...\n"
    "\n"
    "Reads each country FILE twice, as the tihedus report reads it (by the\n"
    "place of each line) and as its tags say, and compares them country by\n"
    "country. FILE - is standard input.\n"
    "\n"
    "Writes FILE:LINE: error: MESSAGE where the report reads a country other\n"
    "than the file says, FILE:LINE: warning: MESSAGE where it reads what the\n"
    "file says but the file likely means something else, then\n"
    "FILE: N countries, E errors, W warnings.\n"
    "\n"
    "Exit status: 0 no errors (warnings alone are fine), 1 errors, 2 a file\n"
    "could not be checked or the findings could not be written.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "See man tihedus-check.\n";

// Standard output, written a buffer at a time.
struct Output {
    int descriptor = 1;
    std::string text;
    bool failed = false;
};

bool flush(Output& out) {
    if (!out.failed && !out.text.empty()) {
        if (!writeAll(out.descriptor, out.text.data(), out.text.size())) {
            out.failed = true;
            std::fprintf(stderr, "tihedus-check: write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
        }
        out.text.clear();
    }
    return !out.failed;
}

// The text with each LF made the platform's line end.
std::string withLineEnds(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += kLineEnd;
        else
            out += c;
    }
    return out;
}

std::string counted(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Checks one file; its exit code.
int checkFile(const char* path, Output& out, int digits) {
    const bool standardInput = std::strcmp(path, "-") == 0;
    std::FILE* file = standardInput ? stdin : std::fopen(path, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "tihedus-check: %s: %s\n", path, std::strerror(errno));
        return 2;
    }
#ifdef _WIN32
    if (standardInput) _setmode(_fileno(stdin), _O_BINARY);
#endif
    LineInput in = fileInput(file);
    errno = 0;
    const CheckResult result = checkCountries(in, digits, [&](std::uint64_t line, Severity severity,
                                                              const std::string& message) {
        out.text += path;
        out.text += ':';
        out.text += std::to_string(line);
        out.text += severity == Severity::kError ? ": error: " : ": warning: ";
        out.text += message;
        out.text += kLineEnd;
        return out.text.size() < (std::size_t{1} << 16) || flush(out);
    });
    const int readError = errno;
    if (!standardInput) std::fclose(file);
    if (out.failed) return 2;
    if (!result.read) {
        std::fprintf(stderr, "tihedus-check: %s: read error: %s\n", path,
                     std::strerror(readError != 0 ? readError : EIO));
        return 2;
    }
    out.text += std::string(path) + ": " + counted(result.countries, "country", "countries") + ", " +
                counted(result.errors, "error", "errors") + ", " + counted(result.warnings, "warning", "warnings") +
                kLineEnd;
    if (!flush(out)) return 2;
    return result.errors == 0 ? 0 : 1;
}

int run(int argc, char** argv, Output& out) {
    int first = 1;
    for (; first < argc; ++first) {
        const std::string_view arg = argv[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if (arg == "--help") {
            out.text = withLineEnds(kHelp);
            return flush(out) ? 0 : 2;
        }
        if (arg == "--version") {
            out.text = withLineEnds("tihedus-check " TIHEDUS_VERSION "\n");
            return flush(out) ? 0 : 2;
        }
        if (arg.size() < 2 || arg[0] != '-') break;
        std::fprintf(stderr, "tihedus-check: unknown option %s\n%s", argv[first], kUsage);
        return 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const int digits = exponentDigits(std::getenv("PRINTF_EXPONENT_DIGITS"));
    int status = 0;
    for (int i = first; i < argc && !out.failed; ++i) {
        const char* path = argv[i];
        try {
            status = std::max(status, checkFile(path, out, digits));
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "tihedus-check: %s: out of memory\n", path);
            status = 2;
        } catch (const std::length_error&) {
            std::fprintf(stderr, "tihedus-check: %s: out of memory\n", path);
            status = 2;
        }
    }
    return out.failed ? 2 : status;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);  // a reader gone is a failed write
#endif
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    Output out;
#ifdef _WIN32
    out.descriptor = _fileno(stdout);
    if (out.descriptor < 0) return 2;
    _setmode(out.descriptor, _O_BINARY);  // line ends are written as they are meant
#endif
    return run(argc, argv, out);
}
