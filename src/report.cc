#include "report.h"

#include <cstring>

#include "format.h"

namespace {

constexpr char kAverage[] = "Keskmine tihedus = ";

bool writeAll(std::FILE* out, const char* text, std::size_t size) {
    return std::fwrite(text, 1, size, out) == size;
}

bool endLine(std::FILE* out) {
    return writeAll(out, kLineEnd, std::strlen(kLineEnd)) && std::fflush(out) == 0;
}

}  // namespace

bool writeAverageLine(std::FILE* out, float tihe, int exponentDigits) {
    char text[sizeof kAverage + kNumberTextSize];
    std::memcpy(text, kAverage, sizeof kAverage - 1);
    const std::size_t size = sizeof kAverage - 1 + formatNumber(tihe, exponentDigits, text + sizeof kAverage - 1);
    return writeAll(out, text, size) && endLine(out);
}

bool writeCountryLine(std::FILE* out, const Riik& riik, int exponentDigits) {
    char text[2 * kNumberTextSize + 2];
    std::size_t size = formatNumber(riik.erinevus, exponentDigits, text);
    text[size++] = '\t';
    size += formatNumber(riik.tihedus, exponentDigits, text + size);
    text[size++] = '\t';
    return writeAll(out, text, size) && writeAll(out, riik.nimi.data(), riik.nimi.size()) && endLine(out);
}
