// The corpus tests run as parts side by side (PLX_CORPUS_PART=I/N): every file must fall in
// exactly one part, or it goes unchecked or is checked twice, and the parts must share the
// fixed sample, or one part does the work of all.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Support/Corpus.h"

namespace {

using plx::test::CorpusPart;

std::vector<std::string> PartTestNames() {
    std::vector<std::string> names;
    char name[64];
    for (int folder = 0; folder < 5; ++folder)
        for (int file = 0; file < 120; ++file) {
            std::snprintf(name, sizeof name, "folder-%d/file %03d.pdf", folder, file);
            names.push_back(name);
        }
    return names;
}

TEST(CorpusPartTest, EveryFileFallsInExactlyOnePartAndThePartsShareTheSample) {
    const std::vector<std::string> names = PartTestNames();
    for (uint32_t count : {1u, 2u, 3u, 4u, 6u, 7u, 8u, 12u}) {
        SCOPED_TRACE(count);
        std::vector<size_t> sampled(count);
        size_t sample = 0;
        for (const std::string& name : names) {
            uint32_t parts = 0;
            for (uint32_t index = 1; index <= count; ++index) {
                if (!plx::test::InCorpusPart(name, CorpusPart{index, count})) continue;
                ++parts;
                if (plx::test::InFixedCorpusSample(name)) ++sampled[index - 1];
            }
            EXPECT_EQ(parts, 1u) << name;
            if (plx::test::InFixedCorpusSample(name)) ++sample;
        }
        ASSERT_GT(sample, 0u);
        // Names this alike hash less evenly than the corpus's own: a loose bound still shows
        // a part left out of the sample or given all of it.
        const double mean = double(sample) / count;
        for (uint32_t index = 1; index <= count; ++index) {
            EXPECT_GE(sampled[index - 1], mean / 4) << "part " << index;
            EXPECT_LE(sampled[index - 1], mean * 2) << "part " << index;
        }
    }
}

TEST(CorpusPartTest, OnlyAnIndexFromOneToTheCountIsAPart) {
    struct Case {
        const char* text;
        std::optional<std::pair<uint32_t, uint32_t>> part;
    };
    const Case cases[] = {
        {"1/1", std::pair(1u, 1u)}, {"1/6", std::pair(1u, 6u)},
        {"6/6", std::pair(6u, 6u)}, {"12/30", std::pair(12u, 30u)},
        {"0/6", std::nullopt},      {"7/6", std::nullopt},
        {"1/0", std::nullopt},      {"0/0", std::nullopt},
        {"", std::nullopt},         {"6", std::nullopt},
        {"/6", std::nullopt},       {"1/", std::nullopt},
        {"1/6x", std::nullopt},     {" 1/6", std::nullopt},
        {"-1/6", std::nullopt},     {"1/6/2", std::nullopt},
        {"a/b", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<CorpusPart> part = plx::test::ParseCorpusPart(c.text);
        ASSERT_EQ(part.has_value(), c.part.has_value());
        if (part) {
            EXPECT_EQ(part->index, c.part->first);
            EXPECT_EQ(part->count, c.part->second);
        }
    }
}

} // namespace
