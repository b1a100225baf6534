#include "pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// A page is at most this large on the systems the program runs on.
constexpr std::size_t kLargestPage = std::size_t{64} << 10;

std::uintptr_t at(const void* data) { return reinterpret_cast<std::uintptr_t>(data); }

char pattern(std::size_t i) { return static_cast<char>(i * 7 + 1); }

TEST(FaultIn, LeavesTheBytesAsTheyAre) {
    std::vector<char> block((std::size_t{3} << 20) + 123);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = pattern(i);
    for (const std::size_t skip : {0, 1, 5000}) {
        faultIn(block.data() + skip, block.size() - 2 * skip);
        adviseHugePages(block.data() + skip, block.size() - 2 * skip);
    }
    faultIn(block.data(), 0);
    for (std::size_t i = 0; i < block.size(); ++i) ASSERT_EQ(block[i], pattern(i)) << i;
}

// A block filled in steps of every size up to a stretch, then a block the
// filling moves to, as the list's when it grows: the pages are faulted in
// ahead, never more than a stretch, and giving back the rest leaves every
// byte filled (and the rest of the page it ends in).
TEST(FaultInAhead, StaysAheadOfTheFillingAndGivesBackOnlyWhatItDidNotReach) {
    std::mt19937 random(40);
    for (int round = 0; round < 4; ++round) {
        PagesAhead ahead;
        std::vector<char> first(std::size_t{3} << 20), second(std::size_t{9} << 20);
        std::vector<char>* block = &first;
        std::size_t filled = 0;
        bool asked = false;  // the system has the advice: done moved
        for (;;) {
            std::size_t step = random() % (round < 2 ? 4096 : kFaultedAhead / 2 - kLargestPage);
            if (block == &first && filled + step >= first.size()) {  // it grows: moves to the larger block
                for (std::size_t i = 0; i < filled; ++i) second[i] = first[i];
                block = &second;
            }
            if (filled + step > block->size()) step = block->size() - filled;
            for (std::size_t i = filled; i < filled + step; ++i) (*block)[i] = pattern(i);
            filled += step;
            faultInAhead(ahead, block->data(), filled, block->size());
            asked = asked || ahead.done != 0;
            if (asked && !ahead.failed) {
                const std::uintptr_t begin = at(block->data()), end = begin + block->size();
                ASSERT_EQ(ahead.block, begin);
                ASSERT_LE(ahead.done, end);
                ASSERT_LE(ahead.done, begin + filled + kLargestPage + kFaultedAhead);
                if (end - (begin + filled) > kFaultedAhead) {
                    ASSERT_GE(ahead.done, begin + filled + kFaultedAhead / 2);
                }
            }
            if (filled == block->size() || (block == &second && random() % 8 == 0)) break;
        }
        // The rest of the page the filling ends in, and the bytes beyond that
        // were faulted in ahead: the first kept, the others given back.
        const std::size_t lastPage = std::min(block->size(), filled + kLargestPage);
        for (std::size_t i = filled; i < block->size(); ++i) (*block)[i] = 'x';
        giveBackAhead(ahead, block->data(), filled);
        for (std::size_t i = 0; i < filled; ++i) ASSERT_EQ((*block)[i], pattern(i)) << i;
        for (std::size_t i = filled; i < lastPage && (at(block->data()) + i) % 4096 != 0; ++i)
            ASSERT_EQ((*block)[i], 'x') << i;
        if (asked && !ahead.failed && ahead.done > at(block->data()) + lastPage) {
            EXPECT_EQ((*block)[ahead.done - 1 - at(block->data())], 0);
        }
    }
}

TEST(FaultInAhead, LeavesASmallBlockAlone) {
    std::vector<char> block((std::size_t{2} << 20) - 1);
    PagesAhead ahead;
    faultInAhead(ahead, block.data(), 0, block.size());
    EXPECT_EQ(ahead.done, 0u);
    giveBackAhead(ahead, block.data(), 0);
}

}  // namespace
