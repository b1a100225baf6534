#include "held.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// A finding with every field set from n, so that one read back other than written shows.
Finding numbered(std::uint64_t line, std::uint64_t n) {
    Finding f = findingAt(static_cast<FindingKind>(n % static_cast<std::uint64_t>(FindingKind::kCount)), line);
    f.lines[0] = n;
    f.lines[1] = n + 1;
    f.lines[2] = ~n;
    f.count = n * 3;
    f.field = static_cast<int>(n % 4) - 1;
    f.other = -static_cast<int>(n % 3);
    f.said = "said " + std::to_string(n);
    f.meant = std::string(n % 70, 'm');
    f.read = std::string("r\0\n\xFF", 4) + std::to_string(n);
    f.fix = "<nimi>" + std::to_string(n) + "</nimi>";
    f.otherFix = n % 2 == 0 ? "" : "o";
    for (int i = 0; i < 3; ++i) {
        f.heads[i] = std::string(static_cast<std::size_t>(n % (20 + i)), static_cast<char>('a' + i));
        f.headState[i] = static_cast<std::uint8_t>((n + i) % 3);
    }
    f.saidCut = n % 2 == 1;
    f.run = n / 2;
    f.runLast = n + 9;
    f.runOf = static_cast<RunOf>(n % 3);
    return f;
}

void expectSame(const Finding& a, const Finding& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.line, b.line);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.lines[i], b.lines[i]);
        EXPECT_EQ(a.heads[i], b.heads[i]);
        EXPECT_EQ(a.headState[i], b.headState[i]);
    }
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.field, b.field);
    EXPECT_EQ(a.other, b.other);
    EXPECT_EQ(a.said, b.said);
    EXPECT_EQ(a.meant, b.meant);
    EXPECT_EQ(a.read, b.read);
    EXPECT_EQ(a.fix, b.fix);
    EXPECT_EQ(a.otherFix, b.otherFix);
    EXPECT_EQ(a.saidCut, b.saidCut);
    EXPECT_EQ(a.run, b.run);
    EXPECT_EQ(a.runLast, b.runLast);
    EXPECT_EQ(a.runOf, b.runOf);
}

// Findings come at lines no lower than a floor that rises now and then, some far above it; each release
// tells those up to the floor. Whatever the bound in memory, they are told as a stable sort by line of
// all of them would tell them, each whole.
TEST(HeldFindings, ToldInFileOrderWhateverWaitsInTheScratchFile) {
    std::mt19937_64 random(38);
    for (const std::size_t most : {std::size_t{1}, std::size_t{3}, std::size_t{64}, kMostHeldInMemory}) {
        SCOPED_TRACE(most);
        HeldFindings held;
        held.most = most;
        std::vector<Finding> all, told;
        std::uint64_t floor = 1, n = 0;
        for (int step = 0; step < 20000; ++step) {
            if (random() % 8 == 0) {
                floor += random() % 5;
                release(
                    held, floor,
                    [](void* list, const Finding& f) { static_cast<std::vector<Finding>*>(list)->push_back(f); },
                    &told);
                continue;
            }
            const std::uint64_t line = floor + (random() % 4 == 0 ? random() % 500 : random() % 6);
            all.push_back(numbered(line, n++));
            hold(held, Finding(all.back()));
        }
        release(
            held, ~std::uint64_t{0},
            [](void* list, const Finding& f) { static_cast<std::vector<Finding>*>(list)->push_back(f); }, &told);
        EXPECT_FALSE(held.lost);
        if (most < 64) {
            EXPECT_NE(held.scratch.get(), nullptr);  // they did wait there
        }
        std::stable_sort(all.begin(), all.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
        ASSERT_EQ(told.size(), all.size());
        for (std::size_t i = 0; i < all.size(); ++i) expectSame(told[i], all[i]);
    }
}

}  // namespace
