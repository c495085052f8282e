/*
 * Checks a folder of cached images and the record that orders them. A document name becomes a key,
 * and the key names both a line in record.plx and a PNG file beside it. Opening a cache takes the
 * folder's lock, reads the record and brings entries and images into line; Touch then moves a key
 * to the front, trims from the back and writes the record again. Since the lock lasts as long as
 * the instance, tests that reopen a folder first let the earlier instance go out of scope. The
 * last test uses process-wide state, the configured root and the single instance.
 */
#include "PDF/BitmapCache/RecentlyUsedCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "Common/Exception.h"
#include "Support/Files.h"
#include "Support/Raises.h"

namespace fs = std::filesystem;
using plx::UString;
using plx::Common::GetCacheImagePath;
using plx::Common::GetCacheKey;
using plx::Common::RecentlyUsedCacheImpl;

using plx::test::ReadFile;

namespace {

UString U(const std::string& utf8) {
    return UString(utf8);
}

// The temporary stream closes at the end of the statement, so the content can be read back as soon
// as this returns. Binary mode keeps the line ends as given, which matters for comparing records
// exactly.
void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Lists the keys in the cache's own order, most recent first, so that one comparison checks both
// content and order.
std::vector<std::string> Keys(const RecentlyUsedCacheImpl& cache) {
    std::vector<std::string> keys;
    for (const auto& entry : cache.GetEntries()) keys.push_back(entry.m_key.ToUtf8());
    return keys;
}

// A fresh root folder per test; the cache folder inside it is `Folder()`.
class RecentlyUsedCacheTest : public ::testing::Test {
protected:
    fs::path Folder() const { return m_root / "recently_used_cache"; }
    // A document name whose key is simply its absolute path made safe.
    std::string Doc(const std::string& name) const { return (m_root / name).string(); }
    std::string KeyOf(const std::string& name) const { return GetCacheKey(U(Doc(name))).ToUtf8(); }
    // The cache folder must exist already, made by a cache instance or by the test, because
    // WriteFile creates no folders.
    void MakeImage(const std::string& key, size_t bytes = 10) {
        WriteFile(GetCacheImagePath(U(key), Folder()), std::string(bytes, 'x'));
    }

    // Has to be declared before m_root, which is initialised from its path; members are
    // initialised in order of declaration.
    plx::test::TempFolder m_temp{"plx-ruc"};
    const fs::path m_root = m_temp.Path();
};

} // namespace

TEST(CacheKeyTest, AbsolutePathMadeSafeAndLongOnesHashed) {
    struct Case {
        const char* label;
        std::string name;
        std::string key;
    };
    // These paths are not meant to exist, so the key comes from the text alone. A run of
    // separators turns into a single underscore, as the eleven between x and y in the second case
    // show. The leading slash counts towards the length: with 99 letters the key has 100 units and
    // is kept, with 100 letters it has 101 and is replaced by 16 hex digits.
    const Case cases[] = {
        {"separators and runs", "/no such dir/a b/c.pdf", "_no_such_dir_a_b_c_pdf"},
        {"every separator kind", "/nx/x?%*:|\"<>. \\y", "_nx_x_y"},
        {"100 units kept", "/" + std::string(99, 'a'), "_" + std::string(99, 'a')},
        {"101 units hashed", "/" + std::string(100, 'a'), "C1D3B103D5F8BE5A"},
        {"non-ASCII kept", "/nx/\xC3\xA9t\xC3\xA9.pdf", "_nx_\xC3\xA9t\xC3\xA9_pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.key, GetCacheKey(U(c.name)).ToUtf8());
    }
}

TEST_F(RecentlyUsedCacheTest, KeyOfAnExistingFileFollowsLinksAndRelativeNames) {
    // The target has to exist before the keys are made, since a link can only be followed to a
    // real file.
    WriteFile(m_root / "real.pdf", "%PDF");
    fs::create_symlink(m_root / "real.pdf", m_root / "link.pdf");
    const std::string key = KeyOf("real.pdf");
    EXPECT_EQ(key, KeyOf("link.pdf"));

    const fs::path cwd = fs::current_path();
    fs::current_path(m_root);
    const std::string relative_key = GetCacheKey(U("real.pdf")).ToUtf8();
    // The working directory belongs to the whole process, so it is put back before anything is
    // checked.
    fs::current_path(cwd);
    EXPECT_EQ(key, relative_key);
}

TEST_F(RecentlyUsedCacheTest, TouchKeepsTheRecordMostRecentFirst) {
    {
        // The inner block ends this instance and frees its lock; otherwise the second one below
        // could not open the same folder.
        RecentlyUsedCacheImpl cache(m_root);
        // Opening an empty folder writes no record. The first Touch does.
        EXPECT_FALSE(fs::exists(Folder() / "record.plx"));
        cache.Touch(U(Doc("a.pdf")));
        cache.Touch(U(Doc("b.pdf")));
        cache.Touch(U(Doc("a.pdf"))); // moves to the front, not added twice
        EXPECT_EQ((std::vector<std::string>{KeyOf("a.pdf"), KeyOf("b.pdf")}), Keys(cache));
        // After two header lines comes the total size in bytes, then one line per entry with the
        // key and four numbers, the last being the image's size. All are 0 here because neither
        // document has an image yet.
        EXPECT_EQ("DT_50\n0.2\n0\n" + KeyOf("a.pdf") + " 0 0 0 0\n" + KeyOf("b.pdf") + " 0 0 0 0\n",
                  ReadFile(Folder() / "record.plx"));
    }
    // Entries whose images exist are read back in order by the next instance.
    MakeImage(KeyOf("a.pdf"));
    MakeImage(KeyOf("b.pdf"));
    RecentlyUsedCacheImpl again(m_root);
    EXPECT_EQ((std::vector<std::string>{KeyOf("a.pdf"), KeyOf("b.pdf")}), Keys(again));

    struct stat info = {};
    ASSERT_EQ(0, ::stat(Folder().c_str(), &info));
    // The mask removes the file type bits and leaves the permissions: full access for the owner,
    // none for others.
    EXPECT_EQ(0700u, info.st_mode & 0777);
}

TEST_F(RecentlyUsedCacheTest, TrimKeepsTwentyFiveEntriesAndDeletesTheOldestImage) {
    RecentlyUsedCacheImpl cache(m_root);
    for (int i = 0; i < 25; ++i) {
        const std::string name = "doc" + std::to_string(i) + ".pdf";
        MakeImage(KeyOf(name));
        cache.Touch(U(Doc(name)));
    }
    ASSERT_EQ(25u, cache.GetEntries().size());
    // This is the 26th key, so the oldest one, doc0, has to go along with its image, and doc1
    // becomes the last entry.
    cache.Touch(U(Doc("newest.pdf")));
    EXPECT_EQ(25u, cache.GetEntries().size());
    EXPECT_EQ(KeyOf("newest.pdf"), Keys(cache).front());
    EXPECT_EQ(KeyOf("doc1.pdf"), Keys(cache).back());
    EXPECT_FALSE(fs::exists(GetCacheImagePath(U(KeyOf("doc0.pdf")), Folder())));
    EXPECT_TRUE(fs::exists(GetCacheImagePath(U(KeyOf("doc1.pdf")), Folder())));

    // Entries without images (the usual case here) are trimmed just the same.
    for (int i = 0; i < 30; ++i) cache.Touch(U(Doc("bare" + std::to_string(i) + ".pdf")));
    EXPECT_EQ(25u, cache.GetEntries().size());
}

TEST_F(RecentlyUsedCacheTest, TrimFreesBytesUntilUnderTheSizeLimit) {
    // Near 150 MB the share-of-free-space rule would trim as well on a small volume.
    if (fs::space(m_root).available < 40 * RecentlyUsedCacheImpl::kMaxBytes) {
        GTEST_SKIP() << "the temporary folder's volume has too little free space";
    }
    fs::create_directory(Folder());
    MakeImage("k1", 1);
    MakeImage("k2", 1000);
    // The record claims 157286400 bytes, 150 x 1024 x 1024, though the two images hold only 1001.
    // The stated total is taken as it is when no entry is dropped on opening, so the limit can be
    // tested without writing large files.
    WriteFile(Folder() / "record.plx", "DT_50\n0.2\n157286400\nk1 0 0 0 1\nk2 0 0 0 1000\n");
    RecentlyUsedCacheImpl cache(m_root);
    ASSERT_EQ((std::vector<std::string>{"k1", "k2"}), Keys(cache));
    cache.Touch(U(Doc("new.pdf")));
    EXPECT_EQ((std::vector<std::string>{KeyOf("new.pdf"), "k1"}), Keys(cache));
    // Dropping k2, the oldest, takes off its recorded 1000 bytes: 157286400 - 1000 = 157285400.
    // That is enough, so k1 stays.
    EXPECT_EQ(157285400u, cache.GetTotalSize());
    EXPECT_FALSE(fs::exists(Folder() / "k2.png"));
    EXPECT_TRUE(fs::exists(Folder() / "k1.png"));
}

TEST_F(RecentlyUsedCacheTest, OpeningDropsEntriesWithoutImagesAndFilesWithoutEntries) {
    fs::create_directory(Folder());
    MakeImage("kept");
    MakeImage("stray");
    // The total of 99 matches nothing on purpose. "lost" has no image and "stray" has no line
    // here, so each is dropped from its side.
    WriteFile(Folder() / "record.plx", "DT_50\n0.2\n99\nkept 1 2 3 7\nlost 0 0 0 5\n");
    RecentlyUsedCacheImpl cache(m_root);
    EXPECT_EQ((std::vector<std::string>{"kept"}), Keys(cache));
    // Once an entry is dropped, the total is the sum of those left, not 99 - 5 = 94. The 7 is the
    // size in the record; the image on disk has 10 bytes.
    EXPECT_EQ(7u, cache.GetTotalSize());
    EXPECT_FALSE(fs::exists(Folder() / "stray.png"));
    // The corrected record is on disk right after opening, before any Touch.
    EXPECT_EQ("DT_50\n0.2\n7\nkept 1 2 3 7\n", ReadFile(Folder() / "record.plx"));
}

TEST_F(RecentlyUsedCacheTest, RecordOfAnotherVersionEmptiesTheFolderAnotherFormatIsIgnored) {
    fs::create_directory(Folder());
    MakeImage("k1");
    // The first line matches but the second says 0.1 instead of 0.2. That clears the record and
    // the images and keeps only the lock file, which the open instance holds.
    WriteFile(Folder() / "record.plx", "DT_50\n0.1\n10\nk1 0 0 0 10\n");
    {
        RecentlyUsedCacheImpl cache(m_root);
        EXPECT_TRUE(cache.GetEntries().empty());
        EXPECT_FALSE(fs::exists(Folder() / "record.plx"));
        EXPECT_FALSE(fs::exists(Folder() / "k1.png"));
        EXPECT_TRUE(fs::exists(Folder() / "lock.plx"));
        // The folder is still usable.
        cache.Touch(U(Doc("a.pdf")));
        EXPECT_TRUE(fs::exists(Folder() / "record.plx"));
    }

    // Here the first line differs, and the file is left exactly as found while the cache starts
    // out empty.
    const std::string foreign = "XX_99\n0.2\n10\nk1 0 0 0 10\n";
    WriteFile(Folder() / "record.plx", foreign);
    RecentlyUsedCacheImpl cache(m_root);
    EXPECT_TRUE(cache.GetEntries().empty());
    EXPECT_EQ(foreign, ReadFile(Folder() / "record.plx"));
}

// A rename takes effect only when the old name is the front entry. It then puts the new name in
// front, copies the image to the new key and keeps the old entry with its image.
TEST_F(RecentlyUsedCacheTest, RenameCopiesTheImageOnlyOfTheMostRecentEntry) {
    RecentlyUsedCacheImpl cache(m_root);
    cache.Touch(U(Doc("old.pdf")));
    cache.Touch(U(Doc("other.pdf")));
    cache.RenameFile(U(Doc("old.pdf")), U(Doc("new.pdf"))); // not the most recent
    EXPECT_EQ((std::vector<std::string>{KeyOf("other.pdf"), KeyOf("old.pdf")}), Keys(cache));

    cache.Touch(U(Doc("old.pdf")));
    // Three bytes instead of the default ten, so the content found under the new key can only come
    // from this image.
    MakeImage(KeyOf("old.pdf"), 3);
    cache.RenameFile(U(Doc("old.pdf")), U(Doc("new.pdf")));
    EXPECT_EQ((std::vector<std::string>{KeyOf("new.pdf"), KeyOf("old.pdf"), KeyOf("other.pdf")}),
              Keys(cache));
    EXPECT_EQ("xxx", ReadFile(GetCacheImagePath(U(KeyOf("new.pdf")), Folder())));
    EXPECT_TRUE(fs::exists(GetCacheImagePath(U(KeyOf("old.pdf")), Folder())));
}

TEST_F(RecentlyUsedCacheTest, PlantedSymbolicLinksAreRefused) {
    const fs::path target = m_root / "victim.txt";
    struct Case {
        const char* label;
        fs::path link; // relative to the root
    };
    const Case cases[] = {
        {"record file", "recently_used_cache/record.plx"},
        {"lock file", "recently_used_cache/lock.plx"},
        {"cache folder", "recently_used_cache"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The previous round leaves a link behind. remove_all deletes a link itself and does not
        // follow it, so in the folder case m_root is not emptied.
        fs::remove_all(Folder());
        WriteFile(target, "keep me");
        if (c.link != "recently_used_cache") fs::create_directory(Folder());
        // The folder link points to m_root, a real directory, so what gets refused is the link and
        // not a wrong kind of target.
        fs::create_symlink(c.link == "recently_used_cache" ? m_root : target, m_root / c.link);
        EXPECT_THROW(RecentlyUsedCacheImpl cache(m_root), plx::Common::Exception);
        EXPECT_EQ("keep me", ReadFile(target));
    }

    // A record replaced by a link while the cache is open is not written through.
    fs::remove_all(Folder());
    RecentlyUsedCacheImpl cache(m_root);
    cache.Touch(U(Doc("a.pdf")));
    // The swap happens after opening, so the checks made there have already passed and the write
    // itself has to refuse the link.
    fs::remove(Folder() / "record.plx");
    fs::create_symlink(target, Folder() / "record.plx");
    EXPECT_RAISES(cache.Touch(U(Doc("b.pdf"))), "ofs.is_open()",
                  "Unable to write the record file to disk.");
    EXPECT_EQ("keep me", ReadFile(target));
}

// The first instance holds the lock for the whole test, so the second can only wait its 50 ms and
// throw. This holds within one process too, although the message speaks of another one. The short
// wait keeps the test quick.
TEST_F(RecentlyUsedCacheTest, SecondInstanceOnTheSameFolderGivesUpAfterItsWait) {
    RecentlyUsedCacheImpl first(m_root);
    try {
        RecentlyUsedCacheImpl second(m_root, std::chrono::milliseconds(50));
        ADD_FAILURE() << "the folder was locked twice";
    } catch (const plx::Common::Exception& e) {
        EXPECT_NE(std::string::npos, e.GetMessage().find("another process holds it"))
            << e.GetMessage();
    }
}

// The process's instance: made only on request, with the configured root, and reached by
// the document's renaming hook. Kept in one test, since the instance lives until the end.
TEST_F(RecentlyUsedCacheTest, ProcessInstanceIsMadeOnRequestInTheConfiguredFolder) {
    // Holds only while nothing else in this process has asked for the instance, which is why the
    // other tests build their caches directly.
    ASSERT_FALSE(RecentlyUsedCacheImpl::HasInstance());
    // A name change alone must not create the cache; without an instance the hook does nothing.
    RecentlyUsedCacheImpl::OnFileNameChanged(U(Doc("x.pdf")), U(Doc("y.pdf")));
    EXPECT_FALSE(RecentlyUsedCacheImpl::HasInstance());

    RecentlyUsedCacheImpl::SetCacheRoot(m_root / "missing");
    try {
        RecentlyUsedCacheImpl::GetInstance();
        ADD_FAILURE() << "made a cache in a missing folder";
    } catch (const plx::Common::Exception& e) {
        EXPECT_EQ("false", e.GetCondExpr());
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the cause that follows it open.
        EXPECT_EQ(0u, e.GetMessage().rfind("Unable to create RecentlyUsedCache Singleton: \n", 0))
            << e.GetMessage();
    }
    // A failed attempt leaves no instance behind, so a later request can succeed once the root is
    // valid.
    EXPECT_FALSE(RecentlyUsedCacheImpl::HasInstance());

    RecentlyUsedCacheImpl::SetCacheRoot(m_root);
    RecentlyUsedCacheImpl& cache = RecentlyUsedCacheImpl::GetInstance();
    EXPECT_TRUE(RecentlyUsedCacheImpl::HasInstance());
    EXPECT_EQ(&cache, &RecentlyUsedCacheImpl::GetInstance());
    EXPECT_EQ(Folder(), cache.GetFolder());

    cache.Touch(U(Doc("x.pdf")));
    RecentlyUsedCacheImpl::OnFileNameChanged(U(Doc("x.pdf")), U(Doc("y.pdf")));
    EXPECT_EQ((std::vector<std::string>{KeyOf("y.pdf"), KeyOf("x.pdf")}), Keys(cache));
    // A failing write is swallowed by the hook.
    fs::remove(Folder() / "record.plx");
    // A directory in the record's place cannot be opened for writing, so the rename is bound to
    // fail inside the hook.
    fs::create_directory(Folder() / "record.plx");
    EXPECT_NO_THROW(RecentlyUsedCacheImpl::OnFileNameChanged(U(Doc("y.pdf")), U(Doc("z.pdf"))));
}
