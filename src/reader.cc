#include "reader.h"

#include <algorithm>
#include <cstring>

#include "numbers.h"
#include "riik.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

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

}  // namespace

LineInput fileInput(std::FILE* file) {
    LineInput in;
    in.file = file;
    in.buffer.resize(kBufferSize);
    return in;
}

LineInput memoryInput(std::string_view bytes) {
    LineInput in;
    in.buffer.assign(bytes.begin(), bytes.end());
    in.end = in.buffer.size();
    return in;
}

bool readLine(LineInput& in, std::string& line, std::size_t keep) {
    line.clear();
    bool any = false;      // a byte or the terminator of this line was seen
    bool complete = true;  // every byte of the line is in `line`
    for (;;) {
        if (in.begin == in.end && !refill(in)) break;
        any = true;
        const char* start = in.buffer.data() + in.begin;
        const std::size_t available = in.end - in.begin;
        const void* lf = std::memchr(start, '\n', available);
        const std::size_t length =
            lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : available;
        const std::size_t room = keep - line.size();
        if (length > room) complete = false;
        line.append(start, std::min(length, room));
        in.begin += length;
        if (lf != nullptr) {
            ++in.begin;
            if (complete && !line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
    }
    return any;
}

std::string parseValue(std::string_view line) {
    const std::size_t open = line.find('>');
    const std::string_view tail = open == std::string_view::npos ? line : line.substr(open + 1);
    return std::string(tail.substr(0, tail.find('<')));
}

std::int32_t decimalToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;  // |INT32_MIN|
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min(kLimit, magnitude * 10 + (text[i] - '0'));
    if (negative) return static_cast<std::int32_t>(-magnitude);
    return static_cast<std::int32_t>(std::min(kLimit - 1, magnitude));
}

float populationValue(std::string_view text) {
    const std::size_t comma = text.find(',');
    const std::int64_t t = decimalToInt(text.substr(0, comma));
    const std::int64_t k = comma == std::string_view::npos ? 0 : decimalToInt(text.substr(comma + 1));
    // Below 2^42 in magnitude: exact in double, so the float rounding is the only one.
    return static_cast<float>(static_cast<double>(t * 1000 + k * 100));
}

bool readCountries(LineInput& in, float& rahvas, std::int64_t& pind) {
    std::string line;
    readLine(in, line, 0);  // the header
    // Only the opening line's first two bytes matter: the second tells the end.
    while (readLine(in, line, 2) && !(line.size() > 1 && line[1] == '/')) {
        Riik uus;
        if (!readLine(in, line)) break;
        uus.nimi = parseValue(line);
        if (!readLine(in, line)) break;
        uus.rahvaarv = populationValue(parseValue(line));
        if (!readLine(in, line)) break;
        uus.pindala = decimalToInt(parseValue(line));
        uus.tihedus = exactQuotient(uus.rahvaarv, uus.pindala);
        rahvas += uus.rahvaarv;
        addArea(pind, uus.pindala);
        riigid.push_back(std::move(uus));
        if (!readLine(in, line, 0)) break;  // the closing line
    }
    return !in.failed;
}
