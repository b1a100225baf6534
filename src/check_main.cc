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
#include <filesystem>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "check.h"
#include "fix.h"
#include "format.h"
#include "reader.h"
#include "report.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr char kUsage[] =
    "usage: tihedus-check [--] FILE...\n"
    "       tihedus-check --fix [--crlf | --lf] [-o OUT] [--] FILE\n";

constexpr char kHelp[] =
    "usage: tihedus-check [--] FILE...\n"
    "       tihedus-check --fix [--crlf | --lf] [-o OUT] [--] FILE\n"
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
    "With --fix, writes FILE again in the layout the report reads, carrying\n"
    "exactly what it says, to standard output or to OUT (which may be FILE),\n"
    "with LF line ends (CR LF with --crlf, and by default on Windows); or,\n"
    "when what it says cannot be written so, writes nothing and says why on\n"
    "standard error. Exit status: 0 written, 1 not written, 2 could not read\n"
    "or write.\n"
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

// The file to read, - for standard input; null (said on standard error)
// when it cannot be opened.
std::FILE* openInput(const ArgChar* path) {
    if (is(path, "-")) {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        return stdin;
    }
    std::FILE* file = openFile(path);
    if (file == nullptr) std::fprintf(stderr, "tihedus-check: %s: %s\n", shown(path).c_str(), std::strerror(errno));
    return file;
}

void closeInput(std::FILE* file) {
    if (file != stdin) std::fclose(file);
}

// Checks one file; its exit code.
int checkFile(const ArgChar* arg, Output& out, int digits) {
    const std::string path = shown(arg);
    std::FILE* file = openInput(arg);
    if (file == nullptr) return 2;
    LineInput in = fileInput(file);
    errno = 0;
    struct Telling {
        Output& out;
        const std::string& path;
    } telling{out, path};
    const CheckResult result = checkCountries(in, digits, {&telling, [](void* context, const Finding& f) {
                                                               auto& t = *static_cast<Telling*>(context);
                                                               t.out.text += t.path + ':' + std::to_string(f.line);
                                                               t.out.text += severityOf(f.kind) == Severity::kError
                                                                                 ? ": error: "
                                                                                 : ": warning: ";
                                                               t.out.text += describe(f);
                                                               t.out.text += kLineEnd;
                                                               return t.out.text.size() < (std::size_t{1} << 16) ||
                                                                      flush(t.out);
                                                           }});
    const int readError = errno;
    closeInput(file);
    if (out.failed) return 2;
    if (!result.read) {
        std::fprintf(stderr, "tihedus-check: %s: read error: %s\n", path.c_str(),
                     std::strerror(readError != 0 ? readError : EIO));
        return 2;
    }
    out.text += path + ": " + counted(result.countries, "country", "countries") + ", " +
                counted(result.errors, "error", "errors") + ", " + counted(result.warnings, "warning", "warnings") +
                kLineEnd;
    if (!flush(out)) return 2;
    return result.errors == 0 ? 0 : 1;
}

// What --fix is asked to do.
struct Fixing {
    bool on = false;
    const char* lineEnd = kLineEnd;
    const ArgChar* output = nullptr;  // -o OUT; null: standard output
    Units units;
};

// A file of our own for what --fix writes until it is known to be whole:
// beside OUT, so that it can take OUT's place, or in the temporary folder.
std::FILE* temporaryFile(const Fixing& fixing, std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path folder = fixing.output != nullptr ? std::filesystem::path(fixing.output).parent_path()
                                                            : std::filesystem::temp_directory_path(error);
    if (error) return nullptr;
    std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[48];
        std::snprintf(name, sizeof name, ".tihedus-fix-%016llx", static_cast<unsigned long long>(random()));
        path = folder / name;
        if (std::filesystem::exists(path, error)) continue;
#ifdef _WIN32
        return _wfopen(path.c_str(), L"w+b");
#else
        return std::fopen(path.c_str(), "w+b");
#endif
    }
    return nullptr;
}

// --fix: the file in the sample's layout, to OUT or standard output, or
// nothing at all; its exit code.
int fixFile(const ArgChar* arg, const Fixing& fixing, Output& out) {
    const std::string shownPath = shown(arg);
    const char* const path = shownPath.c_str();
    std::FILE* file = openInput(arg);
    if (file == nullptr) return 2;
    std::filesystem::path temporaryPath;
    std::FILE* temporary = temporaryFile(fixing, temporaryPath);
    if (temporary == nullptr) {
        std::fprintf(stderr, "tihedus-check: cannot make a temporary file: %s\n", std::strerror(errno));
        closeInput(file);
        return 2;
    }
    const auto removeTemporary = [&] {
        if (temporary != nullptr) std::fclose(temporary);
        temporary = nullptr;
        std::error_code ignored;
        std::filesystem::remove(temporaryPath, ignored);
    };
    const ByteSink sink{temporary, [](void* context, const char* bytes, std::size_t size) {
                            return std::fwrite(bytes, 1, size, static_cast<std::FILE*>(context)) == size;
                        }};
    const FindingSink tell{const_cast<char*>(path), [](void* context, const Finding& f) {
                               std::fprintf(stderr, "%s:%llu: %s: %s\n", static_cast<const char*>(context),
                                            static_cast<unsigned long long>(f.line),
                                            severityOf(f.kind) == Severity::kError ? "error" : "warning",
                                            describe(f).c_str());
                               return true;
                           }};
    LineInput in = fileInput(file);
    errno = 0;
    FixOptions options;
    options.units = fixing.units;
    options.lineEnd = fixing.lineEnd;
    const FixResult result = fixCountries(in, options, sink, tell);
    const int readError = errno;
    closeInput(file);
    if (!result.read) {
        std::fprintf(stderr, "tihedus-check: %s: read error: %s\n", path,
                     std::strerror(readError != 0 ? readError : EIO));
        removeTemporary();
        return 2;
    }
    if (result.refused) {
        std::fprintf(stderr, "tihedus-check: %s: not written: what the file says cannot be written in the layout\n",
                     path);
        removeTemporary();
        return 1;
    }
    if (result.failed || std::fflush(temporary) != 0) {
        std::fprintf(stderr, "tihedus-check: write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
        removeTemporary();
        return 2;
    }
    if (fixing.output != nullptr) {
        if (std::fclose(temporary) != 0) {
            temporary = nullptr;
            std::fprintf(stderr, "tihedus-check: write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
            removeTemporary();
            return 2;
        }
        temporary = nullptr;
        std::error_code error;
        std::filesystem::rename(temporaryPath, fixing.output, error);
        if (error) {
            std::fprintf(stderr, "tihedus-check: %s: %s\n", shown(fixing.output).c_str(), error.message().c_str());
            removeTemporary();
            return 2;
        }
        return 0;
    }
    std::rewind(temporary);
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        const std::size_t size = std::fread(buffer.data(), 1, buffer.size(), temporary);
        if (size == 0) break;
        if (!writeAll(out.descriptor, buffer.data(), size)) {
            out.failed = true;
            std::fprintf(stderr, "tihedus-check: write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
            break;
        }
    }
    const bool readBack = !std::ferror(temporary);
    removeTemporary();
    if (out.failed) return 2;
    if (!readBack) {
        std::fprintf(stderr, "tihedus-check: cannot read the temporary file back\n");
        return 2;
    }
    return 0;
}

int run(int argc, ArgChar** argv, Output& out) {
    Fixing fixing;
    int first = 1;
    for (; first < argc; ++first) {
        const ArgChar* const arg = argv[first];
        if (is(arg, "--")) {
            ++first;
            break;
        }
        if (is(arg, "--help")) {
            out.text = withLineEnds(kHelp);
            return flush(out) ? 0 : 2;
        }
        if (is(arg, "--version")) {
            out.text = withLineEnds("tihedus-check " TIHEDUS_VERSION "\n");
            return flush(out) ? 0 : 2;
        }
        if (is(arg, "--fix")) {
            fixing.on = true;
            continue;
        }
        if (is(arg, "--people") || is(arg, "--thousands") || is(arg, "--round-areas")) {
            (is(arg, "--people") ? fixing.units.people : is(arg, "--thousands") ? fixing.units.thousands
                                                                               : fixing.units.roundAreas) = true;
            continue;
        }
        if (is(arg, "--crlf") || is(arg, "--lf")) {
            fixing.lineEnd = is(arg, "--crlf") ? "\r\n" : "\n";
            continue;
        }
        if (is(arg, "-o")) {
            if (++first == argc) {
                std::fprintf(stderr, "tihedus-check: -o wants a file\n%s", kUsage);
                return 2;
            }
            fixing.output = argv[first];
            continue;
        }
        if (arg[0] != '-' || arg[1] == ArgChar{0}) break;
        std::fprintf(stderr, "tihedus-check: unknown option %s\n%s", shown(arg).c_str(), kUsage);
        return 2;
    }
    if (first >= argc || (fixing.on && argc - first != 1)) {
        std::fprintf(stderr, "%s", fixing.on ? "tihedus-check: --fix takes one FILE\n" : "");
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const int digits = exponentDigits(std::getenv("PRINTF_EXPONENT_DIGITS"));
    if (fixing.on) {
        try {
            return fixFile(argv[first], fixing, out);
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "tihedus-check: %s: out of memory\n", shown(argv[first]).c_str());
            return 2;
        }
    }
    if (fixing.output != nullptr || fixing.lineEnd != kLineEnd) {
        std::fprintf(stderr, "tihedus-check: -o, --crlf and --lf go with --fix\n%s", kUsage);
        return 2;
    }
    int status = 0;
    for (int i = first; i < argc && !out.failed; ++i) {
        const ArgChar* path = argv[i];
        try {
            status = std::max(status, checkFile(path, out, digits));
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "tihedus-check: %s: out of memory\n", shown(path).c_str());
            status = 2;
        } catch (const std::length_error&) {
            std::fprintf(stderr, "tihedus-check: %s: out of memory\n", shown(path).c_str());
            status = 2;
        }
    }
    return out.failed ? 2 : status;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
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
