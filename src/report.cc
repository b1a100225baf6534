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

    for (const Riik& riik : riigid) {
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
    return true;
}
