#include "Platform/MappedViewGuard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "Support/Files.h"

namespace plx::Platform {
namespace {

// Three pages of a file of ones, mapped; the file is cut to one page when asked.
class CutFile {
public:
    explicit CutFile(const std::filesystem::path& path)
        : m_size(3 * static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
        m_fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR, 0600);
        const std::string ones(m_size, '\1');
        EXPECT_EQ(static_cast<ssize_t>(m_size), ::write(m_fd, ones.data(), m_size));
        m_view = static_cast<const char*>(::mmap(nullptr, m_size, PROT_READ, MAP_SHARED, m_fd, 0));
        EXPECT_NE(MAP_FAILED, m_view);
    }
    ~CutFile() {
        ::munmap(const_cast<char*>(m_view), m_size);
        ::close(m_fd);
    }
    void Cut() { EXPECT_EQ(0, ::ftruncate(m_fd, static_cast<off_t>(m_size / 3))); }
    // Read through a volatile pointer, so that the read happens where it is written.
    char At(size_t i) const { return static_cast<const volatile char*>(m_view)[i]; }
    const char* View() const { return m_view; }
    size_t Size() const { return m_size; }

private:
    size_t m_size;
    int m_fd = -1;
    const char* m_view = nullptr;
};

TEST(MappedViewGuardTest, PagesGoneFromAGuardedViewReadAsZerosAndSetItsFlag) {
    plx::test::TempFolder temp("plx-guard");
    CutFile file(temp.Path() / "cut");
    std::atomic<bool> failed{false};
    MappedViewGuard guard(file.View(), file.Size(), failed);
    EXPECT_EQ('\1', file.At(file.Size() - 1));
    file.Cut();
    EXPECT_EQ('\1', file.At(0));
    EXPECT_FALSE(failed.load());
    EXPECT_EQ('\0', file.At(file.Size() - 1));
    EXPECT_TRUE(failed.load());
    // The page replaced stays readable.
    EXPECT_EQ('\0', file.At(file.Size() - 2));
}

TEST(MappedViewGuardTest, OtherBusErrorsStillEndTheProgram) {
    plx::test::TempFolder temp("plx-guard");
    CutFile file(temp.Path() / "cut");
    std::atomic<bool> failed{false};
    {
        // The handler is in place from the first guard on.
        MappedViewGuard guard(file.View(), file.Size(), failed);
    }
    file.Cut();
    // A view no longer guarded, and a bus error sent rather than caused by a read.
    EXPECT_DEATH(file.At(file.Size() - 1), "");
    MappedViewGuard guard(file.View(), file.Size(), failed);
    EXPECT_DEATH(raise(SIGBUS), "");
    EXPECT_FALSE(failed.load());
}

} // namespace
} // namespace plx::Platform
