// Writes a country file: generate KIND COUNT SEED [HEAP] > ValdoraRiigid.xml
//   realistic  random names, populations and areas spread like real countries'
//   ties       every other country shares one difference, the rest are closer
//              to the average: every closer one rotates that whole run
//   long-names the realistic countries, seven in twenty named in a long
//              form: 40 % of names longer than a string keeps inline (15 bytes in
//              libstdc++), each on the heap of its own
// With HEAP, also writes to that file how many bytes of heap the names take
// as the program holds them (bench/run.sh's memory bound).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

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

}  // namespace

int main(int argc, char** argv) {
    const bool known = argc >= 2 && (std::strcmp(argv[1], "realistic") == 0 || std::strcmp(argv[1], "ties") == 0 ||
                                     std::strcmp(argv[1], "long-names") == 0);
    if ((argc != 4 && argc != 5) || !known) {
        std::fprintf(stderr, "usage: generate realistic|ties|long-names COUNT SEED [HEAP]\n");
        return 2;
    }
    const bool ties = std::strcmp(argv[1], "ties") == 0;
    const bool longNames = std::strcmp(argv[1], "long-names") == 0;
    const long long count = std::atoll(argv[2]);
    std::mt19937_64 random(std::strtoull(argv[3], nullptr, 10));
    std::FILE* out = stdout;
    std::fputs("<riigid>\n", out);
    unsigned long long heap = 0;
    for (long long i = 0; i < count; ++i) {
        const std::string nimi = longNames ? longName(random) : name(random);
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
