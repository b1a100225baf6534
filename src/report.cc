// The report's lines, each built in a buffer and written at once.

#include "report.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "format.h"
#include "riik.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace {

constexpr char kAverage[] = "Keskmine tihedus = ";
constexpr std::size_t kLineEndSize = std::string_view(kLineEnd).size();
// A line is built here and written at once; a longer name goes out on its
// own.
constexpr std::size_t kLineBytes = std::size_t{1} << 16;
constexpr std::size_t kMostWithoutName = 2 * kNumberTextSize + 2 + kLineEndSize;

}  // namespace

bool writeAll(int descriptor, const char* text, std::size_t size) {
    constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;
    while (size > 0) {
        const std::size_t chunk = size < kMostAtOnce ? size : kMostAtOnce;
#ifdef _WIN32
        const int written = _write(descriptor, text, static_cast<unsigned>(chunk));
        // A pipe whose reader has gone. The C library says EINVAL for Windows' ERROR_NO_DATA; Wine gives
        // ERROR_PIPE_NOT_CONNECTED, or, in a write the reader left during, ERROR_INVALID_HANDLE on a
        // handle that is still a pipe's, or no error at all where part of the write went through (the
        // C library then fails the whole write, with EINVAL).
        if (written < 0) {
            const DWORD error = GetLastError();
            if ((error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ||
                 error == ERROR_INVALID_HANDLE || error == ERROR_SUCCESS) &&
                GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor))) == FILE_TYPE_PIPE)
                errno = EPIPE;
        }
#else
        const ssize_t written = write(descriptor, text, chunk);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking output that is full for now: wait until it
            // takes more. A closed reader or an error shows in the next write.
            pollfd ready{descriptor, POLLOUT, 0};
            if (poll(&ready, 1, -1) < 0 && errno != EINTR) return false;
            continue;
        }
#endif
        if (written <= 0) return false;
        text += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool writeReport(int descriptor, float tihe, int digits) {
    std::vector<char> buffer(kLineBytes);
    char* const text = buffer.data();
    std::size_t size = sizeof kAverage - 1;
    std::memcpy(text, kAverage, size);
    size += formatNumber(tihe, digits, text + size);
    std::memcpy(text + size, kLineEnd, kLineEndSize);
    if (!writeAll(descriptor, text, size + kLineEndSize)) return false;

    // A name held on the heap lies wherever it was read, and the report
    // reads the names in another order: each would be a wait on memory, and
    // a write, entering the kernel, waits for every read before it. So the
    // names of the next 16 lines are read together, their waits at once.
    constexpr std::size_t kAhead = 16;
    unsigned touched = 0;
    const std::size_t count = riigid.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Riik& riik = riigid[i];
        if (i % kAhead == 0)
            for (std::size_t j = i; j < i + kAhead && j < count; ++j)
                touched += static_cast<unsigned char>(*riigid[j].nimi.c_str());
        // The difference, a tab, the density, a tab, the name.
        size = formatNumber(riik.erinevus, digits, text);
        text[size++] = '\t';
        size += formatNumber(riik.tihedus, digits, text + size);
        text[size++] = '\t';
        const std::string& nimi = riik.nimi;
        if (nimi.size() <= kLineBytes - kMostWithoutName) {
            std::memcpy(text + size, nimi.data(), nimi.size());
            size += nimi.size();
            std::memcpy(text + size, kLineEnd, kLineEndSize);
            if (!writeAll(descriptor, text, size + kLineEndSize)) return false;
        } else if (!writeAll(descriptor, text, size) || !writeAll(descriptor, nimi.data(), nimi.size()) ||
                   !writeAll(descriptor, kLineEnd, kLineEndSize)) {
            return false;
        }
    }
    volatile unsigned kept = touched;  // so that the reads stay
    (void)kept;
    return true;
}
