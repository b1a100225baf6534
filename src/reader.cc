#include "reader.h"

#include <algorithm>
#include <cstring>

#include "numbers.h"
#include "riik.h"

namespace {

// Refills an empty buffer; false at the end of the input or on an error.
bool refill(LineInput& in) {
    if (in.file == nullptr || in.failed) return false;
    in.begin = 0;
    in.end = std::fread(in.buffer.data(), 1, in.buffer.size(), in.file);
    if (in.end == 0) {
        if (std::ferror(in.file)) in.failed = true;
        return false;
    }
    return true;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Saturating area total: it cannot overflow in practice, but must not in
// theory either.
void addArea(std::int64_t& pind, std::int32_t pindala) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    if (pindala > 0 && pind > kMax - pindala)
        pind = kMax;
    else if (pindala < 0 && pind < kMin - pindala)
        pind = kMin;
    else
        pind += pindala;
}

// parseValue without the copy, for the numbers.
std::string_view tagValue(std::string_view line) {
    // Plain loops: the lines are short, and a library search per bound
    // costs more than it finds.
    std::size_t begin = 0;
    while (begin < line.size() && line[begin] != '>') ++begin;
    begin = begin < line.size() ? begin + 1 : 0;
    std::size_t end = begin;
    while (end < line.size() && line[end] != '<') ++end;
    return line.substr(begin, end - begin);
}

}  // namespace

LineInput fileInput(std::FILE* file, std::size_t bufferSize) {
    LineInput in;
    in.file = file;
    in.buffer.resize(bufferSize > 0 ? bufferSize : 1);
    return in;
}

LineInput memoryInput(std::string_view bytes) {
    LineInput in;
    in.buffer.assign(bytes.begin(), bytes.end());
    in.end = in.buffer.size();
    return in;
}

bool readLine(LineInput& in, std::string_view& line, std::size_t keep) {
    if (in.begin == in.end && !refill(in)) return false;
    const char* start = in.buffer.data() + in.begin;
    std::size_t available = in.end - in.begin;
    const void* lf = std::memchr(start, '\n', available);
    if (lf != nullptr) {  // the usual case: the whole line is in the buffer
        std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
        in.begin += length + 1;
        if (length > 0 && start[length - 1] == '\r') --length;
        line = std::string_view(start, std::min(length, keep));
        return true;
    }
    // The line goes on past the buffer: gather what is kept of it.
    std::string& spill = in.spill;
    spill.clear();
    bool complete = true;  // every byte of the line is in spill
    for (;;) {
        const std::size_t room = keep - spill.size();
        const std::size_t length =
            lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : available;
        if (length > room) complete = false;
        spill.append(start, std::min(length, room));
        in.begin += length;
        if (lf != nullptr) {
            ++in.begin;
            if (complete && !spill.empty() && spill.back() == '\r') spill.pop_back();
            break;
        }
        if (!refill(in)) break;  // a last line without LF
        start = in.buffer.data() + in.begin;
        available = in.end - in.begin;
        lf = std::memchr(start, '\n', available);
    }
    line = spill;
    return true;
}

std::string parseValue(std::string_view line) { return std::string(tagValue(line)); }

std::int32_t decimalToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;  // |INT32_MIN|
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(text[i]) - '0');
        if (digit > 9) break;
        magnitude = magnitude * 10 + digit;
        if (magnitude > kLimit) magnitude = kLimit;  // saturated: more digits change nothing
    }
    if (negative) return static_cast<std::int32_t>(0 - static_cast<std::int64_t>(magnitude));
    return static_cast<std::int32_t>(magnitude < kLimit ? magnitude : kLimit - 1);
}

float populationValue(std::string_view text) {
    const std::size_t comma = text.find(',');
    const std::int64_t t = decimalToInt(text.substr(0, comma));
    const std::int64_t k = comma == std::string_view::npos ? 0 : decimalToInt(text.substr(comma + 1));
    // Below 2^42 in magnitude: exact in double, so the float rounding is the only one.
    return static_cast<float>(static_cast<double>(t * 1000 + k * 100));
}

bool readCountries(LineInput& in, float& rahvas, std::int64_t& pind) {
    std::string_view line;
    readLine(in, line, 0);  // the header
    // Only the opening line's first two bytes matter: the second tells the end.
    while (readLine(in, line, 2) && !(line.size() > 1 && line[1] == '/')) {
        Riik uus;
        if (!readLine(in, line)) break;
        uus.nimi = parseValue(line);
        if (!readLine(in, line)) break;
        uus.rahvaarv = populationValue(tagValue(line));
        if (!readLine(in, line)) break;
        uus.pindala = decimalToInt(tagValue(line));
        uus.tihedus = exactQuotient(uus.rahvaarv, uus.pindala);
        rahvas += uus.rahvaarv;
        addArea(pind, uus.pindala);
        riigid.push_back(std::move(uus));
        if (!readLine(in, line, 0)) break;  // the closing line
    }
    return !in.failed;
}
