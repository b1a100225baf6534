// The progress line: drawn on standard error when it is a terminal, from the reading loop's refills.
#include "progress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "report.h"
#include "riik.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The one line of the process: standard error is one terminal.
struct Line {
    bool started = false;  // the clock runs from the first reading
    Clock::time_point start;
    const char* program = "";
    std::uint64_t size = 0;
    std::uint64_t bytesRead = 0;
    bool reading = false;
    bool drawn = false;        // on the terminal now
    bool drawnBefore = false;  // this reading
    std::size_t length = 0;    // of what is drawn
    Clock::time_point drawnAt;
    bool outputThere = false;  // standard output is the same terminal
    RefillHook hook;
} line;

std::int64_t msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

void put(const std::string& text) { writeAll(2, text.data(), text.size()); }  // a failure changes nothing

// Megabytes, with a decimal below ten.
std::string megabytes(std::uint64_t bytes) {
    char text[32];
    const double mb = static_cast<double>(bytes) / 1e6;
    std::snprintf(text, sizeof text, mb < 10 ? "%.1f" : "%.0f", mb);
    return text;
}

void refilled(void*, LineInput& in) { progressRefilled(in); }

// The terminal's width in columns, where the system says it; 0 where not.
std::size_t terminalColumns() {
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) == 0) return 0;
    return static_cast<std::size_t>(std::max(info.srWindow.Right - info.srWindow.Left + 1, 0));
#else
    winsize size{};
    return ioctl(2, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
#endif
}

// Whether standard output writes to the terminal standard error is (on Windows: a console, of which a
// process has one).
bool outputOnTheTerminal() {
#ifdef _WIN32
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
#else
    struct stat output {
    }, error{};
    return isatty(1) == 1 && fstat(1, &output) == 0 && fstat(2, &error) == 0 && output.st_rdev == error.st_rdev;
#endif
}

}  // namespace

std::string progressText(const char* program, std::uint64_t bytesRead, std::uint64_t size, std::uint64_t countries,
                         std::size_t columns) {
    const std::string name = std::string(program) + ": ";
    std::string read, percent;
    if (size > 0) {
        if (bytesRead > size) bytesRead = size;  // a file read twice, or grown
        percent =
            std::to_string(static_cast<unsigned>(static_cast<double>(bytesRead) * 100 / static_cast<double>(size))) +
            " %";
        read = "read " + megabytes(bytesRead) + " of " + megabytes(size) + " MB (" + percent + ")";
    } else {
        read = "read " + megabytes(bytesRead) + " MB";
        percent = megabytes(bytesRead) + " MB";
    }
    const std::string counted = ", " + std::to_string(countries) + (countries == 1 ? " country" : " countries");
    // The longest that leaves the last column free: a cursor there wraps on some terminals.
    const std::size_t most = (columns == 0 ? 80 : columns) - 1;
    for (const std::string& text : {name + read + counted, name + read, name + percent, percent})
        if (text.size() <= most) return text;
    return {};
}

bool progressDue(std::int64_t elapsed, bool drawnBefore, std::int64_t sinceDrawn) {
    return elapsed >= kProgressAfterMs && (!drawnBefore || sinceDrawn >= kProgressEveryMs);
}

bool progressWanted() {
#ifdef _WIN32
    DWORD mode = 0;  // a console has a mode; a file, a pipe and NUL have none
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
#else
    return isatty(2) == 1;
#endif
}

void beginProgress(const char* program, std::uint64_t size) {
    if (!line.started) {
        line.started = true;
        line.start = Clock::now();
    }
    line.program = program;
    line.size = size;
    line.bytesRead = 0;
    line.reading = true;
    line.drawnBefore = false;
    line.outputThere = outputOnTheTerminal();
}

void beginProgress(const char* program, std::uint64_t size, LineInput& in) {
    if (!progressWanted()) return;
    beginProgress(program, size);
    line.hook = RefillHook{nullptr, refilled};
    in.hook = &line.hook;
}

void progressRefilled(const LineInput& in) {
    if (!line.reading) return;
    line.bytesRead += in.end;
    const Clock::time_point now = Clock::now();
    if (!progressDue(msBetween(line.start, now), line.drawnBefore, msBetween(line.drawnAt, now))) return;
    const std::uint64_t countries = in.watch != nullptr ? in.watch->records : riigid.size();
    const std::string text = progressText(line.program, line.bytesRead, line.size, countries, terminalColumns());
    line.drawnBefore = true;
    line.drawnAt = now;
    if (text.empty()) return clearProgress();  // a terminal too narrow for any
    // Over what was drawn, its end blanked where the new text is shorter; the cursor stays at its end.
    std::string drawn = "\r" + text;
    if (line.drawn && line.length > text.size()) {
        drawn.append(line.length - text.size(), ' ');
        drawn.append(line.length - text.size(), '\b');
    }
    put(drawn);
    line.drawn = true;
    line.length = text.size();
}

void clearProgress() {
    if (!line.drawn) return;
    std::string blank(line.length + 2, ' ');
    blank.front() = blank.back() = '\r';
    put(blank);
    line.drawn = false;
}

void clearProgressFor(int descriptor) {
    if (descriptor == 2 || (descriptor == 1 && line.outputThere)) clearProgress();
}

void endProgress() {
    clearProgress();
    line.reading = false;
}
