// A file written beside its destination: the destination changes only when the new file is
// complete, and a dropped file leaves nothing behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/ReplacementFile.h"
#include "Support/Files.h"

namespace plx::Platform {
namespace {

namespace fs = std::filesystem;

class ReplacementFileTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The names in the folder, sorted.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static void Write(ReplacementFile& file, const std::string& bytes) {
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()),
                  ::write(file.GetDescriptor(), bytes.data(), bytes.size()));
    }

    plx::test::TempFolder m_temp{"plx-replacement"};
    const fs::path m_dir = m_temp.Path();
};

TEST_F(ReplacementFileTest, DestinationChangesOnlyWhenTheFileIsCommitted) {
    struct Case {
        const char* name;
        bool existing;
        bool commit;
        const char* expected; // the destination afterwards; null: absent
    };
    const Case cases[] = {
        {"new file committed", false, true, "new"},
        {"new file dropped", false, false, nullptr},
        {"existing file committed", true, true, "new"},
        {"existing file dropped", true, false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(PathOf("out.txt"));
        if (c.existing) Put("out.txt", "old");
        int error = -1;
        auto file = ReplacementFile::Create(PathOf("out.txt"), error);
        ASSERT_TRUE(file);
        EXPECT_EQ(0, error);
        Write(*file, "new");
        // Nothing is visible at the destination while the file is written.
        EXPECT_EQ(c.existing ? "old" : "", Get("out.txt"));
        if (c.commit) EXPECT_EQ(0, file->Commit());
        file.reset();
        if (c.expected) {
            EXPECT_EQ(c.expected, Get("out.txt"));
            EXPECT_EQ(std::vector<std::string>{"out.txt"}, Listing());
        } else {
            EXPECT_TRUE(Listing().empty());
        }
    }
}

TEST_F(ReplacementFileTest, KeepsTheReplacedFilesModeAndTheLinkToIt) {
    Put("target.txt", "old");
    ASSERT_EQ(0, ::chmod(PathOf("target.txt").c_str(), 0640));
    fs::create_symlink("target.txt", PathOf("link.txt"));
    int error = -1;
    auto file = ReplacementFile::Create(PathOf("link.txt"), error);
    ASSERT_TRUE(file);
    EXPECT_EQ(fs::canonical(PathOf("target.txt")).string(), file->GetDestination());
    Write(*file, "new");
    ASSERT_EQ(0, file->Commit());
    EXPECT_TRUE(fs::is_symlink(PathOf("link.txt")));
    EXPECT_EQ("new", Get("target.txt"));
    struct stat st {};
    ASSERT_EQ(0, ::stat(PathOf("target.txt").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
}

TEST_F(ReplacementFileTest, DeviceIsWrittenDirectly) {
    int error = -1;
    auto file = ReplacementFile::Create("/dev/null", error);
    ASSERT_TRUE(file);
    Write(*file, "gone");
    EXPECT_EQ(0, file->Commit());
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(ReplacementFileTest, FolderThatTakesNoFileGivesTheSystemsReason) {
    Put("plain", "x");
    struct Case {
        const char* name;
        std::string destination;
        int error;
    };
    const Case cases[] = {
        {"missing folder", PathOf("no/such/out.txt"), ENOENT},
        {"file in place of a folder", PathOf("plain/out.txt"), ENOTDIR},
        {"empty name", "", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        EXPECT_FALSE(ReplacementFile::Create(c.destination, error));
        EXPECT_EQ(c.error, error);
    }
    EXPECT_EQ(std::vector<std::string>{"plain"}, Listing());
}

} // namespace
} // namespace plx::Platform
