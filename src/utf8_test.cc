// UTF-8 sequences: every code point, and every text of up to three bytes
// against what the encodings of all code points allow.

#include "utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::string encoded(std::uint32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

bool surrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// What the encodings of all code points allow, for texts of up to three
// bytes: which are the start of an encoding, and which a whole one.
struct Encodings {
    std::vector<bool> start[4], whole[4];
};

std::uint32_t key(const std::string& text, std::size_t length) {
    std::uint32_t k = 0;
    for (std::size_t i = 0; i < length; ++i) k = k << 8 | static_cast<unsigned char>(text[i]);
    return k;
}

Encodings allEncodings() {
    Encodings all;
    for (std::size_t length = 1; length <= 3; ++length) {
        all.start[length].assign(std::size_t{1} << (8 * length), false);
        all.whole[length].assign(std::size_t{1} << (8 * length), false);
    }
    for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) {
        if (surrogate(c)) continue;
        const std::string text = encoded(c);
        for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
            all.start[length][key(text, length)] = true;
        }
        if (text.size() <= 3) all.whole[text.size()][key(text, text.size())] = true;
    }
    return all;
}

// A text of one to four bytes read as the encodings say: valid exactly when
// it starts with a whole encoding, else broken for as long as it is the
// start of one (at least a byte).
void expectReadAsEncodingsSay(const Encodings& all, const std::string& text) {
    const Utf8 read = readUtf8(text, 0);
    std::size_t start = 0;
    while (start < text.size() && start < 3 && all.start[start + 1][key(text, start + 1)]) ++start;
    std::size_t whole = 0;
    for (std::size_t length = 1; length <= start; ++length) {
        if (all.whole[length][key(text, length)]) whole = length;
    }
    const auto next = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (start == 3 && text.size() == 4 && next(0) >= 0xF0 && next(3) >= 0x80 && next(3) <= 0xBF) whole = 4;
    ASSERT_EQ(read.valid, whole > 0) << testing::PrintToString(text);
    if (read.valid) {
        ASSERT_EQ(read.length, whole);
        ASSERT_EQ(encoded(read.point), text.substr(0, whole));
    } else {
        ASSERT_EQ(read.length, start == 0 ? 1 : start) << testing::PrintToString(text);
    }
}

TEST(ReadUtf8, EveryCodePoint) {
    for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) {
        if (surrogate(c)) continue;
        const std::string text = encoded(c) + "x";
        const Utf8 read = readUtf8(text, 0);
        ASSERT_TRUE(read.valid) << c;
        ASSERT_EQ(read.point, c);
        ASSERT_EQ(read.length, text.size() - 1);
    }
}

TEST(ReadUtf8, EveryTextOfUpToThreeBytesAndFourAtRandom) {
    const Encodings all = allEncodings();
    for (std::size_t size = 1; size <= 3; ++size) {
        for (std::uint32_t bits = 0; bits < (std::uint32_t{1} << (8 * size)); ++bits) {
            std::string text(size, '\0');
            for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(bits >> (8 * (size - 1 - i)));
            expectReadAsEncodingsSay(all, text);
        }
    }
    std::mt19937 random(4);
    for (int n = 0; n < 200000; ++n) {
        // Leads of four-byte sequences and the bytes around them, mostly.
        const std::uint32_t bits = static_cast<std::uint32_t>(random()) | (n % 4 == 0 ? 0 : 0xE0000000);
        std::string text(4, '\0');
        for (std::size_t i = 0; i < 4; ++i) text[i] = static_cast<char>(bits >> (8 * (3 - i)));
        expectReadAsEncodingsSay(all, text);
    }
}

// A sequence read in the middle of a text, cut short by its end.
TEST(ReadUtf8, CutByTheEnd) {
    const std::string text = "a\xF0\x9F\x8C";
    EXPECT_FALSE(readUtf8(text, 1).valid);
    EXPECT_EQ(readUtf8(text, 1).length, 3u);
    EXPECT_EQ(readUtf8(text, 3).length, 1u);
}

}  // namespace

namespace {

// Every code point, appended in UTF-8, reads back as itself in as many bytes as it needs.
TEST(AppendUtf8, EveryCodePointReadsBack) {
    for (std::uint32_t point = 0; point <= 0x10FFFF; ++point) {
        if (point >= 0xD800 && point < 0xE000) continue;  // no character
        std::string text;
        appendUtf8(text, point);
        const Utf8 read = readUtf8(text, 0);
        ASSERT_TRUE(read.valid && read.point == point && read.length == text.size()) << point;
        ASSERT_EQ(text.size(), point < 0x80 ? 1u : point < 0x800 ? 2u : point < 0x10000 ? 3u : 4u) << point;
    }
}

}  // namespace

namespace {

// Bytes checked one at a time are UTF-8 exactly where every sequence read at once is whole and valid.
TEST(Utf8Step, AgreesWithReadUtf8OnRandomBytes) {
    std::mt19937 random(8);
    static const unsigned char kBytes[] = {0x41, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0,
                                           0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0x8F, 0x90, 0xA0, 0x00};
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = static_cast<int>(random() % 8); n > 0; --n)
            text += static_cast<char>(kBytes[random() % std::size(kBytes)]);
        bool whole = true;
        for (std::size_t at = 0; at < text.size();) {
            const Utf8 u = readUtf8(text, at);
            whole &= u.valid;
            at += u.length;
        }
        Utf8Check check;
        bool stepped = true;
        for (const char c : text) stepped &= utf8Step(check, static_cast<unsigned char>(c));
        ASSERT_EQ(stepped && check.need == 0, whole) << round;
    }
}

}  // namespace
