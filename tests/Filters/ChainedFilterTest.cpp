/*
 * Checks that several sources read as one stream through ChainedFilter, with empty ones skipped.
 * The chain gets plain pointers, so the sources are declared before it and outlive it.
 */
#include "Filters/ChainedFilter.h"

#include <gtest/gtest.h>

#include <string>

#include "Support/DecodeAll.h"

using plx::Filters::ChainedFilter;
using plx::Filters::Filter;
using plx::test::AsText;
using plx::test::MakeSource;

TEST(ChainedFilterTest, BuffersSpanInputBoundaries) {
    auto a = MakeSource("abc");
    auto b = MakeSource("defgh", 2);
    Filter* inputs[] = {a.get(), b.get()};
    ChainedFilter chain(inputs, 4);
    EXPECT_STREQ("ChainedFilter", chain.GetName());
    // The buffer of 4 is filled with "abc" and one byte of the next source, although that source
    // hands out windows of two.
    ASSERT_EQ(4u, chain.Size());
    EXPECT_EQ("abcd", std::string(reinterpret_cast<char*>(chain.Begin()), 4));
    chain.Consume(4);
    ASSERT_EQ(4u, chain.Size());
    EXPECT_EQ("efgh", std::string(reinterpret_cast<char*>(chain.Begin()), 4));
    chain.Consume(4);
    EXPECT_EQ(0u, chain.Size());
    EXPECT_EQ(0u, chain.Size());
}

TEST(ChainedFilterTest, EmptyInputsAreSkipped) {
    auto a = MakeSource("");
    auto b = MakeSource("xy");
    auto c = MakeSource("");
    auto d = MakeSource("z");
    Filter* inputs[] = {a.get(), b.get(), c.get(), d.get()};
    ChainedFilter chain(inputs, 2048);
    EXPECT_EQ("xyz", AsText(plx::test::ReadToEnd(chain)));
    ChainedFilter none({}, 16);
    EXPECT_EQ(0u, none.Size());
}
