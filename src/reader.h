#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// The input, read line by line from a file or from bytes in memory.
// A line ends at LF; a CR directly before that LF is not part of it.
struct LineInput {
    std::FILE* file = nullptr;  // null: only the bytes already in `buffer`
    std::vector<char> buffer;
    std::size_t begin = 0;      // unread bytes are buffer[begin, end)
    std::size_t end = 0;
    std::string spill;          // a line that runs past the end of the buffer
    bool failed = false;        // the file could not be read to its end
};

// bufferSize: how much is read at a time (tests use small ones).
LineInput fileInput(std::FILE* file, std::size_t bufferSize = std::size_t{1} << 16);
LineInput memoryInput(std::string_view bytes);

// Reads the next line, keeping at most its first `keep` bytes; the rest of
// the line is consumed all the same. `line` views the input's own storage and
// is valid until the next read. False when no line is left.
bool readLine(LineInput& in, std::string_view& line,
              std::size_t keep = std::numeric_limits<std::size_t>::max());

// The text between the line's first '>' and the next '<': the whole line
// when it has no '>', and everything after that '>' when no '<' follows.
std::string parseValue(std::string_view line);

// atoi: leading white space, an optional sign, then decimal digits up to the
// first other character; 0 without digits. Saturates instead of overflowing.
std::int32_t decimalToInt(std::string_view text);

// The population of a text "t,k": t * 1000 + k * 100, exact, rounded once.
// Without a comma the whole text is t.
float populationValue(std::string_view text);

// Reads the header, then five-line country groups until the end line (one
// whose second character is '/') or the end of the input. Appends a record
// to riigid per group and adds to the totals. False on a read error.
bool readCountries(LineInput& in, float& rahvas, std::int64_t& pind);
