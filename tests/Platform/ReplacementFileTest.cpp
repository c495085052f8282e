// A file written beside its destination: the destination changes only when the new file is
// complete, and a dropped file leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/ReplacementFile.h"
#include "Platform/ReplacementFolder.h"
#include "Support/Files.h"

namespace plx::Platform {
namespace {

namespace fs = std::filesystem;

// Gives each test a temporary folder of its own and handles the files in it by name. Listing
// returns every entry, names with a leading dot included, so a comparison with it also shows that
// no unfinished file was left behind.
class ReplacementFileTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
    // The stream is a temporary, so the file is flushed and closed when the statement ends. An
    // existing file is truncated in place and keeps its mode and inode.
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
    // A missing file gives an empty string, just as an empty file does. Tests that must tell the
    // two apart also look at Listing.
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
    // Expects a single write call to take all the bytes. A failed ASSERT leaves only this helper,
    // not the test that called it.
    static void Write(ReplacementFile& file, const std::string& bytes) {
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()),
                  ::write(file.GetDescriptor(), bytes.data(), bytes.size()));
    }

    plx::test::TempFolder m_temp{"plx-replacement"};
    // Initialised from m_temp, so the order of these two members matters.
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
        // Starts at a value that is not success, so the 0 expected below shows that Create has set
        // it.
        int error = -1;
        auto file = ReplacementFile::Create(PathOf("out.txt"), error);
        ASSERT_TRUE(file);
        EXPECT_EQ(0, error);
        Write(*file, "new");
        // Nothing is visible at the destination while the file is written.
        EXPECT_EQ(c.existing ? "old" : "", Get("out.txt"));
        if (c.commit) EXPECT_EQ(0, file->Commit());
        // Destroying the object is what drops a file that was not committed, so the folder is
        // listed only after this.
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
    // 0640 is neither the 0600 of a private file nor the 0644 that a new file commonly gets under
    // the mask 022, so finding it afterwards shows that it was carried over.
    ASSERT_EQ(0, ::chmod(PathOf("target.txt").c_str(), 0640));
    fs::create_symlink("target.txt", PathOf("link.txt"));
    int error = -1;
    auto file = ReplacementFile::Create(PathOf("link.txt"), error);
    ASSERT_TRUE(file);
    // The destination is reported with the link resolved. The expected path is made canonical as
    // well, because the temporary folder may itself be reached through a link.
    EXPECT_EQ(fs::canonical(PathOf("target.txt")).string(), file->GetDestination());
    Write(*file, "new");
    ASSERT_EQ(0, file->Commit());
    EXPECT_TRUE(fs::is_symlink(PathOf("link.txt")));
    EXPECT_EQ("new", Get("target.txt"));
    struct stat st {};
    ASSERT_EQ(0, ::stat(PathOf("target.txt").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
}

// A rename onto the device's name would put a regular file in its place, so the bytes have to go
// to the device itself. The last check makes sure that it is still a character device.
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
        // Starts at 0 here, the opposite of the tests that succeed, so the expected code must come
        // from the failed call.
        int error = 0;
        EXPECT_FALSE(ReplacementFile::Create(c.destination, error));
        EXPECT_EQ(c.error, error);
    }
    // The failed attempts have made neither a file nor the missing folders.
    EXPECT_EQ(std::vector<std::string>{"plain"}, Listing());
}

// Files made in a folder opened once: the folder's entry is looked up by the caller and not
// again, and that entry is all that changes: a link there is replaced itself, wherever it
// leads, and what it leads to stays as it was.
TEST_F(ReplacementFileTest, FileMadeInAnOpenFolderReplacesItsOwnEntryOnly) {
    struct Case {
        const char* name;
        const char* existing;    // the old content of out.txt (or of the link's target)
        const char* link_target; // out.txt is a link to this path; null: no link
    };
    // Lies beside the opened folder but still within the test's temporary folder. The string must
    // outlive the cases, which point into it.
    const std::string outside = PathOf("outside.txt");
    const Case cases[] = {
        {"new file", nullptr, nullptr},
        {"existing file", "old", nullptr},
        {"link to a file outside the folder", "old", outside.c_str()},
        {"link to a file beside it", "old", "beside.txt"},
        {"link that leads nowhere", nullptr, "missing.txt"},
    };
    const fs::path dir = m_dir / "folder";
    fs::create_directories(dir);
    const auto listing = [&dir] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    int error = -1;
    const std::shared_ptr<const ReplacementFolder> folder =
        ReplacementFolder::Open(dir.string(), error);
    ASSERT_TRUE(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing an entry that is a link removes the link and not its target, so the file
        // outside needs a removal of its own.
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
        fs::remove(outside);
        const fs::path out = dir / "out.txt";
        fs::path target;
        if (c.link_target) {
            fs::create_symlink(c.link_target, out);
            // A relative link is resolved from the folder that holds it, so beside.txt means
            // folder/beside.txt.
            target = fs::path(c.link_target).is_absolute() ? fs::path(c.link_target)
                                                           : dir / c.link_target;
            if (c.existing) std::ofstream(target, std::ios::binary) << c.existing;
        } else if (c.existing) {
            std::ofstream(out, std::ios::binary) << c.existing;
        }
        // Taken once the case is set up. For the link to beside.txt it holds beside.txt and
        // out.txt; for the new file it is empty.
        const std::vector<std::string> before = listing();
        struct stat st {};
        const int found = folder->Look("out.txt", st);
        auto file = ReplacementFile::Create(folder, "out.txt", found, st, error);
        ASSERT_TRUE(file);
        EXPECT_EQ(out.string(), file->GetDestination());
        Write(*file, "new");
        // While the new file is being written, no name of it shows in the folder.
        EXPECT_EQ(before, listing());
        ASSERT_EQ(0, file->Commit());
        EXPECT_FALSE(fs::is_symlink(out));
        EXPECT_EQ("new", plx::test::ReadFile(out));
        if (c.link_target) {
            // What the link led to is as it was (or still missing).
            if (c.existing) {
                EXPECT_EQ(c.existing, plx::test::ReadFile(target));
            } else {
                EXPECT_FALSE(fs::exists(target));
            }
        }
        // No file of its own is left behind.
        std::vector<std::string> after = before;
        // Only the new file case starts from an empty folder and gains a name. In the others
        // out.txt was there already, be it as a file or as a link, so the names stay the same.
        if (after.empty()) after = {"out.txt"};
        EXPECT_EQ(after, listing());
    }
}

// In a folder, an entry that is neither a regular file nor a link is not written: a pipe
// would take the text of no reader, or block once full.
TEST_F(ReplacementFileTest, FileMadeInAnOpenFolderRefusesAnEntryThatIsNoFile) {
    int error = -1;
    const auto folder = ReplacementFolder::Open(m_dir.string(), error);
    ASSERT_TRUE(folder);
    // Nobody reads this pipe, so an ordinary blocking open for writing would hang the test.
    ASSERT_EQ(0, ::mkfifo(PathOf("pipe.txt").c_str(), 0600));
    fs::create_directory(PathOf("folder.txt"));
    const std::pair<const char*, int> cases[] = {{"pipe.txt", EEXIST}, {"folder.txt", EISDIR}};
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        struct stat st {};
        const int found = folder->Look(name, st);
        error = 0;
        EXPECT_FALSE(ReplacementFile::Create(folder, name, found, st, error));
        EXPECT_EQ(expected, error);
        // Cleared again so that the code checked next is the one Prepare gives and not a leftover
        // from Create.
        error = 0;
        EXPECT_FALSE(ReplacementFile::Prepare(folder, name, found, st, error));
        EXPECT_EQ(expected, error);
    }
    EXPECT_TRUE(fs::is_fifo(PathOf("pipe.txt")));
    EXPECT_EQ(std::vector<std::string>({"folder.txt", "pipe.txt"}), Listing());
}

// A file prepared but not yet made spares the replacement only of a destination that holds
// exactly its bytes; any other destination is replaced as usual.
TEST_F(ReplacementFileTest, DestinationThatHoldsTheBytesAlreadyIsKept) {
    struct Case {
        const char* name;
        const char* existing; // the old content of out.txt; null: no such file
        const char* bytes;    // what is to be written
        bool kept;
    };
    // The third case has 9 bytes on both sides, so the size alone cannot decide. In the shorter
    // case the 8 new bytes are the beginning of the 9 old ones, so comparing only as many bytes as
    // are to be written would wrongly keep the old file.
    const Case cases[] = {
        {"the same bytes", "page text", "page text", true},
        {"empty and empty", "", "", true},
        {"same size, other bytes", "page text", "page next", false},
        {"longer", "page text", "page text!", false},
        {"shorter", "page text", "page tex", false},
        {"no destination", nullptr, "page text", false},
    };
    int error = -1;
    const auto folder = ReplacementFolder::Open(m_dir.string(), error);
    ASSERT_TRUE(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(PathOf("out.txt"));
        struct stat old {};
        if (c.existing) {
            Put("out.txt", c.existing);
            // An hour old, so that the new time shows.
            const struct timespec times[2] = {{::time(nullptr) - 3600, 0},
                                              {::time(nullptr) - 3600, 0}};
            ASSERT_EQ(0, ::utimensat(AT_FDCWD, PathOf("out.txt").c_str(), times, 0));
            ASSERT_EQ(0, ::stat(PathOf("out.txt").c_str(), &old));
        }
        struct stat st {};
        const int found = folder->Look("out.txt", st);
        auto file = ReplacementFile::Prepare(folder, "out.txt", found, st, error);
        ASSERT_TRUE(file);
        // Prepare opens nothing to write to; the descriptor exists only after Open.
        EXPECT_EQ(-1, file->GetDescriptor());
        // This first answer depends on the file being there and not on its content: the shorter
        // case gets true here and false from HoldsAlready.
        EXPECT_EQ(c.existing != nullptr, file->MayHoldAlready(64));
        const std::string bytes = c.bytes;
        const bool kept =
            file->HoldsAlready(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(c.kept, kept);
        // A destination that is kept needs neither Open nor Commit.
        if (!kept) {
            ASSERT_EQ(0, file->Open());
            Write(*file, bytes);
            ASSERT_EQ(0, file->Commit());
        }
        file.reset();
        EXPECT_EQ(bytes, Get("out.txt"));
        EXPECT_EQ(std::vector<std::string>{"out.txt"}, Listing());
        struct stat now {};
        ASSERT_EQ(0, ::stat(PathOf("out.txt").c_str(), &now));
        if (c.kept) {
            // The same inode shows that the old file was kept and not replaced by an equal one.
            // Its time has still moved on from an hour ago, as it would have after a write.
            EXPECT_EQ(old.st_ino, now.st_ino);
            EXPECT_GT(now.st_mtim.tv_sec, old.st_mtim.tv_sec);
        }
    }
}

// What takes the destination's place while the file is written: a file is replaced as any
// destination is, a folder is not replaced (as a rename would not replace it).
TEST_F(ReplacementFileTest, DestinationMadeWhileTheFileIsWrittenIsReplacedUnlessAFolder) {
    int error = -1;
    const auto folder = ReplacementFolder::Open(m_dir.string(), error);
    ASSERT_TRUE(folder);
    for (const bool existing : {false, true}) {
        for (const bool made_folder : {false, true}) {
            SCOPED_TRACE(std::string(existing ? "existing" : "new") +
                         (made_folder ? ", a folder made" : ", a file made"));
            // The round before may have left a folder with content here: the existing file rounds
            // start right after a folder was made in the new file rounds. A plain remove would
            // fail on it.
            fs::remove_all(PathOf("out.txt"));
            if (existing) Put("out.txt", "old");
            struct stat st {};
            // The lookup comes before the swap below, so Create works with what was true then, and
            // Commit has to cope with an entry that has changed since.
            const int found = folder->Look("out.txt", st);
            auto file = ReplacementFile::Create(folder, "out.txt", found, st, error);
            ASSERT_TRUE(file);
            Write(*file, "new");
            fs::remove_all(PathOf("out.txt"));
            if (made_folder)
                fs::create_directories(PathOf("out.txt/inside"));
            else
                Put("out.txt", "someone else's");
            // A folder is found only at this point, since Create was told of a regular file or of
            // none.
            EXPECT_EQ(made_folder ? EISDIR : 0, file->Commit());
            file.reset();
            if (made_folder)
                EXPECT_TRUE(fs::is_directory(PathOf("out.txt/inside")));
            else
                EXPECT_EQ("new", Get("out.txt"));
            // After a refused commit too, the written file must be gone once its object is
            // destroyed.
            EXPECT_EQ(std::vector<std::string>{"out.txt"}, Listing());
        }
    }
}

TEST_F(ReplacementFileTest, ModeTheCreationMaskWouldTakeCarriesOver) {
    // Under the mask 022 a file created with 0666 ends up as 0644, so the first mode survives only
    // if it is set explicitly. The other two lose nothing to the mask and show that no permission
    // is added.
    for (const mode_t mode : {mode_t{0666}, mode_t{0640}, mode_t{0604}}) {
        SCOPED_TRACE(mode);
        Put("out.txt", "old");
        ASSERT_EQ(0, ::chmod(PathOf("out.txt").c_str(), mode));
        // The mask belongs to the whole process. The old one is put back directly after Create,
        // before a failing assertion could leave the test.
        const mode_t mask = ::umask(022);
        int error = -1;
        auto file = ReplacementFile::Create(PathOf("out.txt"), error);
        ::umask(mask);
        ASSERT_TRUE(file);
        ASSERT_EQ(0, file->Commit());
        struct stat st {};
        ASSERT_EQ(0, ::stat(PathOf("out.txt").c_str(), &st));
        EXPECT_EQ(mode, st.st_mode & 07777);
    }
}

// Here the path names the folder itself and not a file in it, so a regular file at its end gives
// ENOTDIR.
TEST_F(ReplacementFileTest, FolderThatCannotBeOpenedGivesTheSystemsReason) {
    Put("plain", "x");
    const std::pair<std::string, int> cases[] = {
        {PathOf("no/such"), ENOENT},
        {PathOf("plain"), ENOTDIR},
        {"", ENOENT},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        int error = 0;
        EXPECT_FALSE(ReplacementFolder::Open(path, error));
        EXPECT_EQ(expected, error);
    }
}

TEST_F(ReplacementFileTest, FolderBelowARootFollowsNoLinkBelowIt) {
    fs::create_directories(m_dir / "root" / "a");
    fs::create_directories(m_dir / "elsewhere");
    fs::create_directory_symlink(m_dir / "elsewhere", m_dir / "root" / "link");
    fs::create_directory_symlink(m_dir / "root", m_dir / "root-link");
    // The path a/../link gives EINVAL and not the ENOTDIR of the link alone, so it is the step
    // upwards that is refused. With make set, missing folders are created on the way; without it
    // they give ENOENT.
    struct Case {
        const char* root;
        const char* relative;
        bool make;
        int error; // 0: opens
    } cases[] = {
        {"root", "a", false, 0},
        {"root", "a/b/c", true, 0}, // the missing folders are made
        {"root", "a/missing", false, ENOENT},
        {"root", "link", true, ENOTDIR}, // a link below the root is not followed
        {"root", "link/deeper", true, ENOTDIR},
        {"root", "a/../link", true, EINVAL},
        {"root-link", "a", false, 0}, // the root itself is opened as given
        {"root", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.root) + " " + c.relative);
        int error = -1;
        const auto folder = ReplacementFolder::OpenBelow(PathOf(c.root), c.relative, c.make, error);
        EXPECT_EQ(c.error, error);
        EXPECT_EQ(c.error == 0, folder != nullptr);
        // With an empty relative path the joined string would end in a slash, so the path is
        // compared only for the other cases.
        if (folder && *c.relative) EXPECT_EQ(PathOf(c.root) + "/" + c.relative, folder->GetPath());
    }
    EXPECT_TRUE(fs::is_directory(m_dir / "root" / "a" / "b" / "c"));
    // Had the link been followed, the case link/deeper with make set would have created a folder
    // in here.
    EXPECT_TRUE(fs::is_empty(m_dir / "elsewhere"));
}

} // namespace
} // namespace plx::Platform
