// The ranking as CSV: each row built in a buffer, written a buffer at a time.
#include "csv.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "format.h"
#include "report.h"
#include "riik.h"

namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

// Bytes on their way to the descriptor, a buffer at a time: a name of any length passes through it.
struct Out {
    int descriptor;  // -1: the bytes are kept in the buffer
    std::string buffer;
    bool failed = false;
};

void flush(Out& out) {
    if (!out.failed && !out.buffer.empty())
        out.failed = !writeAll(out.descriptor, out.buffer.data(), out.buffer.size());
    out.buffer.clear();
}

void put(Out& out, const char* text, std::size_t size) {
    if (out.descriptor < 0) {  // kept whole
        out.buffer.append(text, size);
        return;
    }
    while (size > 0 && !out.failed) {
        const std::size_t room = kBufferBytes - out.buffer.size();
        const std::size_t part = size < room ? size : room;
        out.buffer.append(text, part);
        text += part;
        size -= part;
        if (out.buffer.size() == kBufferBytes) flush(out);
    }
}

void put(Out& out, std::string_view text) { put(out, text.data(), text.size()); }

bool needsQuotes(std::string_view text) { return text.find_first_of(",\"\r\n") != std::string_view::npos; }

void putField(Out& out, std::string_view text) {
    if (!needsQuotes(text)) return put(out, text);
    put(out, "\"");
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t quote = text.find('"', at);
        const std::size_t end = quote == std::string_view::npos ? text.size() : quote + 1;
        put(out, text.substr(at, end - at));
        if (quote != std::string_view::npos) put(out, "\"");  // doubled
        at = end;
    }
    put(out, "\"");
}

}  // namespace

std::size_t plainNumber(float value, char* out) {
    // The fewest significant digits that read back as the value, as scientific notation gives them
    // ("1.41175e+09"), then written out in plain digits, the point moved by the exponent. (Fixed
    // notation reads back too, but in as many characters it may hold the float's exact digits:
    // 1411750016.)
    char text[kPlainNumberSize];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    const std::string_view written(text, static_cast<std::size_t>(r.ptr - text));
    const std::size_t e = written.find('e');
    if (e == std::string_view::npos) return written.copy(out, kPlainNumberSize);  // inf, nan
    std::string_view mantissa = written.substr(0, e);
    std::size_t size = 0;
    if (mantissa.front() == '-') {
        out[size++] = '-';
        mantissa.remove_prefix(1);
    }
    std::string digits(mantissa.substr(0, 1));
    if (mantissa.size() > 2) digits += mantissa.substr(2);  // after the point
    int exponent = 0;
    std::from_chars(written.data() + e + (written[e + 1] == '+' ? 2 : 1), written.data() + written.size(), exponent);
    // The point stands after exponent + 1 digits.
    const long point = exponent + 1L;
    const auto count = static_cast<long>(digits.size());
    if (point <= 0) {
        out[size++] = '0';
        out[size++] = '.';
        for (long i = point; i < 0; ++i) out[size++] = '0';
        for (const char c : digits) out[size++] = c;
    } else {
        for (long i = 0; i < std::max(point, count); ++i) {
            if (i == point) out[size++] = '.';
            out[size++] = i < count ? digits[static_cast<std::size_t>(i)] : '0';
        }
    }
    return size;
}

std::string csvField(std::string_view text) {
    Out out{-1, {}};
    putField(out, text);
    return out.buffer;
}

bool writeCsv(int descriptor, int digits) {
    Out out{descriptor, {}};
    out.buffer.reserve(kBufferBytes);
    put(out, "rank,name,population,area,density,difference");
    put(out, kLineEnd);
    char number[kPlainNumberSize];
    static_assert(kPlainNumberSize >= kNumberTextSize);
    const std::size_t count = riigid.size();
    for (std::size_t i = 0; i < count && !out.failed; ++i) {
        const Riik& riik = riigid[i];
        put(out, std::to_string(std::uint64_t{i} + 1));
        put(out, ",");
        putField(out, riik.nimi);
        put(out, ",");
        put(out, number, plainNumber(riik.rahvaarv, number));
        put(out, ",");
        put(out, std::to_string(riik.pindala));
        put(out, ",");
        put(out, number, formatNumber(riik.tihedus, digits, number));
        put(out, ",");
        put(out, number, formatNumber(riik.erinevus, digits, number));
        put(out, kLineEnd);
    }
    flush(out);
    return !out.failed;
}
