/*
 * Exercises the helpers that keep files and folders to their owner: the choice of a cache folder,
 * the narrowing of a folder's mode, opening without following links, and the lock file. Each test
 * works below a temporary folder of its own and reads modes back from the file system, so the
 * result on disk is judged and not just the return value.
 */
#include "Platform/PrivateFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/Exception.h"
#include "Platform/FileLock.h"
#include "Support/Files.h"
#include "Support/ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

using EnvOverride = plx::test::ScopedEnv;

// Uses lstat, so a link would show its own mode and not that of its target.
unsigned ModeOf(const fs::path& path) {
    struct stat info = {};
    EXPECT_EQ(0, ::lstat(path.c_str(), &info));
    return info.st_mode & 0777;
}

class PrivateFilesTest : public ::testing::Test {
protected:
    plx::test::TempFolder m_temp{"plx-priv"};
    // Initialised from m_temp, which must therefore stay declared first.
    const fs::path m_root = m_temp.Path();
};

} // namespace

TEST_F(PrivateFilesTest, UserCacheFolderPrefersXdgThenHomeThenTemp) {
    const std::string xdg = (m_root / "xdg").string();
    const std::string home = (m_root / "home").string();
    const std::string tmp = (m_root / "tmp").string();
    fs::create_directory(home);
    fs::create_directory(tmp);
    // The fallback in the temporary folder carries the effective user's number, for example
    // app-1000 for user 1000.
    const std::string temp_folder = "app-" + std::to_string(::geteuid());
    struct Case {
        const char* label;
        const char* xdg;
        const char* home;
        fs::path expected;
    };
    // The last home lies in /proc, where not even root can make a folder, so the choice has to
    // fall through to TMPDIR.
    const Case cases[] = {
        {"XDG cache home, made when missing", xdg.c_str(), home.c_str(), m_root / "xdg" / "app"},
        {"relative XDG ignored", "relative", home.c_str(), m_root / "home" / ".cache" / "app"},
        {"no home", nullptr, nullptr, m_root / "tmp" / temp_folder},
        {"home that cannot be made", nullptr, "/proc/no-such-home", m_root / "tmp" / temp_folder},
    };
    const EnvOverride tmpdir("TMPDIR", tmp.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const EnvOverride set_xdg("XDG_CACHE_HOME", c.xdg);
        const EnvOverride set_home("HOME", c.home);
        const fs::path folder = plx::Platform::MakeUserCacheFolder("app");
        EXPECT_EQ(c.expected, folder);
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(0700u, ModeOf(folder));
    }
}

TEST_F(PrivateFilesTest, PrivateFolderIsNarrowedButNeverALink) {
    const fs::path open_folder = m_root / "open";
    fs::create_directory(open_folder);
    fs::permissions(open_folder, fs::perms(0755));
    plx::Platform::EnsurePrivateFolder(open_folder);
    EXPECT_EQ(0700u, ModeOf(open_folder));

    // The link leads to a folder that is already 0700, so the refusal can only be due to the link
    // itself.
    const fs::path link = m_root / "link";
    fs::create_directory_symlink(open_folder, link);
    EXPECT_THROW(plx::Platform::EnsurePrivateFolder(link), plx::Common::Exception);

    std::ofstream(m_root / "file") << "x";
    EXPECT_THROW(plx::Platform::EnsurePrivateFolder(m_root / "file"), plx::Common::Exception);
    EXPECT_THROW(plx::Platform::EnsurePrivateFolder(m_root / "no" / "parent"),
                 plx::Common::Exception);
}

TEST_F(PrivateFilesTest, OpenNoFollowRefusesALinkAndCreatesPrivateFiles) {
    const fs::path file = m_root / "f";
    const int fd = plx::Platform::OpenNoFollow(file, O_WRONLY | O_CREAT);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The mask drops the execute bits, so only the read and write permissions are compared.
    EXPECT_EQ(0600u, ModeOf(file) & 0666);

    fs::create_symlink(file, m_root / "l");
    EXPECT_EQ(-1, plx::Platform::OpenNoFollow(m_root / "l", O_RDONLY));
    EXPECT_EQ(ELOOP, errno);
}

TEST_F(PrivateFilesTest, FileLockIsExclusiveAndItsWaitBounded) {
    const fs::path path = m_root / "lock";
    {
        plx::Platform::FileLock first(path, std::chrono::milliseconds(0));
        EXPECT_EQ(1u, fs::file_size(path)); // made as one zero byte
        const auto start = std::chrono::steady_clock::now();
        // The rival lock comes from the same process. A plain fcntl record lock belongs to the
        // process and would be granted here.
        EXPECT_THROW(plx::Platform::FileLock(path, std::chrono::milliseconds(60)),
                     plx::Common::Exception);
        // Only the lower bound is timed, so a slow machine does not fail the test.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    }
    // Released with its holder.
    EXPECT_NO_THROW(plx::Platform::FileLock(path, std::chrono::milliseconds(0)));

    fs::create_symlink(path, m_root / "link");
    EXPECT_THROW(plx::Platform::FileLock(m_root / "link", std::chrono::milliseconds(0)),
                 plx::Common::Exception);
}
