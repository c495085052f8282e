/*
 * Writes 5000 bytes and then one more through a FilterWriter, and flushes it before asking for the
 * total, since bytes still waiting in the writer would otherwise not be counted.
 */
#include "Filters/CountFilter.h"

#include <gtest/gtest.h>

#include <string>

#include "Filters/FilterWriter.h"

using plx::Filters::CountFilter;

TEST(CountFilterTest, CountsEveryByteWrittenAndKeepsNone) {
    CountFilter counter;
    plx::Filters::FilterWriter writer(&counter);
    const std::string block(5000, 'x'); // more than one window
    writer.WriteBuffer(block.data(), block.size());
    writer.WriteUChar('!');
    writer.Flush();
    EXPECT_EQ(5001u, counter.Count());
    EXPECT_EQ(5001, counter.Tell());
    EXPECT_EQ(CountFilter::kBufferSize, counter.Size());
    EXPECT_FALSE(counter.IsInputFilter());
    EXPECT_FALSE(counter.CanSeek());
}
