/*
 * Checks two byte stores whose data starts on a 16-byte boundary. AlignedBuffer is given its size
 * outright, by Resize or by Grow, which keeps a prefix, and its block passes on by move.
 * ByteBuffer grows by itself as ranges are appended and keeps a zero byte after its content.
 */
#include "Common/AlignedBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Common/ByteBuffer.h"
#include "Common/Exception.h"

using plx::Common::AlignedBuffer;
using plx::Common::BadAllocException;
using plx::Common::ByteBuffer;

// The allocation-failure test needs the heap to answer null rather than abort the
// sanitised process.
extern "C" const char* __asan_default_options() {
    // AddressSanitizer's runtime calls this function by name at start-up, so the spelling and the
    // C linkage must stay as they are.
    return "allocator_may_return_null=1";
}

namespace {

bool IsAligned(const void* p) {
    return reinterpret_cast<uintptr_t>(p) % 16 == 0;
}

} // namespace

TEST(AlignedBufferTest, ResizeAlignsAndKeepsBlockForEqualCount) {
    // Both answers are the count rounded up to a multiple of 16, plus 16: 20 gives 32 + 16 and 16
    // gives 16 + 16. The extra bytes leave room to shift the start to a boundary.
    EXPECT_EQ(48u, AlignedBuffer::RawSizeFor(20));
    EXPECT_EQ(32u, AlignedBuffer::RawSizeFor(16));
    AlignedBuffer buf;
    buf.Resize(20);
    ASSERT_NE(nullptr, buf.Data());
    EXPECT_TRUE(IsAligned(buf.Data()));
    EXPECT_EQ(20u, buf.Size());
    EXPECT_LT(buf.Offset(), 16u);
    std::memset(buf.Data(), 0x5a, 20);
    uint8_t* before = buf.Data();
    buf.Resize(20);
    EXPECT_EQ(before, buf.Data());
    EXPECT_EQ(0x5a, buf.Data()[19]);
    buf.Resize(0);
    EXPECT_EQ(nullptr, buf.Data());
    EXPECT_EQ(0u, buf.Size());
    EXPECT_EQ(0u, buf.Offset());
}

TEST(AlignedBufferTest, GrowKeepsPrefixAndZeroesRest) {
    AlignedBuffer buf;
    buf.Resize(4);
    std::memcpy(buf.Data(), "abcd", 4);
    // Only three of the four bytes are to be kept, so the d must come back as zero along with the
    // new bytes.
    buf.Grow(64, 3);
    EXPECT_TRUE(IsAligned(buf.Data()));
    EXPECT_EQ(64u, buf.Size());
    EXPECT_EQ(0, std::memcmp(buf.Data(), "abc", 3));
    for (uint32_t i = 3; i < 64; ++i) EXPECT_EQ(0, buf.Data()[i]) << i;
}

TEST(AlignedBufferTest, MoveTransfersOwnership) {
    AlignedBuffer a;
    a.Resize(10);
    uint8_t* data = a.Data();
    AlignedBuffer b(std::move(a));
    EXPECT_EQ(data, b.Data());
    EXPECT_EQ(nullptr, a.Data());
    AlignedBuffer c;
    // Gives c a block of its own, so that the assignment has something to replace.
    c.Resize(5);
    c = std::move(b);
    EXPECT_EQ(data, c.Data());
    EXPECT_EQ(10u, c.Size());
}

TEST(AlignedBufferTest, FailedAllocationRaisesBadAllocWithByteCount) {
    try {
        // More than a heap can supply, yet far enough below SIZE_MAX that rounding it up would not
        // wrap.
        AlignedBuffer::Allocate(SIZE_MAX / 2);
        ADD_FAILURE() << "expected BadAllocException";
    } catch (const BadAllocException& e) {
        EXPECT_EQ("allocated_array == 0", e.GetCondExpr());
        EXPECT_EQ("Bad Allocation", e.GetMessage());
        EXPECT_STREQ("BadAllocException", e.GetTypeName());
        EXPECT_EQ(-1, e.GetErrorCode()); // the byte count, saturated to 32 bits
    }
}

TEST(ByteBufferTest, AppendGrowsFrom128ByDoublingAndStaysTerminated) {
    ByteBuffer buf;
    EXPECT_EQ(nullptr, buf.Data());
    EXPECT_EQ(0u, buf.Capacity());
    const uint8_t text[] = "hello";
    buf.Append(text, text + 5);
    EXPECT_EQ(128u, buf.Capacity());
    EXPECT_EQ(5u, buf.Size());
    EXPECT_TRUE(IsAligned(buf.Data()));
    EXPECT_STREQ("hello", reinterpret_cast<const char*>(buf.Data()));

    std::vector<uint8_t> block(300, 'x');
    buf.Append(block.data(), block.data() + block.size());
    EXPECT_EQ(512u, buf.Capacity()); // 305 + 1 needs 256, then 512
    EXPECT_EQ(305u, buf.Size());
    EXPECT_EQ(0, std::memcmp(buf.Data(), "hellox", 6));
    // The terminator lies just past the content and is not counted in Size.
    EXPECT_EQ(0, buf.Data()[305]);

    buf.Append(text, text); // nothing to append
    EXPECT_EQ(305u, buf.Size());
    buf.Clear();
    EXPECT_EQ(0u, buf.Size());
    // Clear gives up the block as well, not just the content.
    EXPECT_EQ(0u, buf.Capacity());
}
