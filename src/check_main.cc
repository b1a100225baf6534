// tihedus-check FILE...: says, for each country file, whether the report
// reads it as it says, and where and why not.
//
// Findings go to standard output as FILE:LINE: error: MESSAGE or
// FILE:LINE: warning: MESSAGE, in file order, then a line FILE: N countries,
// E errors, W warnings. Exit 0 without errors, 1 with errors, 2 when a file
// could not be checked or the findings could not be written (standard error
// says why).

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "arguments.h"
#include "ascii.h"
#include "check.h"
#include "encoding.h"
#include "fix.h"
#include "format.h"
#include "progress.h"
#include "reader.h"
#include "replace_file.h"
#include "report.h"
#include "values.h"

namespace {

constexpr char kUsage[] =
    "usage: tihedus-check [-q] FILE...\n"
    "       tihedus-check --fix [--people | --thousands | --millions] [--encoding E]\n"
    "                     [--name-column H] [--population-column H] [--area-column H]\n"
    "                     [--crlf | --lf] [-q] [-o OUT] FILE\n";

// What --help says after the usage.
constexpr char kHelp[] =
    "\n"
    "Reads each country FILE twice, as the tihedus report reads it (by the\n"
    "place of each line) and as its tags say, and compares them country by\n"
    "country. FILE - is standard input.\n"
    "\n"
    "Writes FILE:LINE: error: MESSAGE where the report reads a country other\n"
    "than the file says, FILE:LINE: warning: MESSAGE where it reads what the\n"
    "file says but the file likely means something else, FILE:1: note: first\n"
    "where the file is in another layout, naming the --fix that writes it in\n"
    "the report's, then FILE: N countries, E errors, W warnings.\n"
    "\n"
    "Exit status: 0 no errors (warnings alone are fine), 1 errors, 2 a file\n"
    "could not be checked or the findings could not be written.\n"
    "\n"
    "With --fix, writes FILE again in the layout the report reads, carrying\n"
    "exactly what it says, to standard output or to OUT (which may be FILE;\n"
    "- is standard output), with LF line ends (CR LF with --crlf, and by\n"
    "default on Windows); or, when what it says cannot be written so, writes\n"
    "nothing and says why on standard error. Numbers are read as tools print\n"
    "them (1.4e+07, 71.59999999999999), areas rounded to whole km2, a half up\n"
    "(said once), and blanks around names left out. Exit status: 0 written,\n"
    "1 not written, 2 could not read or write.\n"
    "\n"
    "The fix's units (without one, an average density below 1 or over\n"
    "10 000 per km2 is refused; a table's header may say them):\n"
    "  --people       the populations are people: written in thousands,\n"
    "                 rounded to the nearest hundred (said once); one with a\n"
    "                 fraction is refused\n"
    "  --thousands    the populations are thousands already\n"
    "  --millions     the populations are millions: written in thousands,\n"
    "                 rounded to the nearest hundred (said once)\n"
    "  --round-areas  taken, and changes nothing: areas are always rounded\n"
    "\n"
    "What the file is:\n"
    "  --encoding E   read FILE in E: utf-8, windows-1252, iso-8859-1,\n"
    "                 utf-16le, utf-16be or utf-16 (by its byte-order mark);\n"
    "                 without it, a UTF-16 byte-order mark and an XML\n"
    "                 declaration are read as they say, and else UTF-8\n"
    "  --name-column H, --population-column H, --area-column H\n"
    "                 the column headed H (in XML: the tag or attribute H)\n"
    "                 holds that value\n"
    "  -o, --output OUT\n"
    "                 write the fixed file to OUT (- is standard output)\n"
    "\n"
    "  -q, --quiet    leave out warnings and notes (the last line counts them),\n"
    "                 but a doubt of the populations' units and the note\n"
    "                 that points to --fix\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "  --             end of options: what follows is FILE, even -x.xml\n"
    "\n"
    "Options and FILEs come in any order; those above but -q go with --fix\n"
    "only. See man tihedus-check.\n";

// Standard output, written a buffer at a time.
struct Output {
    std::string text;
    bool failed = false;
    bool quiet = false;  // -q: warnings are counted, not written
};

// A progress line on the same terminal is erased first. A reader that has
// gone (a closed pipe, as after `| head`) ends the check in silence.
bool flush(Output& out) {
    if (!out.failed && !out.text.empty()) {
        clearProgressFor(1);
        errno = 0;
        if (!writeAll(1, out.text.data(), out.text.size())) {
            out.failed = true;
            if (errno != EPIPE)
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

// A finding as either program tells it, without the line end: FILE:LINE: error: MESSAGE.
std::string toldFinding(const std::string& path, const Finding& f) {
    const Severity s = severityOf(f.kind);
    const char* const word = s == Severity::kError ? ": error: " : s == Severity::kNote ? ": note: " : ": warning: ";
    return path + ':' + std::to_string(f.line) + word + describe(f);
}

std::string counted(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The file to read, - for standard input; null (said on standard error)
// when it cannot be opened.
std::FILE* openInput(const ArgChar* path) {
    if (is(path, "-")) return stdin;
    std::FILE* file = openFile(path);
    if (file == nullptr) std::fprintf(stderr, "tihedus-check: %s: %s\n", shown(path).c_str(), std::strerror(errno));
    return file;
}

void closeInput(std::FILE* file) {
    if (file != stdin) std::fclose(file);
}

// The findings that waited in the scratch file could not be read back: said, exit 2.
int sayLost(const char* path) {
    std::fprintf(stderr, "tihedus-check: %s: the findings held in a temporary file could not be read back\n", path);
    return 2;
}

// Checks one file; its exit code.
int checkFile(const ArgChar* arg, Output& out, int digits) {
    const std::string path = shown(arg);
    std::FILE* file = openInput(arg);
    if (file == nullptr) return 2;
    LineInput in = fileInput(file);
    beginProgress("tihedus-check", static_cast<std::uint64_t>(std::max(regularSize(file), 0LL)), in);
    errno = 0;
    struct Telling {
        Output& out;
        const std::string& path;
    } telling{out, path};
    const FindingSink tell{&telling, [](void* context, const Finding& f) {
                               const Telling& t = *static_cast<Telling*>(context);
                               if (t.out.quiet && !keptWhenQuiet(f.kind)) return true;
                               t.out.text += toldFinding(t.path, f) + kLineEnd;
                               return t.out.text.size() < (std::size_t{1} << 16) || flush(t.out);
                           }};
    const CheckResult result = checkCountries(in, digits, tell);
    const int readError = errno;
    endProgress();
    closeInput(file);
    if (out.failed) return 2;
    if (!result.read) {
        std::fprintf(stderr, "tihedus-check: %s: read error: %s\n", path.c_str(),
                     std::strerror(readError != 0 ? readError : EIO));
        return 2;
    }
    if (result.lost) return sayLost(path.c_str());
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
    const ArgChar* output = nullptr;  // -o OUT; null or -: standard output
    // The fix's units: the flag that says them, if any (--people, --thousands, --millions).
    const ArgChar* units = nullptr;
    bool quiet = false;                        // -q: warnings left out
    std::array<std::string, kFields> columns;  // --name-column H, --population-column H, --area-column H
    const ArgChar* encoding = nullptr;         // --encoding E
};

// The options of --fix that take a value, each in any form Arguments walks: --name-column H,
// --name-column=H, -oOUT; ended by a null.
constexpr const char* kValueOptions[] = {kColumnOptions[0].data(),
                                         kColumnOptions[1].data(),
                                         kColumnOptions[2].data(),
                                         "--encoding",
                                         "-o",
                                         "--output",
                                         nullptr};

// Takes a value option: false, with why, where its value is missing or wrong.
bool takeValue(Fixing& fixing, std::size_t option, const ArgChar* value, std::string& why) {
    const std::string name = kValueOptions[option];
    if (value == nullptr) {
        why = name + (option >= 4 ? " wants a file" : option == 3 ? " wants an encoding" : " wants a heading");
        return false;
    }
    if (option < 3) {
        fixing.columns[option] = textOf(value);
        if (fixing.columns[option].empty()) why = name + " wants a heading";
        for (std::size_t other = 0; other < 3; ++other)
            if (other != option && !fixing.columns[other].empty() &&
                sameAnyCase(fixing.columns[other], fixing.columns[option]))
                why = std::string(kValueOptions[other]) + " and " + name + " name one column: give each its own";
    } else if (option == 3) {
        fixing.encoding = value;
        if (encodingNamed(textOf(value)) == Encoding::kUnknown)
            why = "unknown encoding " + shown(value) +
                  ": give utf-8, windows-1252, iso-8859-1, utf-16le, utf-16be or utf-16";
    } else {
        fixing.output = value;
        if (*value == ArgChar{0}) why = name + " wants a file, not an empty name";
    }
    return why.empty();
}

// One --fix: its input, and whether it could be read.
struct FixRun {
    const ArgChar* arg;
    const Fixing& fixing;
    std::FILE* file;
    int digits;  // exponent digits of numbers in messages
    bool readFailed = false;
};

// Writes the file in the sample's layout through the sink; whether all of
// it is to be kept.
bool produceFix(void* context, const ByteSink& sink) {
    FixRun& run = *static_cast<FixRun*>(context);
    const std::string shownPath = shown(run.arg);
    const char* const path = shownPath.c_str();
    struct Telling {
        const std::string& path;
        bool quiet;
    } telling{shownPath, run.fixing.quiet};
    const FindingSink tell{&telling, [](void* context, const Finding& f) {
                               const Telling& t = *static_cast<Telling*>(context);
                               if (t.quiet && !keptWhenQuiet(f.kind)) return true;
                               clearProgress();
                               std::fprintf(stderr, "%s\n", toldFinding(t.path, f).c_str());
                               return true;
                           }};
    FixOptions options;
    const ArgChar* units = run.fixing.units;
    options.units.people = units != nullptr && is(units, "--people");
    options.units.thousands = units != nullptr && is(units, "--thousands");
    options.units.millions = units != nullptr && is(units, "--millions");
    const std::string unitsSaidBy = units != nullptr ? shown(units) : std::string();
    options.unitsSaidBy = unitsSaidBy;
    options.lineEnd = run.fixing.lineEnd;
    options.exponentDigits = run.digits;
    options.columns = run.fixing.columns;
    if (run.fixing.encoding != nullptr) options.encoding = encodingNamed(textOf(run.fixing.encoding));
    LineInput in = fileInput(run.file);
    beginProgress("tihedus-check", static_cast<std::uint64_t>(std::max(regularSize(run.file), 0LL)), in);
    errno = 0;
    FixResult result;
    try {
        result = fixCountries(in, options, sink, tell);
    } catch (...) {  // memory ran out: said by replaceFile, on a line of its own
        endProgress();
        throw;
    }
    const int readError = errno;
    endProgress();
    closeInput(std::exchange(run.file, nullptr));  // before the rename: Windows renames no open file
    if (!result.read) {
        std::fprintf(stderr, "tihedus-check: %s: read error: %s\n", path,
                     std::strerror(readError != 0 ? readError : EIO));
        run.readFailed = true;
        return false;
    }
    if (result.lost) {
        sayLost(path);
        run.readFailed = true;
        return false;
    }
    if (result.refused) {
        std::fprintf(stderr, "tihedus-check: %s: not written: what the file says cannot be written in the layout\n",
                     path);
        return false;
    }
    return !result.failed;
}

// --fix: the file in the sample's layout, to OUT or standard output, or
// nothing at all; its exit code.
int fixFile(const ArgChar* arg, const Fixing& fixing, int digits) {
    FixRun run{arg, fixing, nullptr, digits};
    const auto open = [](void* context) {  // once OUT is judged: a /dev/fd/N in OUT is the caller's, not FILE's
        FixRun& run = *static_cast<FixRun*>(context);
        run.file = openInput(run.arg);
        if (run.file == nullptr) return -1;
#ifdef _WIN32
        return _fileno(run.file);
#else
        return fileno(run.file);
#endif
    };
    const int status = replaceFile(fixing.output, FileProducer{&run, produceFix, "tihedus-check", true, open});
    if (run.file != nullptr) closeInput(run.file);
    return run.readFailed ? 2 : status;
}

// A wrong command line: why (when there is more to say than the usage),
// then the usage; exit 2.
int wrongUse(const std::string& why) {
    if (!why.empty()) std::fprintf(stderr, "tihedus-check: %s\n", why.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

int outOfMemory(const ArgChar* path) {
    endProgress();  // the reading it ended drew no more
    std::fprintf(stderr, "tihedus-check: %s: out of memory\n", shown(path).c_str());
    return 2;
}

int run(int argc, ArgChar** argv, const char* closed) {
    if (closed != nullptr) {
        std::fprintf(stderr, "tihedus-check: %s is closed\n", closed);
        return 2;
    }
    Output out;
    Fixing fixing;
    std::string fixOnly;  // the first option that goes with --fix alone, as shown
    std::vector<const ArgChar*> files;
    Arguments arguments{argc, argv, kValueOptions};
    bool option = false;
    for (const ArgChar* arg; (arg = nextArgument(arguments, option)) != nullptr;) {
        if (!option) {
            files.push_back(arg);
            continue;
        }
        if (is(arg, "--help") || is(arg, "-h") || is(arg, "--version")) {
            out.text = withLineEnds(!is(arg, "--version") ? std::string(kUsage) + kHelp
                                                          : std::string("tihedus-check " TIHEDUS_VERSION "\n"));
            return flush(out) ? 0 : 2;
        }
        bool roundAreas = false;  // --round-areas: areas are rounded whatever is given; still taken
        bool* const flag = is(arg, "--fix") ? &fixing.on : is(arg, "--round-areas") ? &roundAreas : nullptr;
        if (flag != nullptr) {
            *flag = true;
        } else if (is(arg, "--people") || is(arg, "--thousands") || is(arg, "--millions")) {
            if (fixing.units != nullptr && shown(fixing.units) != shown(arg))
                return wrongUse(shown(fixing.units) + " and " + shown(arg) + " say different units: give one");
            fixing.units = arg;
        } else if (is(arg, "-q") || is(arg, "--quiet")) {
            out.quiet = fixing.quiet = true;
            continue;  // for the check too
        } else if (is(arg, "--crlf") || is(arg, "--lf")) {
            fixing.lineEnd = is(arg, "--crlf") ? "\r\n" : "\n";
        } else {
            std::size_t option = 0;
            while (kValueOptions[option] != nullptr && !is(arg, kValueOptions[option])) ++option;
            if (kValueOptions[option] == nullptr) return wrongUse("unknown option " + shown(arg));
            std::string why;
            if (!takeValue(fixing, option, optionValue(arguments), why)) return wrongUse(why);
        }
        if (fixOnly.empty() && flag != &fixing.on) fixOnly = shown(arg);
    }
    if (!fixing.on && !fixOnly.empty()) return wrongUse(fixOnly + " goes with --fix");
    if (files.empty() || (fixing.on && files.size() != 1)) return wrongUse(fixing.on ? "--fix takes one FILE" : "");
    const int digits = exponentDigits(std::getenv("PRINTF_EXPONENT_DIGITS"));
    if (fixing.on) return fixFile(files[0], fixing, digits);
    int status = 0;
    for (std::size_t i = 0; i < files.size() && !out.failed; ++i) {
        try {
            status = std::max(status, checkFile(files[i], out, digits));
        } catch (const std::bad_alloc&) {
            status = outOfMemory(files[i]);
        } catch (const std::length_error&) {
            status = outOfMemory(files[i]);
        }
    }
    return out.failed ? 2 : status;
}

constexpr Program kProgram{"tihedus-check", 2, run};

}  // namespace

PROGRAM_MAIN(kProgram)
