// Reading the country file: its lines (whole or streamed), parseValue, the
// number texts, the reading loop that fills riigid, and how many countries a
// file likely holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct Riik;

// What a line is read as, by its place in the file.
enum class LineRole { kHeader, kOpening, kEnd, kName, kPopulation, kArea, kClosing };

// A name a watcher is told of by its length and hash (hash.h) instead of whole: its first bytes are in
// the record.
struct CutName {
    bool cut = false;
    std::uint64_t length = 0, hash = 0;
};

// Someone who sees every line of the input as it is read: the line's bytes as
// they stream past (without the line end, in as many pieces as the buffer
// cuts them into), then, from the reading loop, what the line was read as;
// and each record the loop makes, handed over instead of appended to riigid.
struct LineWatch {
    void* context = nullptr;
    void (*piece)(void* context, const char* text, std::size_t size) = nullptr;
    void (*line)(void* context, LineRole role) = nullptr;
    void (*record)(void* context, Riik&& uus) = nullptr;
    std::uint64_t records = 0;  // records handed over so far (a progress line counts them)
    // A name longer than this whose line streams past (it does not lie whole in the buffer) is kept to
    // its first mostName bytes, and told whole by its length and hash (hash.h): a watcher that compares
    // it holds it once, not twice.
    std::size_t mostName = static_cast<std::size_t>(-1);
    CutName name = {};  // of the last name read
};

// Someone told each time the input's buffer is refilled from its file, with
// the input as it then stands: its new bytes are buffer[0, end). Once per
// buffer, never per line: a progress line, the file's first bytes kept.
struct LineInput;
struct RefillHook {
    void* context = nullptr;
    void (*refilled)(void* context, LineInput& in) = nullptr;
};

// Where an input's bytes come from when not from a file: another input's,
// decoded, say. read fills into with up to size bytes; 0 at their end.
struct ByteSource {
    void* context = nullptr;
    std::size_t (*read)(void* context, char* into, std::size_t size) = nullptr;
};

// The input, read a buffer at a time from a file or a source, or from bytes
// in memory. No line is ever held whole: its bytes stream past in pieces,
// and only what the line gives is kept (a name, a number, whether it ends the
// list), so a line of any length costs no more than the buffer.
struct LineInput {
    std::FILE* file = nullptr;  // null: only the bytes already in `buffer`, or the source's
    ByteSource source;
    std::vector<char> buffer;
    std::size_t begin = 0;  // unread bytes are buffer[begin, end)
    std::size_t end = 0;
    bool failed = false;         // the file could not be read to its end
    LineWatch* watch = nullptr;  // shown every line's bytes, when set
    RefillHook* hook = nullptr;  // told of every refill, when set
};

// bufferSize: how much is read at a time (tests use small ones).
LineInput fileInput(std::FILE* file, std::size_t bufferSize = std::size_t{1} << 16);
LineInput memoryInput(std::string_view bytes);

// Each reads one line, and is false when no line is left. A line ends at LF;
// a CR directly before that LF is not part of it, and a last line without
// LF counts.
bool skipLine(LineInput& in);
// endsList: the line's second byte is '/'.
bool readOpeningLine(LineInput& in, bool& endsList);
// Sets nimi to parseValue(line), gathered as the line streams past.
bool readNameLine(LineInput& in, std::string& nimi);
// populationValue(parseValue(line)) and decimalToInt(parseValue(line)),
// converted as the bytes stream past.
bool readPopulationLine(LineInput& in, float& rahvaarv);
bool readAreaLine(LineInput& in, std::int32_t& pindala);

// The text between the line's first '>' and the next '<': the line up to its
// first '<' when it has no '>', and everything after that '>' when no '<'
// follows. Works on its own copy of the line; the reading loop takes the same
// value from the bytes in its buffer instead.
std::string parseValue(std::string line);

// atoi: leading white space, an optional sign, then decimal digits up to the
// first other character; 0 without digits. Saturates instead of overflowing.
std::int32_t decimalToInt(std::string_view text);

// The population of a text "t,k": t * 1000 + k * 100, exact, rounded once.
// Without a comma the whole text is t.
float populationValue(std::string_view text);

// Leaves the rest of the input unread: every later read finds its end.
void endInput(LineInput& in);

// The input's next bytes as they are, not split into lines: those in the
// buffer, refilled when it is empty, all taken. Empty at the end (or on an
// error, which `failed` tells).
std::string_view takeBytes(LineInput& in);
// The input's next bytes, at least `least` of them where so many are left,
// not taken: what a file is may be seen in them before its lines are read.
std::string_view peekBytes(LineInput& in, std::size_t least);

// How many countries a file of `size` bytes likely holds, judged from its
// first `sampled` bytes (1 to 2^32 of them), which hold `lineEnds` LFs: lines
// as long as theirs on average, five to a country, and a sixteenth and 16
// more, as room for the list (a hint). Exact for any size: nothing overflows.
std::uintmax_t likelyCountries(std::uintmax_t size, std::uintmax_t sampled, std::uintmax_t lineEnds);

// Reads the header, then five-line country groups until the end line (one
// whose second character is '/') or the end of the input. Appends a record
// to riigid per group (hands it to the watcher, when there is one), with its
// name, population, area and density, and adds its population and area to
// the totals. False on a read error.
bool readCountries(LineInput& in, float& rahvas, std::int64_t& pind);

// The same, with every group read line by line, as the usual one too is
// where it does not lie whole in the buffer: what readCountries is tested
// against.
bool readCountriesLineByLine(LineInput& in, float& rahvas, std::int64_t& pind);
