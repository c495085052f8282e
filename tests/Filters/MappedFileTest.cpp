/*
 * Runs MappedFile on real files in a temporary folder: small ones filled by Pattern, and sparse
 * ones that reach over several mapping chunks. A test looks at one window in place through Window,
 * or drains the rest through ReadToEnd or a FilterReader, and compares the bytes with the pattern
 * or marker it wrote. Filters made by CreateInputIterator keep their own position but depend on
 * the mapping behind their owner. The later tests therefore rely on the order in which filters are
 * read, kept alive and destroyed.
 */
#include "Filters/MappedFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Filters/FilterReader.h"
#include "Filters/MappingManager.h"
#include "Filters/ThreadSafeFilter.h"
#include "Support/DecodeAll.h"
#include "Support/Files.h"
#include "Support/Raises.h"

namespace fs = std::filesystem;
using plx::UString;
using plx::Filters::Filter;
using plx::Filters::FilterReader;
using plx::Filters::MappedFile;
using plx::Filters::MappingManager;
using plx::test::AsText;
using plx::test::ReadToEnd;

namespace {

// File sizes and offsets are derived from this constant, so they follow a change of the chunk
// size. The threaded test starts 300000 bytes before the first boundary, so a chunk must be at
// least that large.
constexpr uint64_t kChunk = MappingManager::kChunkSize;

// A file of `size` bytes that holds zeros except for the marker bytes written at given
// offsets; sparse, so a file of several chunks costs no disk space.
class SparseFile {
public:
    // ftruncate extends the emptied file to its full size, and the range never written reads as
    // zeros. The checks are EXPECT because GoogleTest's ASSERT macros cannot be used in a
    // constructor.
    SparseFile(const fs::path& path, uint64_t size) : m_path(path) {
        int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(0, ::ftruncate(fd, static_cast<off_t>(size)));
        ::close(fd);
    }
    // Opens without O_TRUNC, so the size and earlier markers survive. A marker that ran past the
    // size would lengthen the file, so callers keep offset plus length within it.
    void Write(uint64_t offset, const std::string& bytes) {
        int fd = ::open(m_path.c_str(), O_WRONLY);
        EXPECT_EQ(static_cast<ssize_t>(bytes.size()),
                  ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)));
        ::close(fd);
    }

private:
    fs::path m_path;
};

// Byte i depends only on i and the seed, so a test can compare any slice with substr. With seed 1,
// byte 0 is 0 and byte 1 is 0xBB.
std::string Pattern(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 2654435761u + seed) >> 13);
    return s;
}

class MappedFileTest : public testing::Test {
protected:
    UString Path(const char* name) const { return UString((m_dir / name).string()); }
    UString Put(const char* name, const std::string& data) const {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a caller opens the path.
        std::ofstream((m_dir / name).string(), std::ios::binary) << data;
        return Path(name);
    }

    plx::test::TempFolder m_temp{"plx-mapped"};
    // Initialised from m_temp, so it must stay declared after it.
    const fs::path m_dir = m_temp.Path();
};

// Size is called first, in its own statement, because it fetches the window that Begin points to.
// Nothing is consumed, so a second call shows the same window.
std::string Window(Filter& f) {
    size_t n = f.Size();
    return std::string(reinterpret_cast<const char*>(f.Begin()), n);
}

} // namespace

TEST_F(MappedFileTest, SmallFilesInWindowsOf1024) {
    MappedFile empty(Put("empty", ""));
    EXPECT_EQ(0u, empty.Size());

    const std::string data = Pattern(3000, 1);
    MappedFile f(Put("small", data));
    EXPECT_STREQ("MappedFile", f.GetName());
    EXPECT_EQ((m_dir / "small").string(), f.GetFilePath().ToUtf8());
    std::string got;
    // 3000 bytes come as 1024 + 1024 + 952, and then an empty window marks the end.
    for (size_t expected : {1024, 1024, 952, 0}) {
        ASSERT_EQ(expected, f.Size());
        got.append(reinterpret_cast<const char*>(f.Begin()), expected);
        f.Consume(expected);
    }
    EXPECT_EQ(data, got);
    EXPECT_EQ(3000, f.Tell());
}

TEST_F(MappedFileTest, OpenFailures) {
    // A missing file, a directory and an empty path all fail this one check.
    const char* cond = "fs::exists(some_path) && !fs::is_directory(some_path)";
    EXPECT_RAISES(MappedFile{Path("missing")}, cond, "File does not exist.");
    EXPECT_RAISES(MappedFile{UString(m_dir.string())}, cond, "File does not exist.");
    EXPECT_RAISES(MappedFile{UString()}, cond, "File does not exist.");
    const UString locked = Put("locked", "x");
    fs::permissions((m_dir / "locked"), fs::perms::none);
    // A privileged user can read the file even without permission bits, so the failure is expected
    // only where access is really denied.
    if (::access((m_dir / "locked").c_str(), R_OK) != 0) {
        EXPECT_RAISES(MappedFile{locked}, "false", "Unknown Exception while trying to open file.");
    }
}

TEST_F(MappedFileTest, SeekBoundsAndStreamLength) {
    const std::string data = Pattern(5000, 2);
    MappedFile f(Put("f", data));
    f.Seek(0, Filter::e_end);
    EXPECT_EQ(0u, f.Size());
    const char* cond = "tmp_offset >= 0 && tmp_offset <= m_entire_file_size";
    EXPECT_RAISES(f.Seek(5001, Filter::e_begin), cond, "File seek failed");
    EXPECT_RAISES(f.Seek(-1, Filter::e_begin), cond, "File seek failed");
    // 5000 + INT64_MAX does not fit in a signed 64-bit integer, yet the seek must be refused like
    // the others.
    EXPECT_RAISES(f.Seek(INT64_MAX, Filter::e_end), cond, "File seek failed");
    // The refused seeks leave the filter usable. 5000 - 100 + 10 gives 4910, with no read between
    // the two seeks, so the last 90 bytes remain.
    f.Seek(-100, Filter::e_end);
    f.Seek(10, Filter::e_current);
    EXPECT_EQ(data.substr(4910), AsText(ReadToEnd(f)));

    f.Seek(1000, Filter::e_begin);
    // The length counts from the current position, so the stream covers offsets 1000 to 3499.
    f.SetStreamLength(2500);
    // A stream read in place comes in one window.
    EXPECT_EQ(data.substr(1000, 2500), Window(f));
    EXPECT_EQ(data.substr(1000, 2500), AsText(ReadToEnd(f)));

    // The iterator starts at offset 0, although f has moved on to 3500. Its length is set after
    // three bytes are consumed, so it covers offsets 3 to 7.
    auto it = f.CreateInputIterator();
    it->Size();
    it->Consume(3);
    it->SetStreamLength(5);
    EXPECT_EQ(data.substr(3, 5), AsText(ReadToEnd(*it)));
}

TEST_F(MappedFileTest, WindowsNeverCrossAChunkBoundary) {
    const uint64_t size = kChunk + 5000;
    SparseFile file(m_dir / "sparse", size);
    const std::string across = Pattern(2000, 3);
    file.Write(kChunk - 1000, across);
    file.Write(size - 4, "tail");
    MappedFile f(Path("sparse"));

    // Offset 600 of the marker lies 400 bytes before the boundary. The window stops there, and the
    // next one starts with the new chunk.
    f.Seek(static_cast<int64_t>(kChunk - 400), Filter::e_begin);
    EXPECT_EQ(across.substr(600, 400), Window(f));
    f.Consume(400);
    EXPECT_EQ(across.substr(1000, 1000), Window(f).substr(0, 1000));

    f.Seek(static_cast<int64_t>(kChunk - 1000), Filter::e_begin);
    // The reader has to join windows from both chunks to fill one request of 2000 bytes.
    FilterReader r(&f);
    std::string got(2000, '\0');
    ASSERT_EQ(2000u, r.Read(got.data(), 2000));
    EXPECT_EQ(across, got);

    r.Seek(-4, Filter::e_end);
    EXPECT_EQ("tail", AsText(ReadToEnd(f)));
}

// The end of the file is also the end of its chunk, so there is no next chunk to map. Reading up
// to that point and seeking to it must both give an empty window.
TEST_F(MappedFileTest, FileOfExactlyOneChunkEndsNormally) {
    SparseFile file(m_dir / "one", kChunk);
    file.Write(kChunk - 3, "end");
    MappedFile f(Path("one"));
    f.Seek(-3, Filter::e_end);
    EXPECT_EQ("end", AsText(ReadToEnd(f)));
    EXPECT_EQ(0u, f.Size());
    f.Seek(0, Filter::e_end);
    EXPECT_EQ(0u, f.Size());
}

TEST_F(MappedFileTest, ChunksPastTheMappingBoundAreCopiedOut) {
    // Eleven chunks: holding ten of them leaves no room to read the last one in place.
    const uint64_t size = 11 * kChunk;
    SparseFile file(m_dir / "big", size);
    for (uint64_t i = 0; i < 11; ++i) file.Write(i * kChunk, "chunk" + std::to_string(i));
    MappedFile owner(Path("big"));
    // Each filter keeps its unconsumed window, which holds its chunk mapped; dropping a holder
    // would free room and defeat the test.
    std::vector<std::unique_ptr<Filter>> holders;
    for (int i = 0; i < 10; ++i) {
        holders.push_back(owner.CreateInputIterator());
        holders.back()->Seek(static_cast<int64_t>(i * kChunk), Filter::e_begin);
        EXPECT_EQ("chunk" + std::to_string(i), Window(*holders.back()).substr(0, 6));
    }
    auto copied = owner.CreateInputIterator();
    auto in_place = owner.CreateInputIterator();
    // The order matters: the first filter meets the full bound and gets a copy, the second finds
    // the chunk already mapped.
    for (Filter* f : {copied.get(), in_place.get()}) {
        f->Seek(static_cast<int64_t>(10 * kChunk), Filter::e_begin);
        EXPECT_EQ("chunk10", Window(*f).substr(0, 7));
    }
    // The first read of chunk 10 was copied into the filter's own buffer and released;
    // the chunk stayed mapped, so the second reads it in place.
    EXPECT_NE(copied->Begin(), in_place->Begin());
    // Two filters that read in place share one mapping, so their windows have the same address.
    auto again = owner.CreateInputIterator();
    again->Seek(static_cast<int64_t>(10 * kChunk), Filter::e_begin);
    EXPECT_EQ(in_place->Begin(), again->Begin());
}

TEST_F(MappedFileTest, CopyEndsAfterOwnerIsDestroyedWithoutLosingItsWindow) {
    const std::string data = Pattern(3000, 4);
    auto owner = std::make_unique<MappedFile>(Put("f", data));
    auto copy = owner->CreateInputIterator();
    EXPECT_EQ(data.substr(0, 1024), Window(*copy));
    owner.reset();
    // The window the copy holds stays readable; its next refill ends the data.
    EXPECT_EQ(data.substr(0, 1024), Window(*copy));
    copy->Consume(1024);
    // 1976 bytes of the file are still unread, so this end comes from the owner's destruction and
    // not from the end of the file.
    EXPECT_EQ(0u, copy->Size());
}

TEST_F(MappedFileTest, ViewsReadFromSeveralThreads) {
    const uint64_t size = kChunk + 300000;
    // The region spans 300000 bytes on each side of the boundary and ends where the file ends.
    const std::string region = Pattern(600000, 5);
    const uint64_t region_at = kChunk - 300000;
    SparseFile file(m_dir / "shared", size);
    file.Write(region_at, region);
    MappedFile owner(Path("shared"));

    constexpr int kThreads = 6;
    std::vector<std::unique_ptr<Filter>> views;
    for (int i = 0; i < kThreads; ++i) views.push_back(owner.CreateInputIterator());
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates.
    std::vector<std::string> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // i is captured by value because the loop changes it while threads run; everything else
        // outlives the joins below.
        threads.emplace_back([&, i] {
            // Each view starts at another place before the boundary and reads across it.
            views[i]->Seek(static_cast<int64_t>(region_at + i * 7919), Filter::e_begin);
            FilterReader r(views[i].get());
            std::vector<uint8_t> all;
            r.ReadAll(all);
            results[i] = std::string(all.begin(), all.end());
        });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(i);
        // The last view, i = 5, starts 39595 bytes into the region and must return 560405 bytes.
        ASSERT_EQ(size - region_at - i * 7919, results[i].size());
        EXPECT_EQ(region.substr(i * 7919), results[i]);
    }
}

TEST_F(MappedFileTest, ThreadSafeViewNamesAndPathComeFromTheBase) {
    const std::string data = Pattern(2000, 6);
    plx::Filters::ThreadSafeFilter view(std::make_unique<MappedFile>(Put("f", data)));
    EXPECT_STREQ("ThreadSafeFilter: MappedFile", view.GetName());
    EXPECT_EQ((m_dir / "f").string(), view.GetFilePath().ToUtf8());
    EXPECT_EQ(2000u, view.GetBaseSize());
    EXPECT_EQ(data, AsText(ReadToEnd(*view.CreateInputIterator())));
}

TEST_F(MappedFileTest, AFileCutShortWhileReadRaisesInsteadOfEndingTheProgram) {
    // Another process truncates the file while its pages are mapped: reading a page that is
    // gone raises a bus error, which would end the whole run.
    const std::string data = Pattern(3 * 4096, 6);
    MappedFile f(Put("cut", data));
    f.Seek(8192, Filter::e_begin);
    EXPECT_EQ(data.substr(8192, 1024), Window(f));
    auto copy = f.CreateInputIterator();
    copy->Seek(4096, Filter::e_begin);
    EXPECT_EQ(data.substr(4096, 1024), Window(*copy));
    // Cutting to 100 bytes removes the ranges under both windows, at 8192 and at 4096.
    fs::resize_file(m_dir / "cut", 100);

    // The window in hand reads as zeros where the file is gone, and no later window of the
    // file, in this filter or its copy, is handed on.
    EXPECT_EQ(std::string(1024, '\0'), Window(f));
    const char* cond = "!m_manager->ReadFailed()";
    const char* message = "The file was cut short, or its disk failed, while it was read";
    f.Consume(1024);
    EXPECT_RAISES(f.Size(), cond, message);
    // The copy has not touched its lost window since the cut; it raises because the failure is
    // recorded in the manager, which both filters use.
    copy->Consume(1024);
    EXPECT_RAISES(copy->Size(), cond, message);
    // The first 100 bytes still exist, but once a read has failed the whole file is refused.
    f.Seek(0, Filter::e_begin);
    EXPECT_RAISES(f.Size(), cond, message);
}
