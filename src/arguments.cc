// The command line as the system holds it: arguments shown, opened and
// walked; the programs' start.
#include "arguments.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>

#include "encoding.h"
#include "progress.h"
#include "quote.h"
#include "utf8.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef _WIN32
// Turns the raw argument vector into options, operands and values, and answers questions about the
// files they name. nextArgument and optionValue share one Arguments: the first advances `next` and
// leaves a held value in `attached`, the second takes that value or else advances `next` itself,
// so it belongs right after the option it serves. startProgram readies signals and the three
// standard streams before it hands the vector to the program's run.
std::string textOf(const wchar_t* arg) {
    std::string text;
    for (; *arg != L'\0'; ++arg) {
        std::uint32_t c = static_cast<std::uint16_t>(*arg);
        // arg[1] can be read because *arg is not the terminator; a terminator there fails the
        // range test. D83D DE00 becomes one letter, and the second half is skipped.
        if (c >= 0xD800 && c < 0xDC00 && arg[1] >= 0xDC00 && arg[1] < 0xE000) {
            c = pairedPoint(c, static_cast<std::uint16_t>(arg[1]));
            ++arg;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // half a pair: no letter
        }
        appendUtf8(text, c);
    }
    return text;
}

std::FILE* openFile(const wchar_t* path) { return _wfopen(path, L"rb"); }
#else
std::string textOf(const char* arg) { return arg; }

std::FILE* openFile(const char* path) { return std::fopen(path, "rb"); }
#endif

std::string shown(const ArgChar* arg) { return escapeText(textOf(arg)); }

bool is(const ArgChar* arg, const char* text) {
    for (; *text != '\0'; ++arg, ++text) {
        // A shorter argument stops here: its terminator differs from the text's next character.
        if (*arg != static_cast<ArgChar>(*text)) return false;
    }
    return *arg == ArgChar{0};
}

namespace {

// The value an option that takes one holds in its argument: after "-o" ("-oOUT"), or after "--output="
// ("--output=OUT"); null where the argument is not that option holding a value.
const ArgChar* heldValue(const ArgChar* arg, const char* name) {
    const bool letter = name[1] != '-';  // "-o", not "--output"
    for (; *name != '\0'; ++arg, ++name) {
        if (*arg != static_cast<ArgChar>(*name)) return nullptr;
    }
    // "-o" alone gives null, so its value is the next argument; "-o=x" holds "=x".
    if (letter) return *arg != ArgChar{0} ? arg : nullptr;
    // "--output=" gives an empty value, not null; "--outputs" stops at 's' and gives null.
    return *arg == '=' ? arg + 1 : nullptr;
}

}  // namespace

long long regularSize(std::FILE* file) {
#ifdef _WIN32
    struct _stat64 status {};
    // A failed status call gives -1 too; 0 is an empty regular file.
    if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return -1;
#else
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
#endif
    return static_cast<long long>(status.st_size);
}

bool sameFile(std::FILE* file, const ArgChar* path) {
#ifdef _WIN32
    // Access 0 asks for attributes alone, and the backup flag lets a directory be opened as well.
    const HANDLE other = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (other == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION open{}, named{};
    const bool same = GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))), &open) &&
                      GetFileInformationByHandle(other, &named) &&
                      open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
                      open.nFileIndexHigh == named.nFileIndexHigh && open.nFileIndexLow == named.nFileIndexLow;
    CloseHandle(other);
    return same;
#else
    struct stat open {
    }, named{};
    // An inode number is unique only within its device, so both must agree.
    return fstat(fileno(file), &open) == 0 && stat(path, &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
#endif
}

const ArgChar* nextArgument(Arguments& a, bool& option) {
    // Drops a value nobody took, lest a later option receive it.
    a.attached = nullptr;
    while (a.next < a.argc) {
        const ArgChar* const arg = a.argv[a.next++];
        // Only the first "--" is passed over; a second one is an operand.
        if (!a.optionsEnded && is(arg, "--")) {
            a.optionsEnded = true;
            continue;
        }
        option = !a.optionsEnded && arg[0] == '-' && arg[1] != ArgChar{0};
        for (const char* const* name = a.withValue; option && name != nullptr && *name != nullptr; ++name) {
            a.attached = heldValue(arg, *name);
            if (a.attached == nullptr) continue;
            std::size_t i = 0;
            // Copies at most 31 characters, leaving room for the terminator. The returned pointer
            // is into `a`, and the next option holding a value overwrites it.
            for (; (*name)[i] != '\0' && i + 1 < std::size(a.option); ++i)
                a.option[i] = static_cast<ArgChar>((*name)[i]);
            a.option[i] = ArgChar{0};
            return a.option;
        }
        return arg;
    }
    return nullptr;
}

const ArgChar* optionValue(Arguments& a) {
    // Emptied as it is taken, so a second call moves on to the next argument.
    if (a.attached != nullptr) return std::exchange(a.attached, nullptr);
    // Taken unexamined: a "--" here is a value and does not end the options.
    return a.next < a.argc ? a.argv[a.next++] : nullptr;
}

int startProgram(const Program& program, int argc, ArgChar** argv) {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const char* const names[] = {"standard input", "standard output", "standard error"};
    const char* closed = nullptr;
    // Ascending order matters: with the lower numbers filled, open returns exactly this one.
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
#ifdef _WIN32
        // A program started without a stream has none to set (and _setmode
        // on none would end the process).
        const int open = _fileno(descriptor == 0 ? stdin : descriptor == 1 ? stdout : stderr);
        if (open >= 0 && descriptor < 2) _setmode(open, _O_BINARY);
        if (open >= 0) continue;
#else
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, opened the other way round.
        open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
#endif
        // With 0 and 2 closed, "standard input" is reported, though both are filled.
        if (closed == nullptr) closed = names[descriptor];
    }
    try {
        // Exceptions other than the two caught below pass through to the caller.
        return program.run(argc, argv, closed);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    endProgress();
    std::fprintf(stderr, "%s: out of memory\n", program.name);
    return program.outOfMemory;
}
