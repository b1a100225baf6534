// Tests of the encodings --fix reads: each byte of the 8-bit tables, UTF-16 of random code points in
// random pieces, every fault, the names, and an input read through its decoding.
#include "encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "country_files.h"
#include "utf8.h"

namespace {

using namespace std::string_literals;

// The code points of UTF-8 text, read back.
std::vector<std::uint32_t> pointsOf(const std::string& text) {
    std::vector<std::uint32_t> points;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8 u = readUtf8(text, at);
        EXPECT_TRUE(u.valid) << text;
        // A malformed sequence fails the expectation above and also leaves a value that is no code
        // point, so the comparison of the lists fails too.
        points.push_back(u.valid ? u.point : 0xFFFFFFFF);
        at += u.length;
    }
    return points;
}

// Decodes the bytes in one piece with a fresh state, so no fault or held byte carries over from
// one call to the next.
std::string decoded(Encoding encoding, const std::string& bytes, DecodingFault* fault = nullptr) {
    Decoding d = decoding(encoding);
    std::string out;
    decode(d, bytes.data(), bytes.size(), out);
    finishDecoding(d, out);
    if (fault != nullptr) *fault = d.fault;
    return out;
}

// Windows-1252 as its code page gives it: 0x80 to 0x9F, where it differs from ISO-8859-1 (0: none).
constexpr std::uint32_t kCp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

TEST(Encoding, EachByteOfTheEightBitTables) {
    for (unsigned b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        DecodingFault fault = DecodingFault::kNone;
        const std::string latin1 = decoded(Encoding::kIso8859_1, byte, &fault);
        // The C1 controls come out as their own code points even though they are faults, so the
        // text is compared for all 256 bytes.
        EXPECT_EQ(pointsOf(latin1), std::vector<std::uint32_t>{b}) << b;
        EXPECT_EQ(fault, b >= 0x80 && b < 0xA0 ? DecodingFault::kControl : DecodingFault::kNone) << b;
        const std::string windows = decoded(Encoding::kWindows1252, byte, &fault);
        const std::uint32_t point = b >= 0x80 && b < 0xA0 ? kCp1252[b - 0x80] : b;
        // The bound on b keeps byte 0 out: its point is 0 as well, but it is a real character and
        // not a hole in the table.
        const bool undefined = b >= 0x80 && point == 0;
        EXPECT_EQ(pointsOf(windows), std::vector<std::uint32_t>{undefined ? 0xFFFD : point}) << b;
        EXPECT_EQ(fault, undefined ? DecodingFault::kUndefined : DecodingFault::kNone) << b;
    }
}

// UTF-16 of code points, in either order, with the mark or without.
std::string utf16(const std::vector<std::uint32_t>& points, bool big, bool mark) {
    std::string out;
    // Writes one unit in the order asked for. The mark goes through it too, so U+FEFF comes out as
    // FE FF when big-endian and as FF FE when little-endian.
    const auto unit = [&](std::uint32_t u) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        out += big ? std::string{high, low} : std::string{low, high};
    };
    if (mark) unit(0xFEFF);
    for (const std::uint32_t p : points) {
        if (p < 0x10000) {
            unit(p);
        } else {
            // The inverse of pairedPoint. For U+1F600 the offset is 0xF600: its upper bits, 0x3D,
            // give D83D and its lower ten, 0x200, give DE00.
            unit(0xD800 + ((p - 0x10000) >> 10));
            unit(0xDC00 + ((p - 0x10000) & 0x3FF));
        }
    }
    return out;
}

TEST(Encoding, Utf16OfRandomPointsInRandomPieces) {
    // A fixed seed makes each run try the same texts and pieces, so the round number in a failure
    // is enough to find the case again.
    std::mt19937 random(16);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint32_t> points;
        // From 0 to 19 points, so the empty text is tried as well.
        for (int n = static_cast<int>(random() % 20); n > 0; --n) {
            // About one point in four lies from U+10000 to U+10FFFF and needs a surrogate pair.
            std::uint32_t p = random() % 4 == 0 ? 0x10000 + random() % 0x100000 : random() % 0x10000;
            // Surrogates are not characters and could not be read back, so they become line ends,
            // which also gives the line count below more to count.
            if (p >= 0xD800 && p < 0xE000) p = '\n';
            points.push_back(p);
        }
        const bool big = random() % 2 == 0, mark = random() % 2 == 0;
        const std::string bytes = utf16(points, big, mark);
        // utf-16 without an order is chosen only when there is a mark to tell it; otherwise the
        // encoding names the order the bytes were written in.
        const Encoding encoding = mark && random() % 2 == 0 ? Encoding::kUtf16
                                  : big                     ? Encoding::kUtf16Be
                                                            : Encoding::kUtf16Le;
        if (encoding == Encoding::kUtf16 && !mark) continue;
        Decoding d = decoding(encoding);
        std::string out;
        for (std::size_t at = 0; at < bytes.size();) {
            // Pieces of 1 to 5 bytes cut through the mark, through units and between the halves of
            // a pair, which tries the state kept from one call to the next.
            const std::size_t size = std::min<std::size_t>(1 + random() % 5, bytes.size() - at);
            decode(d, bytes.data() + at, size, out);
            at += size;
        }
        finishDecoding(d, out);
        ASSERT_EQ(d.fault, DecodingFault::kNone) << round;
        ASSERT_EQ(pointsOf(out), points) << round;
        std::uint64_t lines = 1;
        for (const std::uint32_t p : points) lines += p == '\n';
        EXPECT_EQ(d.line, lines);
    }
}

TEST(Encoding, Faults) {
    const struct {
        const char* what;
        Encoding encoding;
        std::string bytes;
        DecodingFault fault;
        std::uint64_t line;
    } cases[] = {
        {"a high surrogate alone", Encoding::kUtf16Le, "a\0\n\0\x00\xD8z\0"s, DecodingFault::kSurrogate, 2},
        {"a low surrogate alone", Encoding::kUtf16Be, "\xDC\x00"s, DecodingFault::kSurrogate, 1},
        {"a high surrogate at the end", Encoding::kUtf16Le, "\x00\xD8"s, DecodingFault::kSurrogate, 1},
        {"a byte left over", Encoding::kUtf16Le, "a\0b"s, DecodingFault::kOddByte, 1},
        {"utf-16 without a mark", Encoding::kUtf16, "a\0"s, DecodingFault::kNoMark, 1},
        {"utf-16le and the big-endian mark", Encoding::kUtf16Le, "\xFE\xFF\0a"s, DecodingFault::kOtherMark, 1},
        {"utf-16be and the little-endian mark", Encoding::kUtf16Be,
         "\xFF\xFE"s
         "a\0"s,
         DecodingFault::kOtherMark, 1},
        {"windows-1252's holes", Encoding::kWindows1252, "ok\n\x81"s, DecodingFault::kUndefined, 2},
        {"a C1 control in ISO-8859-1", Encoding::kIso8859_1, "\x93quoted\x94"s, DecodingFault::kControl, 1},
    };
    // finishDecoding is part of each case: a high surrogate at the end and a left-over byte become
    // faults only there.
    for (const auto& c : cases) {
        Decoding d = decoding(c.encoding);
        std::string out;
        decode(d, c.bytes.data(), c.bytes.size(), out);
        finishDecoding(d, out);
        EXPECT_EQ(d.fault, c.fault) << c.what;
        EXPECT_EQ(d.faultLine, c.line) << c.what;
    }
    // The mark is dropped, and utf-16 takes its order from it.
    EXPECT_EQ(decoded(Encoding::kUtf16, "\xFE\xFF\0A"s), "A");
    // The literal is in two parts because a hex escape takes every hex digit after it: written
    // together, the A would be read as part of \xFE.
    EXPECT_EQ(decoded(Encoding::kUtf16,
                      "\xFF\xFE"s
                      "A\0"s),
              "A");
    // A mark that agrees with the order named is dropped as well, and does not come out as U+FEFF.
    EXPECT_EQ(decoded(Encoding::kUtf16Le,
                      "\xFF\xFE"s
                      "A\0"s),
              "A");
    // Neither the UTF-8 mark nor the malformed byte FF is touched.
    EXPECT_EQ(decoded(Encoding::kUtf8, "\xEF\xBB\xBF\xFF"s), "\xEF\xBB\xBF\xFF"s);  // as it stands
}

TEST(Encoding, Names) {
    const std::pair<const char*, Encoding> cases[] = {
        {"utf-8", Encoding::kUtf8},
        {"UTF-8", Encoding::kUtf8},
        {"US-ASCII", Encoding::kUtf8},
        {"windows-1252", Encoding::kWindows1252},
        {"CP1252", Encoding::kWindows1252},
        {"ISO-8859-1", Encoding::kIso8859_1},
        {"latin1", Encoding::kIso8859_1},
        {"utf-16le", Encoding::kUtf16Le},
        {"UTF-16BE", Encoding::kUtf16Be},
        {"UTF-16", Encoding::kUtf16},
        {"ISO-8859-15", Encoding::kUnknown},
        {"Shift_JIS", Encoding::kUnknown},
        {"", Encoding::kUnknown},
    };
    // ISO-8859-15 begins with a name that is known, so it shows that a name must match whole.
    for (const auto& [name, encoding] : cases) EXPECT_EQ(encodingNamed(name), encoding) << name;
    // Every encoding but kUnknown must be found again by the name it is given, which keeps the
    // switch and the table of names in step.
    for (const Encoding e : {Encoding::kUtf8, Encoding::kWindows1252, Encoding::kIso8859_1, Encoding::kUtf16Le,
                             Encoding::kUtf16Be, Encoding::kUtf16})
        EXPECT_EQ(encodingNamed(encodingName(e)), e);
}

// An input read through its decoding gives the lines of the decoded text, from memory and from a file
// read a few bytes at a time, and its first bytes can be looked at before.
TEST(Encoding, LinesOfADecodedInput) {
    std::string text;
    // Each line holds characters of one, two and three UTF-8 bytes and ends in CR LF. In UTF-16
    // the 3000 lines take 81782 bytes with the mark, more than the largest buffer below, so even
    // that one has to be filled again.
    for (int i = 0; i < 3000; ++i) text += "rida " + std::to_string(i) + " \xC3\xA4\xE2\x82\xAC\r\n";
    std::vector<std::uint32_t> points = pointsOf(text);
    const std::string bytes = utf16(points, false, true);
    // 0 stands for the input from memory. The buffers of 1 and 7 bytes make reads end inside a
    // unit.
    for (const std::size_t buffer : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
        TemporaryFile file;
        fill(file, bytes);
        LineInput raw = buffer == 0 ? memoryInput(bytes) : fileInput(file.file, buffer);
        // Looking must not use the bytes up: were the mark gone, the decoding would record kNoMark
        // and the last expectation would fail.
        EXPECT_EQ(peekBytes(raw, 4).substr(0, 4), bytes.substr(0, 4));
        DecodedInput decoded;
        decodeInput(decoded, raw, Encoding::kUtf16);
        std::string lines;
        struct Seen {
            std::string* lines;
        } seen{&lines};
        // The lambda captures nothing and reaches the string through the context pointer. It is
        // handed the text of the lines without their ends, so the loop below adds a line end for
        // each line skipped.
        LineWatch watch{&seen,
                        [](void* c, const char* p, std::size_t n) { static_cast<Seen*>(c)->lines->append(p, n); }};
        decoded.lines.watch = &watch;
        while (skipLine(decoded.lines)) lines += '\n';
        // A CR before an LF belongs to the line end and is not among the watched bytes, so it is
        // taken out of the expected text, one at each turn until none is left.
        std::string expected = text;
        for (std::size_t cr; (cr = expected.find("\r\n")) != std::string::npos;) expected.erase(cr, 1);
        EXPECT_EQ(lines, expected) << buffer;
        EXPECT_EQ(decoded.decoding.fault, DecodingFault::kNone);
    }
}

}  // namespace
