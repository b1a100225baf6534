// tihedus [FILE]: the population-density report for a country file, by
// default ValdoraRiigid.xml two directories above the working directory.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "arguments.h"
#include "csv.h"
#include "format.h"
#include "hint.h"
#include "pages.h"
#include "phases.h"
#include "progress.h"
#include "quotient.h"
#include "ranking.h"
#include "reader.h"
#include "replace_file.h"
#include "report.h"
#include "riik.h"
#include "svg.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Room for the countries the file likely holds, so that the list does not
// grow by copying: while it grows, the old and the new buffer stand side by
// side, twice the list. The count is judged from the file's first 64 KiB
// (likelyCountries). A file whose first lines are long (a name of 400 MB) is
// judged to hold few; a file of groups whose later lines are longer than its
// first is judged to hold too many, which costs address space but no memory
// until filled. The room is a hint only: where it cannot be had, or the file
// cannot be measured or read again (a FIFO), the list grows as it goes.
void reserveFor(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0) return;
    std::ifstream file(path, std::ios::binary);  // a wide name on Windows too
    std::vector<char> sample(std::size_t{1} << 16);
    file.read(sample.data(), static_cast<std::streamsize>(sample.size()));
    const auto got = static_cast<std::size_t>(file.gcount());
    if (got == 0) return;
    const auto lines = static_cast<std::uintmax_t>(std::count(sample.begin(), sample.begin() + got, '\n'));
    const std::uintmax_t wanted = likelyCountries(size, got, lines);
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

// The country file read when the command line names none: ValdoraRiigid.xml,
// two directories above the working directory.
#ifdef _WIN32
constexpr const char* kInputPath = "..\\..\\ValdoraRiigid.xml";
#else
constexpr const char* kInputPath = "../../ValdoraRiigid.xml";
#endif

constexpr const char* kUsage = "usage: tihedus [-h] [--version] [-q] [--svg [--title TEXT] | --csv] [-o OUT] [FILE]";

#ifdef _WIN32
int output = -1;  // standard output's descriptor, checked in start
#else
constexpr int output = 1;
#endif

// One line on standard error, saying why the run fails: "tihedus: " and the
// parts, separated by ": ". A progress line on the terminal goes first.
void say(std::string_view first, std::string_view second = {}, std::string_view third = {}) {
    clearProgress();
    std::string line = "tihedus: ";
    line += first;
    for (const std::string_view part : {second, third}) {
        if (part.empty()) continue;
        line += ": ";
        line += part;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The system's reason for an error number (a failure that left none is an
// I/O error).
const char* reason(int error) { return std::strerror(error != 0 ? error : EIO); }

// A failed write, said; but a reader that has gone (a closed pipe, as after
// `| head`) ends the run in silence, as command-line tools do.
void sayWriteError(int error, std::string_view where = {}) {
    if (error == EPIPE) return;
    if (where.empty())
        say("write error", reason(error));
    else
        say(where, "write error", reason(error));
}

// Writes text line by line, each line ended as the report's lines are; false
// when the write fails, after saying why.
bool writeLines(std::string_view text) {
    std::string lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        lines += text.substr(at, end - at);
        lines += kLineEnd;
        at = end + 1;
    }
    errno = 0;
    if (writeAll(output, lines.data(), lines.size())) return true;
    sayWriteError(errno);
    return false;
}

// What the run writes: the text report, or the same as a picture or a table.
enum class Format { kText, kSvg, kCsv };

// The one message the report has for an input it cannot read, on standard
// output. A picture or a table is no report: it fails with nothing there.
void fail(Format format) {
    if (format != Format::kText) return;
    char text[32] = "Faili ei saa avada";
    std::strcat(text, kLineEnd);
    errno = 0;
    if (!writeAll(output, text, std::strlen(text))) sayWriteError(errno);
}

// The input the report reads.
struct Input {
    enum Kind { kDefault, kNamed, kStandardInput } kind = kDefault;
    const ArgChar* path = nullptr;  // kNamed: FILE as the command line gives it
    std::string name = kInputPath;  // the input as messages name it
};

// What the command line asks.
struct Run {
    Input input;
    Format format = Format::kText;
    const ArgChar* out = nullptr;      // -o OUT; null or "-": standard output
    std::optional<std::string> title;  // --title TEXT, the picture's
    bool quiet = false;                // -q: no hint
};

// Opens the input, in binary mode: line ends are the reader's own rule on
// every platform.
std::FILE* openInput(const Input& input) {
    switch (input.kind) {
        case Input::kDefault: {
            std::FILE* in = std::fopen(kInputPath, "rb");
            if (in != nullptr) reserveFor(kInputPath);
            return in;
        }
        case Input::kNamed: {
            std::FILE* in = openFile(input.path);
            if (in != nullptr) reserveFor(input.path);
            return in;
        }
        case Input::kStandardInput:
#ifdef _WIN32
            if (_fileno(stdin) >= 0) _setmode(_fileno(stdin), _O_BINARY);
#endif
            return stdin;
    }
    return nullptr;
}

// Leaves the records to the end of the process: after the last line, the
// system takes the whole process's memory back at once, and destroying ten
// million names one by one first took up to half a second. They move, as one
// buffer, into a list that is never destroyed, reachable from here to the
// end: memory in use at exit, which a leak checker does not call a leak.
void keepTheRecords() {
    [[maybe_unused]] static std::vector<Riik>* volatile kept = nullptr;  // volatile: the store stays
    kept = new (std::nothrow) std::vector<Riik>(std::move(riigid));
}

// What a run of the report does at each refill, once per 64 KiB of input:
// faults in the list's pages ahead of its records (64 KiB of a usual file
// hold some 700, 33 KB of list: well inside half a stretch); and, given FILE
// or -, keeps the input's first bytes, for the hint, and tells a progress
// line how far it has come.
struct Watching {
    PagesAhead listAhead;
    bool given = false;
    FirstBytes first;
    bool progress = false;
};

void refilled(void* context, LineInput& in) {
    Watching& w = *static_cast<Watching*>(context);
    faultInAhead(w.listAhead, riigid.data(), riigid.size() * sizeof(Riik), riigid.capacity() * sizeof(Riik));
    if (!w.given) return;
    keepFirstBytes(w.first, in);
    if (w.progress) progressRefilled(in);
}

// Writes the ordered report, in its format, to the descriptor; false when a
// write fails (errno says why).
bool writeAs(Format format, int descriptor, float tihe, int digits, const Run& run) {
    errno = 0;
    switch (format) {
        case Format::kText: return writeReport(descriptor, tihe, digits);
        case Format::kSvg: return writeSvg(descriptor, tihe, digits, run.input.name, run.title);
        case Format::kCsv: return writeCsv(descriptor, digits);
    }
    return false;
}

// -o OUT: the report written whole to a file of its own, which then takes
// OUT's place, or not at all.
struct Written {
    const Run& run;
    float tihe;
    int digits;
};

bool produce(void* context, const ByteSink& sink) {
    const Written& w = *static_cast<Written*>(context);
    if (writeAs(w.run.format, sink.descriptor, w.tihe, w.digits, w.run)) return true;
    sayWriteError(errno, shown(w.run.out));
    return false;
}

// The report to standard output or OUT: 0 written, 1 not (said).
int writeOut(const Run& run, float tihe, int digits) {
    if (run.out == nullptr || is(run.out, "-")) {
        if (writeAs(run.format, output, tihe, digits, run)) return 0;
        sayWriteError(errno);
        return 1;
    }
    Written written{run, tihe, digits};
    // Once read and ordered the report refuses nothing: a FIFO or a device is
    // written straight into.
    return replaceFile(run.out, FileProducer{&written, produce, "tihedus", false}) == 0 ? 0 : 1;
}

// The hint, where what was read looked amiss and tihedus-check's reading of
// the first bytes (read on past the end line, in a file) confirms it. Asked
// before the report is written (the input is closed then), said after it.
// Empty where there is none, or it cannot be had.
std::string hintFor(const Input& input, std::FILE* in, FirstBytes& first) {
    try {
        first.ended = std::feof(in) != 0;
        readOnFirstBytes(first, in);
        return hintLine(hintOf(first), input.name, input.kind == Input::kStandardInput ? "-" : textOf(input.path));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return {};
}

int runReport(const Run& run) {
    const Input& input = run.input;
    const int digits = exponentDigits(std::getenv("PRINTF_EXPONENT_DIGITS"));

    errno = 0;
    std::FILE* in = openInput(input);
    if (in == nullptr) {
        const int error = errno;
        fail(run.format);
        // Without FILE this is the one failure the program has always had,
        // and it stays that one line on standard output.
        if (input.kind != Input::kDefault || run.format != Format::kText) say(input.name, reason(error));
        return 1;
    }
    // The report in the place of the file it reads would leave neither.
    if (run.out != nullptr && !is(run.out, "-") && sameFile(in, run.out)) {
        if (in != stdin) std::fclose(in);
        say(shown(run.out), "not written: it is the file the report reads; give -o another file");
        return 2;
    }
    // Given FILE or -, the run watches its reading; without, it stays what it
    // always was (but for the list's pages faulted in ahead).
    Watching watching;
    watching.given = input.kind != Input::kDefault;
    RefillHook hook{&watching, refilled};
    float rahvas = 0;
    std::int64_t pind = 0;
    LineInput lines = fileInput(in);
    lines.hook = &hook;
    if (watching.given) {
        watching.progress = progressWanted();
        if (watching.progress) beginProgress("tihedus", static_cast<std::uint64_t>(std::max(regularSize(in), 0LL)));
    }
    errno = 0;
    const bool read = readCountries(lines, rahvas, pind);
    const int readError = errno;
    giveBackAhead(watching.listAhead, riigid.data(), riigid.size() * sizeof(Riik));
    endProgress();
    const bool amiss = watching.given && !run.quiet && read && looksAmiss(watching.first.bytes, riigid);
    const std::string hint = amiss ? hintFor(input, in, watching.first) : std::string();
    if (in != stdin) std::fclose(in);  // before OUT replaces it: Windows renames no open file
    phaseEnds("reading");
    // A path that opens but cannot be read is no country file either. A
    // directory counts as one that cannot be opened, as on Windows, where it
    // does not open.
    if (!read) {
        fail(run.format);
        if (readError != EISDIR) {
            say(input.name, "read error", reason(readError));
        } else if (watching.given || run.format != Format::kText) {
            say(input.name, reason(readError));
        }
        return 1;
    }

    const float tihe = exactQuotient(rahvas, pind);
    // The ordering is done before the first line is written: whatever memory
    // it needs, a run that runs out of it leaves no half report behind.
    if (riigid.size() > std::numeric_limits<std::uint32_t>::max()) {
        say("too many countries: the report orders at most 4294967295");
        return 1;
    }
    setDifferences(tihe);
    bubbleSort();
    const int status = writeOut(run, tihe, digits);
    phaseEnds("output");
    keepTheRecords();
    if (status == 0 && !hint.empty()) say(hint);
    return status;
}

// --help: usage, what is read and written, the exit codes, the manual.
std::string help() {
    return std::string(kUsage) +
           "\n"
           "\n"
           "Writes the population-density report of a country file on standard output:\n"
           "the average density of all its countries (their total population over their\n"
           "total area), then every country, closest to that average first: how far its\n"
           "density is from the average, its density and its name, separated by tabs.\n"
           "\n"
           "FILE is the country file, - is standard input. Without FILE the file is\n" +
           kInputPath +
           ", two directory levels above the working directory.\n"
           "\n"
           "  --svg         write the report as an SVG picture instead\n"
           "  --title TEXT  the picture's title (default: the file's name and the count)\n"
           "  --csv         write the ranking as a CSV table instead: rank, name,\n"
           "                population, area, density, difference\n"
           "  -o, --output OUT\n"
           "                write to the file OUT, whole or not at all, instead of\n"
           "                standard output\n"
           "  -q, --quiet   no line on standard error for a file that looks amiss;\n"
           "                failures still say why\n"
           "  -h, --help    show this help and exit\n"
           "  --version     show the version and exit\n"
           "  --            end of options: a FILE that starts with - follows\n"
           "\n"
           "Where what it read is plainly no country file (a table, say), it says so on\n"
           "standard error and names tihedus-check, which tells where and why.\n"
           "\n"
           "Exit status: 0 when the report was written; 1 when the file cannot be opened\n"
           "or read (the output is then \"Faili ei saa avada\", but for --svg and --csv),\n"
           "the report cannot be written or memory runs out, with the reason on standard\n"
           "error; 2 for a wrong command line, or an OUT that is the file read.\n"
           "\n"
           "More: man tihedus, and the guide, guide.md among the documents\n"
           "(/usr/local/share/doc/tihedus from the sources, /usr/share/doc/tihedus from\n"
           "the Debian package, beside the program in the Windows zip).\n";
}

// A wrong command line: why, and the usage; exit 2.
int wrongUse(const std::string& why) {
    say(why + " (" + kUsage + ")");
    return 2;
}

// The command line, read left to right: --help, --version and a wrong
// argument end it where they stand.
int start(int argc, ArgChar** argv, const char*) {
    enum { kReport, kHelp, kVersion } what = kReport;
    Run run;
    Input& input = run.input;
    bool svg = false, csv = false;
    static const char* const withValue[] = {"-o", "--output", "--title", nullptr};
    Arguments arguments{argc, argv, withValue};
    bool option = false;
    for (const ArgChar* arg; what == kReport && (arg = nextArgument(arguments, option)) != nullptr;) {
        if (option) {
            const ArgChar* value = nullptr;  // of an option that takes one
            if (is(arg, "--help") || is(arg, "-h")) {
                what = kHelp;
            } else if (is(arg, "--version")) {
                what = kVersion;
            } else if (is(arg, "-q") || is(arg, "--quiet")) {
                run.quiet = true;
            } else if (is(arg, "--svg")) {
                svg = true;
            } else if (is(arg, "--csv")) {
                csv = true;
            } else if (is(arg, "-o") || is(arg, "--output")) {
                if ((value = optionValue(arguments)) == nullptr) return wrongUse(shown(arg) + " wants a file");
                run.out = value;
            } else if (is(arg, "--title")) {
                const ArgChar* text = optionValue(arguments);
                if (text == nullptr) return wrongUse("--title wants a text");
                run.title = textOf(text);
            } else {
                return wrongUse("unknown option '" + shown(arg) + "'");
            }
            if (value != nullptr && *value == ArgChar{0})
                return wrongUse("the output file's name is empty: give one, or - for standard output");
        } else if (input.kind != Input::kDefault) {
            return wrongUse("a second FILE, '" + shown(arg) + "': one at a time");
        } else if (is(arg, "-")) {
            input.kind = Input::kStandardInput;
            input.name = "standard input";
        } else {
            input.kind = Input::kNamed;
            input.path = arg;
            input.name = shown(arg);
        }
    }
    if (what == kReport && svg && csv) return wrongUse("--svg and --csv: one at a time");
    run.format = svg ? Format::kSvg : csv ? Format::kCsv : Format::kText;
    if (what == kReport && run.title && !svg) return wrongUse("--title goes with --svg");
#ifdef _WIN32
    output = _fileno(stdout);  // none for a program started without one
    if (output < 0) {
        say("write error", reason(EBADF));
        return 1;
    }
#endif
    switch (what) {
        case kHelp: return writeLines(help()) ? 0 : 1;
        case kVersion: return writeLines("tihedus " TIHEDUS_VERSION "\n") ? 0 : 1;
        case kReport: break;
    }
    return runReport(run);
}

// Out of memory (a name larger than the memory there is): exit 1. Only
// reading and ordering allocate, and both come before the first line.
constexpr Program kProgram{"tihedus", 1, start};

}  // namespace

PROGRAM_MAIN(kProgram)
