#include "Platform/MemoryPages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace plx::Platform {
namespace {

// Which pages of a mapping of `pages` pages at `base` are in memory.
std::vector<bool> Resident(void* base, size_t pages) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> flags(pages);
    EXPECT_EQ(0, ::mincore(base, pages * page, flags.data()));
    std::vector<bool> resident(pages);
    for (size_t i = 0; i < pages; ++i) resident[i] = flags[i] & 1;
    return resident;
}

TEST(MemoryPagesTest, BacksOnlyTheWholePagesInsideTheRange) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    constexpr size_t kPages = 12;
    void* base =
        ::mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, base);
    auto* bytes = static_cast<uint8_t*>(base);
    // From the middle of page 1 to the middle of page 9: pages 2 to 8 are whole.
    PrepareForWriting(bytes + page + page / 2, 8 * page);
    const std::vector<bool> resident = Resident(base, kPages);
    // A kernel without the request refuses it, and every page is left as it was.
    bool supported = false;
#if defined(MADV_POPULATE_WRITE)
    supported = ::madvise(bytes + 11 * page, page, MADV_POPULATE_WRITE) == 0;
#endif
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(supported && i >= 2 && i <= 8, resident[i]);
    }
    // Too small a range is left to the faults of its writes.
    PrepareForWriting(bytes + 10 * page, 2 * page);
    EXPECT_FALSE(Resident(base, kPages)[10]);
    ::munmap(base, kPages * page);
}

} // namespace
} // namespace plx::Platform
