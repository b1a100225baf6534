// Writes a country file: generate KIND COUNT SEED [HEAP] > ValdoraRiigid.xml
//   realistic  random names, populations and areas spread like real countries'
//   ties       every other country shares one difference, the rest are closer
//              to the average: every closer one rotates that whole run
//   long-names the realistic countries, seven in twenty named in a long
//              form: 40 % of names longer than a string keeps inline (15 bytes in
//              libstdc++), each on the heap of its own
// and shapes that a file from anyone may take, for tihedus-check (bench/hostile.sh):
//   colliding      the realistic countries under names chosen so that FNV-1a, which once
//                  placed the names seen, puts them all in the first 5 % of the table
//   in-a-country   one country holding COUNT values no country holds, each in an
//                  element of its own: every finding waits for the country's end
//   after-a-shift  a line too many, then COUNT indented countries each holding one:
//                  every country is misread, one run, told at its start once it ends
//   before-pairing COUNT values no country holds before the first country, which the
//                  report reads from those lines: all wait for the first pairing
// With HEAP, also writes to that file how many bytes of heap the names take
// as the program holds them (bench/run.sh's memory bound).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "public_hash.h"

namespace {

const char* const kSyllables[] = {"ka", "le", "mi", "no", "ru", "sä", "tõ", "va", "ee", "ri",
                                  "ül", "pa", "öö", "la", "ti", "ma", "še", "ko", "us", "nd"};

std::string name(std::mt19937_64& random) {
    std::string s;
    const int parts = 2 + static_cast<int>(random() % 4);
    for (int i = 0; i < parts; ++i) s += kSyllables[random() % 20];
    if (s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    if (random() % 8 == 0) s += " Vabariik";
    return s;
}

// The long forms, each at least 16 bytes after the shortest name (4 bytes).
const char* const kLongForms[] = {" Demokraatlik Vabariik", " Föderatiivne Vabariik", " Ühendatud Kuningriik",
                                  " Rahvavabariik"};

std::string longName(std::mt19937_64& random) {
    std::string s = name(random);
    if (random() % 20 < 7) s += kLongForms[random() % 4];  // with the long ones already there: 40 %
    return s;
}

void group(std::FILE* out, const std::string& nimi, long long thousands, int hundreds, long long area) {
    std::fprintf(out, "<riik>\n<nimi>%s</nimi>\n<rahvaarv>%lld,%d</rahvaarv>\n<pindala>%lld</pindala>\n</riik>\n",
                 nimi.c_str(), thousands, hundreds, area);
}

// The heap a name takes in the program: a string assigned the name's bytes
// as the reader assigns them, and the block malloc gives for its capacity
// (glibc on 64 bits: 8 bytes of its own, in steps of 16, at least 32).
unsigned long long heapOf(const std::string& name) {
    std::string nimi;
    nimi = std::string_view(name);
    if (nimi.capacity() <= std::string().capacity()) return 0;  // held inline
    const unsigned long long block = (nimi.capacity() + 1 + 8 + 15) / 16 * 16;
    return block < 32 ? 32 : block;
}

// A name of the i-th candidate that falls in the first 5 % of a table of `slots` (a power of two).
std::string collidingName(std::uint64_t& candidate, std::uint64_t slots) {
    for (;; ++candidate) {
        std::string name = "Riik ";
        for (std::uint64_t n = candidate; n > 0; n /= 26) name += static_cast<char>('a' + n % 26);
        if ((publicHash(name) & (slots - 1)) < slots / 20) return ++candidate, name;
    }
}

// The shapes whose findings wait: COUNT values no country holds, placed as the kind says.
void held(std::FILE* out, const std::string& kind, long long count) {
    const char* const value = "<x><pop>7</pop></x>";
    if (kind == "in-a-country") {
        std::fputs("<riigid>\n<riik>\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n", out);
        for (long long i = 0; i < count; ++i) std::fprintf(out, "%s\n", value);
        std::fputs("</riik>\n</riigid>\n", out);
    } else if (kind == "after-a-shift") {
        std::fputs("<riigid>\n\n", out);
        for (long long i = 0; i < count; ++i)
            std::fprintf(out,
                         "  <riik>\n    <nimi>R%lld</nimi>\n    <rahvaarv>1,0</rahvaarv>\n    <pindala>1</pindala>\n  "
                         "%s</riik>\n",
                         i, value);
        std::fputs("</riigid>\n", out);
    } else {
        std::fputs("<riigid>\n", out);
        for (long long i = 0; i < count; ++i) std::fprintf(out, "%s\n", value);
        std::fputs("<riik>\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1</pindala>\n</riik>\n</riigid>\n", out);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc >= 2 ? argv[1] : "";
    const bool waiting = kind == "in-a-country" || kind == "after-a-shift" || kind == "before-pairing";
    const bool known = kind == "realistic" || kind == "ties" || kind == "long-names" || kind == "colliding" || waiting;
    if ((argc != 4 && argc != 5) || !known) {
        std::fprintf(stderr,
                     "usage: generate realistic|ties|long-names|colliding|in-a-country|after-a-shift|before-pairing "
                     "COUNT SEED [HEAP]\n");
        return 2;
    }
    const bool ties = kind == "ties";
    const bool longNames = kind == "long-names";
    const long long count = std::atoll(argv[2]);
    std::mt19937_64 random(std::strtoull(argv[3], nullptr, 10));
    std::FILE* out = stdout;
    if (waiting) {
        held(out, kind, count);
        return std::fflush(out) == 0 ? 0 : 1;
    }
    std::uint64_t slots = 64, candidate = 1;  // the table of names seen holds them no more than 3/4 full
    while (slots / 4 * 3 < static_cast<std::uint64_t>(count)) slots *= 2;
    std::fputs("<riigid>\n", out);
    unsigned long long heap = 0;
    for (long long i = 0; i < count; ++i) {
        const std::string nimi = kind == "colliding" ? collidingName(candidate, slots)
                                 : longNames         ? longName(random)
                                                     : name(random);
        heap += heapOf(nimi);
        if (!ties) {
            // Log-uniform: populations 10 thousand to 1.5 billion, areas 2 to 17 million km².
            std::uniform_real_distribution<double> u(0.0, 1.0);
            const auto thousands = static_cast<long long>(10 * std::pow(150000.0, u(random)));
            const auto area = static_cast<long long>(2 * std::pow(8.5e6, u(random)));
            group(out, nimi, thousands, static_cast<int>(random() % 10), area);
        } else if (i % 2 == 0) {
            group(out, nimi, 3, 0, 1);  // density 3000, far from the average
        } else {
            // Densities 500.0 to 1499.9 over large areas: they set the average near 1000.
            group(out, nimi, 500 + static_cast<long long>(random() % 1000), static_cast<int>(random() % 10), 1000);
        }
    }
    std::fputs("</riigid>\n", out);
    if (argc == 5) {
        std::FILE* heapFile = std::fopen(argv[4], "w");
        if (heapFile == nullptr || std::fprintf(heapFile, "%llu\n", heap) < 0 || std::fclose(heapFile) != 0) return 1;
    }
    return std::fflush(out) == 0 ? 0 : 1;
}
