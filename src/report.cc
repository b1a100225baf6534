#include "report.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "format.h"
#include "riik.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr char kAverage[] = "Keskmine tihedus = ";
constexpr std::size_t kLineEndSize = std::string_view(kLineEnd).size();

// Lines are built a batch at a time and then written one by one. The
// records and names lie all over memory, in file order: fetched first, in a
// short loop of their own, their cache misses overlap instead of coming one
// after another.
constexpr std::size_t kBatchLines = 256;
constexpr std::size_t kBatchBytes = std::size_t{1} << 16;
constexpr std::size_t kMostWithoutName = 2 * kNumberTextSize + 2 + kLineEndSize;

std::size_t endLine(char* out) {
    std::memcpy(out, kLineEnd, kLineEndSize);
    return kLineEndSize;
}

// Where the fetched names' bytes go, so that the fetch is not left out.
volatile char touched;

struct Line {
    Riik riik;
    std::string_view name;
};

// The difference, a tab, the density, a tab: the line up to its name.
std::size_t numbers(char* out, const Riik& riik, int digits) {
    std::size_t size = formatNumber(riik.erinevus, digits, out);
    out[size++] = '\t';
    size += formatNumber(riik.tihedus, digits, out + size);
    out[size++] = '\t';
    return size;
}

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
#endif
        if (written <= 0) return false;
        text += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool writeReport(int descriptor, float tihe, int digits) {
    std::vector<char> text(kBatchBytes);
    std::memcpy(text.data(), kAverage, sizeof kAverage - 1);
    std::size_t size = sizeof kAverage - 1;
    size += formatNumber(tihe, digits, text.data() + size);
    size += endLine(text.data() + size);
    if (!writeAll(descriptor, text.data(), size)) return false;

    Line batch[kBatchLines];
    std::size_t ends[kBatchLines];
    for (std::size_t j = 0; j < jarjestus.size();) {
        const std::size_t count = std::min(kBatchLines, jarjestus.size() - j);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = jarjestus[j + k];
            batch[k] = {riigid[i], nameOf(i)};
        }
        for (std::size_t k = 0; k < count; ++k)
            if (!batch[k].name.empty()) touched = batch[k].name.back();
        std::size_t lines = 0;
        size = 0;
        for (; lines < count; ++lines, ++j) {
            const std::string_view name = batch[lines].name;
            if (name.size() > kBatchBytes - kMostWithoutName || size > kBatchBytes - kMostWithoutName - name.size())
                break;
            size += numbers(text.data() + size, batch[lines].riik, digits);
            std::memcpy(text.data() + size, name.data(), name.size());
            size += name.size();
            size += endLine(text.data() + size);
            ends[lines] = size;
        }
        for (std::size_t k = 0, begin = 0; k < lines; begin = ends[k++])
            if (!writeAll(descriptor, text.data() + begin, ends[k] - begin)) return false;
        if (lines == 0) {
            // A name too long for the batch: the line goes out in pieces,
            // the name straight from its store.
            const std::size_t i = jarjestus[j++];
            const std::string_view name = nameOf(i);
            size = numbers(text.data(), riigid[i], digits);
            if (!writeAll(descriptor, text.data(), size) || !writeAll(descriptor, name.data(), name.size()) ||
                !writeAll(descriptor, kLineEnd, kLineEndSize))
                return false;
        }
    }
    return true;
}
