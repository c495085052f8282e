/*
 * Exercises temporary files in a real folder: how they are named, what the open file holds, how
 * they are copied and deleted, and which leftovers a sweep removes. The fixture points TMPDIR at a
 * folder of its own, where tests can plant files and list what is left. A TempFile settles its
 * name on the first request without creating anything, and once open it reads and writes through
 * the open file, whatever happens to the name. The sweep goes by the process id and start time in
 * a file name, and a forked child that has exited supplies a real identity for it.
 */
#include "SDF/TempFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Filters/Filter.h"
#include "Filters/FilterWriter.h"
#include "SDF/ProcessIdentity.h"
#include "Support/DecodeAll.h"
#include "Support/Files.h"
#include "Support/Raises.h"
#include "Support/ScopedEnv.h"

namespace fs = std::filesystem;
using plx::UString;
using plx::SDF::ProcessIdentity;
using plx::SDF::TempFile;

using plx::test::ReadFile;

namespace {

// Points $TMPDIR at a fresh folder for the test and removes it afterwards.
class TempFileTest : public ::testing::Test {
protected:
    void SetUp() override { m_tmpdir.emplace("TMPDIR", m_folder.string()); }
    void TearDown() override { m_tmpdir.reset(); }

    // The temporary stream closes at the end of its statement, so the text is on disk when the
    // path is returned.
    fs::path Plant(const std::string& name, const std::string& text = "x") {
        const fs::path path = m_folder / name;
        std::ofstream(path) << text;
        return path;
    }
    // Every call makes a new output filter, and successive calls append. FlushAll hands over what
    // the writer still buffers before writer and filter go away.
    static void Write(TempFile& file, const std::string& text) {
        auto out = file.CreateOutputFilter();
        plx::Filters::FilterWriter writer(out.get());
        writer.WriteBuffer(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        writer.FlushAll();
    }
    static std::string ReadBack(TempFile& file) {
        auto in = file.CreateInputFilter();
        return std::string(plx::test::AsText(plx::test::ReadToEnd(*in)));
    }

    // Must stay declared before m_folder, which is initialised from it.
    plx::test::TempFolder m_temp{"plx-tempfile-test"};
    const fs::path m_folder = m_temp.Path();
    std::optional<plx::test::ScopedEnv> m_tmpdir;
};

// A child process that runs until released: its id and start time can be read while it
// lives, and it is gone for good once reaped.
class ExitedChild {
public:
    ExitedChild() {
        int fds[2];
        // Leaves the start time at 0, which the sweep test rejects before it plants anything.
        if (::pipe(fds) != 0) return;
        m_pid = ::fork();
        // The child ends with _exit, so the test program's exit handlers and buffered output are
        // not run a second time in it.
        if (m_pid == 0) {
            ::close(fds[1]);
            char c;
            // Blocks until the last write end of the pipe is closed. The child closes its own copy
            // first, or it would wait for itself forever.
            while (::read(fds[0], &c, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(fds[0]);
        // Has to come before the parent closes its write end: after that the child may already be
        // gone, with no start time to read.
        m_start = plx::SDF::GetProcessStartTime(static_cast<uint32_t>(m_pid));
        ::close(fds[1]);
        ::waitpid(m_pid, nullptr, 0);
    }
    // Same form as the text of ProcessIdentity: id 4321 started at 98765 gives "4321-98765".
    std::string Identity() const { return std::to_string(m_pid) + "-" + std::to_string(m_start); }
    int64_t Start() const { return m_start; }

private:
    pid_t m_pid = -1;
    int64_t m_start = 0;
};

} // namespace

TEST_F(TempFileTest, NamesCarryProcessIdentityAndFreshUuid) {
    TempFile a, b;
    const std::string path_a = a.GenerateFileName().ToUtf8();
    const std::string path_b = b.GenerateFileName().ToUtf8();
    EXPECT_EQ(path_a, a.GenerateFileName().ToUtf8());
    EXPECT_EQ(m_folder.string(), fs::path(path_a).parent_path().string());

    const std::string& identity = ProcessIdentity::Get().GetText();
    EXPECT_EQ(std::to_string(::getpid()) + "-" +
                  std::to_string(ProcessIdentity::Get().GetStartTime()),
              identity);
    // The 4 opening the third group and the 8, 9, a or b opening the fourth are the version and
    // variant marks of a random UUID. The identity needs no escaping, being two numbers and a
    // hyphen.
    const std::regex shape(
        "Plx-" + identity + "-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::string name_a = fs::path(path_a).filename().string();
    const std::string name_b = fs::path(path_b).filename().string();
    EXPECT_TRUE(std::regex_match(name_a, shape)) << name_a;
    EXPECT_TRUE(std::regex_match(name_b, shape)) << name_b;
    EXPECT_NE(name_a, name_b);
    EXPECT_FALSE(fs::exists(path_a)); // naming creates nothing
}

TEST_F(TempFileTest, FileIsPrivateAndReadsBackWhatWasWritten) {
    TempFile file;
    Write(file, "first ");
    Write(file, "second");
    struct stat st;
    // lstat does not follow links, so the regular-file check below also rules out a symbolic link.
    ASSERT_EQ(0, ::lstat(file.GenerateFileName().ToUtf8().c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ("first second", ReadBack(file));
}

TEST_F(TempFileTest, ReadsThroughTheOpenFileNotItsName) {
    TempFile file;
    Write(file, "kept data");
    const fs::path path(file.GenerateFileName().ToUtf8());
    // The open file moves away and another takes its name; reading by name would now give
    // "impostor".
    fs::rename(path, m_folder / "moved");
    Plant(path.filename().string(), "impostor");
    EXPECT_EQ("kept data", ReadBack(file));
    // A new write still goes to the open file, and a copy takes its bytes.
    Write(file, "!");
    ASSERT_TRUE(file.CopyTo(UString((m_folder / "copy").string())));
    EXPECT_EQ("kept data!", ReadFile(m_folder / "copy"));
}

TEST_F(TempFileTest, RefusesToOpenSomethingPlacedUnderItsName) {
    const fs::path victim = Plant("victim", "untouched");
    struct Case {
        const char* what;
        bool link;
    } cases[] = {{"file", false}, {"symbolic link", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFile file;
        // Asking for the name creates no file, which lets the test occupy the path before the
        // open.
        const fs::path path(file.GenerateFileName().ToUtf8());
        if (c.link)
            fs::create_symlink(victim, path);
        else
            Plant(path.filename().string(), "someone else's");
        EXPECT_RAISES(file.OpenTempFile(), "m_stream != NULL",
                      "Could not open a temporary file. Make sure to close unused documents.");
        // Had the open followed the link, the victim would have been emptied or written to.
        EXPECT_EQ("untouched", ReadFile(victim));
    }
}

TEST_F(TempFileTest, RemoveFileDeletesAndReopeningStartsEmpty) {
    TempFile file;
    Write(file, "old");
    const fs::path path(file.GenerateFileName().ToUtf8());
    EXPECT_TRUE(file.RemoveFile());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(path.string(), file.GenerateFileName().ToUtf8());
    // Reading opens the file again under the same name, and none of the old bytes come back.
    EXPECT_EQ("", ReadBack(file));
    Write(file, "new");
    EXPECT_EQ("new", ReadBack(file));
}

TEST_F(TempFileTest, DestructorDeletesTheFileAndNeverRaises) {
    fs::path path;
    {
        TempFile file;
        Write(file, "x");
        path = file.GenerateFileName().ToUtf8();
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_FALSE(fs::exists(path));
    { TempFile never_opened; }
    {
        TempFile named_only;
        named_only.GenerateFileName();
    }
    // Covers all three cases at once: the written file is deleted, and the unopened and the merely
    // named ones leave nothing behind.
    EXPECT_TRUE(fs::is_empty(m_folder));
}

TEST_F(TempFileTest, CopyToReplacesDestinationOrReportsWhy) {
    TempFile file;
    Write(file, "document");
    // Longer than the new content on purpose: 28 bytes against 8, so a copy that did not truncate
    // would leave 20 old bytes at the end.
    const fs::path dest = Plant("dest.pdf", "an older and longer document");
    EXPECT_TRUE(file.CopyTo(UString(dest.string())));
    EXPECT_EQ("document", ReadFile(dest));
    EXPECT_TRUE(file.GetErrorMessage().IsEmpty());

    const fs::path missing = m_folder / "no-such-folder" / "out.pdf";
    EXPECT_FALSE(file.CopyTo(UString(missing.string())));
    EXPECT_EQ("No such file or directory: \"" + missing.string() + "\"",
              file.GetErrorMessage().ToUtf8());

    // A copy that succeeds clears the message of the failed one before it.
    EXPECT_TRUE(file.CopyTo(UString(dest.string())));
    EXPECT_TRUE(file.GetErrorMessage().IsEmpty());

    TempFile never_opened;
    EXPECT_FALSE(never_opened.CopyTo(UString(dest.string())));
    EXPECT_FALSE(never_opened.GetErrorMessage().IsEmpty());
    // The failed copy from an unopened file leaves the destination as it was.
    EXPECT_EQ("document", ReadFile(dest));
}

TEST_F(TempFileTest, StaleSweepDeletesOnlyFilesOfProcessesThatAreGone) {
    const ExitedChild dead;
    ASSERT_GT(dead.Start(), 0);
    const std::string self = ProcessIdentity::Get().GetText();
    const std::string self_pid = std::to_string(::getpid());
    const fs::path victim = Plant("victim", "untouched");

    Plant("Plx-" + dead.Identity() + "-x");
    // Nothing after the last hyphen is still a match, so this one goes too.
    Plant("Plx-" + dead.Identity() + "-");
    // The id is alive but the start time is off by one, so the name belongs to an earlier process
    // that had the same id, and the file goes.
    Plant("Plx-" + self_pid + "-" + std::to_string(ProcessIdentity::Get().GetStartTime() + 1) +
          "-reused-id");
    // This id does not fit in 32 bits, so no running process can match it and the file is deleted.
    Plant("Plx-99999999999-1-id-out-of-range");
    Plant("Plx-" + self + "-mine");
    // From here to the next four names the form is wrong: no numeric start time, no numeric id, no
    // hyphen after the start time, another prefix, and a prefix not at the beginning. All stay.
    Plant("Plx-12-x");
    Plant("Plx-a-2-x");
    Plant("Plx-" + dead.Identity());
    Plant("Kelvora-" + dead.Identity() + "-other-prefix");
    Plant("xPlx-" + dead.Identity() + "-x");
    // A matching name is not enough: links and folders stay, and the link's target is not touched.
    fs::create_symlink(victim, m_folder / ("Plx-" + dead.Identity() + "-link"));
    fs::create_directory(m_folder / ("Plx-" + dead.Identity() + "-folder"));
    const fs::path foreign = Plant("Plx-" + dead.Identity() + "-foreign");
    // Only root can give the file to another user. Where that works the sweep must keep it;
    // otherwise it is an ordinary leftover and goes.
    const bool can_chown = ::geteuid() == 0 && ::chown(foreign.c_str(), 65534, 65534) == 0;

    TempFile::RemoveStaleTempFiles("Plx");

    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(m_folder))
        left.insert(entry.path().filename().string());
    std::set<std::string> expected = {"victim",
                                      "Plx-" + self + "-mine",
                                      "Plx-12-x",
                                      "Plx-a-2-x",
                                      "Plx-" + dead.Identity(),
                                      "Kelvora-" + dead.Identity() + "-other-prefix",
                                      "xPlx-" + dead.Identity() + "-x",
                                      "Plx-" + dead.Identity() + "-link",
                                      "Plx-" + dead.Identity() + "-folder"};
    if (can_chown) expected.insert("Plx-" + dead.Identity() + "-foreign");
    // Comparing whole sets catches both a file wrongly deleted and one wrongly kept.
    EXPECT_EQ(expected, left);
    EXPECT_EQ("untouched", ReadFile(victim));

    TempFile::RemoveStaleTempFiles("Kelvora");
    // Only the prefix had spared this file: with its own prefix given, it goes.
    EXPECT_FALSE(fs::exists(m_folder / ("Kelvora-" + dead.Identity() + "-other-prefix")));
}

TEST_F(TempFileTest, StaleSweepKeepsLiveDocumentsAndIgnoresMissingFolder) {
    TempFile file;
    Write(file, "in use");
    // The file carries the identity of the running process, so the sweep passes over it.
    TempFile::RemoveStaleTempFiles("Plx");
    EXPECT_EQ("in use", ReadBack(file));
    EXPECT_TRUE(fs::exists(file.GenerateFileName().ToUtf8()));

    ::setenv("TMPDIR", (m_folder / "missing").c_str(), 1);
    TempFile::RemoveStaleTempFiles("Plx"); // nothing to do, nothing raised
}
