#include "PDF/Text/CandidateIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "PDF/Text/Rules/Thresholds.h"

namespace plx::PDF {
namespace {

using Reach = CandidateIndex::Reach;

// Positions from `from` down to `to`, the latest first.
std::vector<size_t> Down(size_t from, size_t to) {
    std::vector<size_t> positions;
    for (size_t p = from + 1; p-- > to;) positions.push_back(p);
    return positions;
}

TEST(CandidateIndexTest, CollectsTheCandidatesInReachLatestFirst) {
    // Three columns of blocks, and a block of no finite place that meets them all.
    std::vector<Reach> reaches;
    for (int k = 0; k < 9; ++k)
        reaches.push_back(Reach::Around(100.0 * (k % 3), 100.0 * (k % 3) + 50, 1));
    reaches.push_back(Reach::Around(NAN, 10, 1));
    reaches.push_back(Reach::Around(100, 150, 1));
    CandidateIndex index;
    index.GetReaches() = reaches;
    index.Reset();
    for (size_t at = 0; at < 10; ++at) index.Put(at, 0);
    std::vector<size_t> met;
    index.Collect(10, met);
    EXPECT_EQ((std::vector<size_t>{9, 7, 4, 1}), met);
    index.Remove(4);
    index.Collect(10, met);
    EXPECT_EQ((std::vector<size_t>{9, 7, 1}), met);
    // The block without a place meets every candidate.
    index.Collect(9, met);
    EXPECT_EQ((std::vector<size_t>{9, 8, 7, 6, 5, 3, 2, 1, 0}), met);
}

TEST(CandidateIndexTest, ManyCandidatesAtOnePlaceGiveTheLatestOnly) {
    constexpr size_t kMost = Passes::kMostCandidates;
    struct Case {
        const char* name;
        size_t blocks;   // at one place, each a candidate; one more is collected for
        bool wild_last;  // the block collected for has no finite place
        bool every_other; // only every other candidate stands at the place
    };
    const Case cases[] = {
        {"as many as are offered", kMost, false, false},
        {"more than are offered", 4 * kMost, false, false},
        {"more, for a block without a place", 4 * kMost, true, false},
        {"more, among others elsewhere", 4 * kMost, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Reach> reaches;
        for (size_t k = 0; k < c.blocks; ++k) {
            const double x = c.every_other && k % 2 == 1 ? 500 : 0;
            reaches.push_back(Reach::Around(x, x + 10, 1));
        }
        reaches.push_back(c.wild_last ? Reach::Around(0, INFINITY, 1) : Reach::Around(0, 10, 1));
        CandidateIndex index;
        index.GetReaches() = reaches;
        index.Reset();
        for (size_t at = 0; at < c.blocks; ++at) index.Put(at, 0);
        std::vector<size_t> met;
        index.Collect(c.blocks, met);
        std::vector<size_t> expected;
        for (size_t p : Down(c.blocks - 1, 0))
            if (c.wild_last || !c.every_other || p % 2 == 0) expected.push_back(p);
        if (expected.size() > kMost) expected.resize(kMost);
        EXPECT_EQ(expected, met);
    }
}

TEST(CandidateIndexTest, RemovedCandidatesArePassedOver) {
    // Blocks at one place, most of them removed again (duplicates dropped): the latest live
    // ones are collected, past long stretches of removed ones and up to the first position.
    struct Case {
        const char* name;
        size_t blocks;
        size_t keep_every; // the candidates left: every position divisible by it but 0
        bool wild_last;
    };
    const Case cases[] = {
        {"more left than are offered", 3000, 10, false},
        {"a few left, for a block without a place", 3000, 100, true},
        {"one left, just past the first eight", 12, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Reach> reaches(c.blocks, Reach::Around(0, 10, 1));
        reaches.push_back(c.wild_last ? Reach::Around(0, INFINITY, 1) : Reach::Around(0, 10, 1));
        CandidateIndex index;
        index.GetReaches() = reaches;
        index.Reset();
        std::vector<size_t> expected;
        for (size_t at = 0; at < c.blocks; ++at) index.Put(at, 0);
        for (size_t at : Down(c.blocks - 1, 0)) {
            if (at != 0 && at % c.keep_every == 0)
                expected.push_back(at);
            else
                index.Remove(at);
        }
        if (expected.size() > Passes::kMostCandidates) expected.resize(Passes::kMostCandidates);
        std::vector<size_t> met;
        index.Collect(c.blocks, met);
        EXPECT_EQ(expected, met);
    }
}

} // namespace
} // namespace plx::PDF
