// The progress line: drawn on standard error when it is a terminal, from the reading loop's refills.
#include "progress.h"

#include <chrono>
#include <cstdio>

#include "report.h"
#include "riik.h"

#ifdef _WIN32
#include <windows.h>
#else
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
    bool drawn = false;      // on the terminal now
    std::size_t length = 0;  // of what is drawn
    Clock::time_point drawnAt;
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

}  // namespace

std::string progressText(const char* program, std::uint64_t bytesRead, std::uint64_t size, std::uint64_t countries) {
    std::string text = std::string(program) + ": read ";
    if (size > 0) {
        if (bytesRead > size) bytesRead = size;  // a file read twice, or grown
        const auto percent = static_cast<unsigned>(static_cast<double>(bytesRead) * 100 / static_cast<double>(size));
        text += megabytes(bytesRead) + " of " + megabytes(size) + " MB (" + std::to_string(percent) + " %)";
    } else {
        text += megabytes(bytesRead) + " MB";
    }
    return text + ", " + std::to_string(countries) + (countries == 1 ? " country" : " countries");
}

bool progressDue(std::int64_t elapsed, bool onTheTerminal, std::int64_t sinceDrawn) {
    return elapsed >= kProgressAfterMs && (!onTheTerminal || sinceDrawn >= kProgressEveryMs);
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
    if (!progressDue(msBetween(line.start, now), line.drawn, msBetween(line.drawnAt, now))) return;
    const std::uint64_t countries = in.watch != nullptr ? in.watch->records : riigid.size();
    const std::string text = progressText(line.program, line.bytesRead, line.size, countries);
    // Over what was drawn, its end blanked where the new text is shorter; the cursor stays at its end.
    std::string drawn = "\r" + text;
    if (line.drawn && line.length > text.size()) {
        drawn.append(line.length - text.size(), ' ');
        drawn.append(line.length - text.size(), '\b');
    }
    put(drawn);
    line.drawn = true;
    line.length = text.size();
    line.drawnAt = now;
}

void clearProgress() {
    if (!line.drawn) return;
    std::string blank(line.length + 2, ' ');
    blank.front() = blank.back() = '\r';
    put(blank);
    line.drawn = false;
}

void endProgress() {
    clearProgress();
    line.reading = false;
}
