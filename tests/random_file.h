#pragma once

// Random country files for the tests: lines of the bytes that matter to the
// reader, with LF and CR LF ends, sometimes an end line, sometimes cut short.

#include <iterator>
#include <random>
#include <string>

inline std::string randomFile(std::mt19937& random) {
    static const char* const kPieces[] = {"<",  ">",  ",",  "-", "+",   " ", "\t", "1",
                                          "9",  "0",  "x",  "/", "\r", "<a>", "</a>", "99999999999",
                                          "a name longer than a string holds inline",
                                          "<riik>", "</riik>", "<nimi>", "<rahvaarv>", "<pindala>", "</riigid>"};
    std::string bytes;
    const int lines = static_cast<int>(random() % 30);
    for (int i = 0; i < lines; ++i) {
        const int pieces = static_cast<int>(random() % 7);
        for (int p = 0; p < pieces; ++p) bytes += kPieces[random() % std::size(kPieces)];
        if (random() % 50 == 0) bytes += '\0';
        bytes += random() % 4 == 0 ? "\r\n" : "\n";
    }
    if (random() % 3 == 0 && !bytes.empty()) bytes.pop_back();
    return bytes;
}

