#include "Platform/MemoryPages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Support/ScopedEnv.h"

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

TEST(MemoryPagesTest, AllocatorSettingsOfTheUserAreRecognised) {
    struct Case {
        const char* name;
        const char* value;
        bool set;
    };
    const Case cases[] = {
        {"MALLOC_TOP_PAD_", "0", true},
        {"MALLOC_MMAP_THRESHOLD_", "65536", true},
        {"MALLOC_TRIM_THRESHOLD_", "0", true},
        {"MALLOC_MMAP_MAX_", "0", true},
        {"GLIBC_TUNABLES", "glibc.malloc.top_pad=0", true},
        {"GLIBC_TUNABLES", "glibc.rtld.optional_static_tls=512:glibc.malloc.mxfast=0", true},
        {"GLIBC_TUNABLES", "glibc.rtld.optional_static_tls=512", false},
    };
    // None of them in the test's own environment.
    test::ScopedEnv clear[] = {{"MALLOC_TOP_PAD_", nullptr},
                               {"MALLOC_MMAP_THRESHOLD_", nullptr},
                               {"MALLOC_TRIM_THRESHOLD_", nullptr},
                               {"MALLOC_MMAP_MAX_", nullptr},
                               {"GLIBC_TUNABLES", nullptr}};
    EXPECT_FALSE(MallocSetByUser());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        test::ScopedEnv env(c.name, c.value);
        EXPECT_EQ(c.set, MallocSetByUser());
        // A setting of the user's is never overridden.
        if (c.set) {
            EXPECT_FALSE(KeepFreedHeap(8 << 20));
            EXPECT_FALSE(StartHeapOnHugePages(4 << 20));
        }
    }
}

// The heap set-up runs once and leaves an allocator that serves small and large blocks as
// before; under a sanitizer, whose allocator is not glibc's, it does nothing at all.
TEST(MemoryPagesTest, HeapSetUpRunsOnceAndTheHeapServesAsBefore) {
    test::ScopedEnv no_tunables("GLIBC_TUNABLES", nullptr);
    const bool started = StartHeapOnHugePages(4 << 20);
    EXPECT_FALSE(StartHeapOnHugePages(4 << 20));
    EXPECT_FALSE(StartHeapOnHugePages(0));
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_FALSE(started);
    EXPECT_FALSE(KeepFreedHeap(8 << 20));
#else
    (void)started;
#endif
    std::vector<std::unique_ptr<char[]>> blocks;
    for (size_t i = 0; i < 2000; ++i) {
        const size_t size = i % 100 == 0 ? 300000 : 16 + i % 200;
        blocks.emplace_back(new char[size]);
        std::memset(blocks.back().get(), int(i), size);
    }
    for (size_t i = 0; i < blocks.size(); i += 7) EXPECT_EQ(char(i), blocks[i][0]) << i;
}

} // namespace
} // namespace plx::Platform
