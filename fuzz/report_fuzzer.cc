// libFuzzer target: any bytes as the country file, through the reader, the
// average, the ranking and the report lines, built in memory. Checks what
// must hold for every input:
// - the report starts with the average line and has one line per record;
// - the records end in exactly the order of the exchange procedure;
// - reading the bytes as a file, a few bytes at a time, gives the same records.
#include <bit>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "exchange_order.h"
#include "numbers.h"
#include "ranking.h"
#include "reader.h"
#include "report.h"
#include "riik.h"

namespace {

bool sameRecord(const Riik& a, const Riik& b) {
    return a.nimi == b.nimi && std::bit_cast<std::uint32_t>(a.rahvaarv) == std::bit_cast<std::uint32_t>(b.rahvaarv) &&
           a.pindala == b.pindala && std::bit_cast<std::uint32_t>(a.tihedus) == std::bit_cast<std::uint32_t>(b.tihedus) &&
           std::bit_cast<std::uint32_t>(a.erinevus) == std::bit_cast<std::uint32_t>(b.erinevus);
}

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    riigid.clear();
    LineInput in = memoryInput(std::string_view(reinterpret_cast<const char*>(data), size));
    float rahvas = 0;
    std::int64_t pind = 0;
    check(readCountries(in, rahvas, pind), "memory input reads to its end");

    // The same bytes from a file read 1 to 16 bytes at a time: every line
    // end and CR falls on a buffer boundary somewhere.
    if (size > 0) {
        std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
        check(file != nullptr, "fmemopen");
        const std::vector<Riik> fromMemory = std::move(riigid);
        riigid.clear();
        LineInput chunked = fileInput(file, 1 + size % 16);
        float rahvas2 = 0;
        std::int64_t pind2 = 0;
        check(readCountries(chunked, rahvas2, pind2), "the file reads to its end");
        std::fclose(file);
        check(riigid.size() == fromMemory.size(), "a file gives as many records as memory");
        for (std::size_t i = 0; i < riigid.size(); ++i)
            check(sameRecord(riigid[i], fromMemory[i]), "a file gives the same records as memory");
        check(std::bit_cast<std::uint32_t>(rahvas2) == std::bit_cast<std::uint32_t>(rahvas) && pind2 == pind,
              "a file gives the same totals");
        riigid = fromMemory;
    }

    const float tihe = exactQuotient(rahvas, pind);
    setDifferences(tihe);

    const std::vector<Riik> before = riigid;
    std::vector<float> erinevus;
    for (const Riik& riik : before) erinevus.push_back(riik.erinevus);
    const std::vector<std::size_t> expected = exchangeOrder(erinevus);
    bubbleSort();
    check(riigid.size() == before.size(), "the ordering keeps every record");
    for (std::size_t i = 0; i < riigid.size(); ++i)
        check(sameRecord(riigid[i], before[expected[i]]), "the order is the exchange procedure's");

    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    check(out != nullptr, "open_memstream");
    check(writeAverageLine(out, tihe, 3), "the average line is written");
    for (const Riik& riik : riigid) check(writeCountryLine(out, riik, 3), "a country line is written");
    std::fclose(out);
    const std::string report(text, length);
    std::free(text);
    check(report.rfind("Keskmine tihedus = ", 0) == 0, "the report starts with the average line");
    std::size_t lines = 0;
    for (const char c : report) lines += c == '\n';
    check(lines == riigid.size() + 1, "one line per record after the average");
    check(!report.empty() && report.back() == '\n', "every line ends");
    return 0;
}
