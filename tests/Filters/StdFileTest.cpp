/*
 * Exercises StdFile on real files, a device, a pipe, and streams and descriptors the test opened
 * itself. Reading goes through windows that are sized and consumed directly or by FilterReader;
 * writing goes through FilterWriter, whose bytes reach StdFile when its window is returned or
 * flushed. The tests therefore depend on the order of writes, ReturnWindow, Flush and Seek, and
 * most check the file's content only after the StdFile is gone. IsSameFile is tested at the end.
 */
#include "Filters/StdFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "Filters/FilterReader.h"
#include "Filters/FilterWriter.h"
#include "Filters/IsSameFile.h"
#include "Support/DecodeAll.h"
#include "Support/Files.h"
#include "Support/Raises.h"

namespace fs = std::filesystem;
using plx::UString;
using plx::Filters::Filter;
using plx::Filters::FilterReader;
using plx::Filters::FilterWriter;
using plx::Filters::StdFile;
using plx::test::AsText;
using plx::test::ReadToEnd;

namespace {

class StdFileTest : public testing::Test {
protected:
    std::string PathOf(const char* name) const { return (m_dir / name).string(); }
    UString Path(const char* name) const { return UString(PathOf(name)); }
    void Put(const char* name, const std::string& data) const {
        // The temporary stream closes at the end of the statement, so the data is on file before a
        // test opens it.
        std::ofstream(PathOf(name), std::ios::binary) << data;
    }
    std::string Get(const char* name) const {
        return plx::test::ReadFile(PathOf(name));
    }

    // Must stay declared before m_dir, which is initialised from it.
    plx::test::TempFolder m_temp{"plx-stdfile"};
    const fs::path m_dir = m_temp.Path();
};

// The letters repeat every 26 bytes, since 7 and 26 share no factor. A read displaced by any other
// distance therefore shows up as wrong text.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7) % 26);
    return s;
}

} // namespace

TEST_F(StdFileTest, ReadsInBlocksOfTheBufferSize) {
    Put("in", Pattern(300));
    StdFile f(Path("in"), StdFile::e_read_mode, 128);
    EXPECT_TRUE(f.IsInputFilter());
    EXPECT_STREQ("StdFile", f.GetName());
    EXPECT_EQ(PathOf("in"), f.GetFilePath().ToUtf8());
    for (size_t expected : {128, 128, 44, 0}) {
        // 300 bytes through a 128-byte buffer come as 128, 128 and 44, then 0 for the end.
        ASSERT_EQ(expected, f.Size());
        f.Consume(expected);
    }
    EXPECT_EQ(300, f.Tell());
}

TEST_F(StdFileTest, RelativePathIsMadeAbsolute) {
    Put("rel", "xyz");
    const fs::path old = fs::current_path();
    // The current folder belongs to the whole process, so it is put back right after construction.
    // The checks that follow then show that the path was resolved when the file was opened, not
    // when it is asked for. The folder sub is never created; its name has to cancel out against
    // the "..".
    fs::current_path(m_dir);
    StdFile f(UString(std::string("./sub/../rel")), StdFile::e_read_mode, 64);
    fs::current_path(old);
    EXPECT_EQ(PathOf("rel"), f.GetFilePath().ToUtf8());
    EXPECT_EQ("xyz", AsText(ReadToEnd(f)));
}

TEST_F(StdFileTest, OpenFailures) {
    EXPECT_RAISES(StdFile(Path("missing"), StdFile::e_read_mode, 64), "m_stream != NULL",
                  "Unable to open the file");
    EXPECT_RAISES(StdFile(Path("missing"), StdFile::e_append_mode + 5, 64), "m_stream != NULL",
                  "Unable to open the file");
    // On Linux fopen can open a folder for reading and fail only at the first read, yet the
    // constructor is expected to refuse it.
    EXPECT_RAISES(StdFile(UString(m_dir.string()), StdFile::e_read_mode, 64), "m_stream != NULL",
                  "Unable to open the file");
    EXPECT_RAISES(StdFile(UString(), StdFile::e_read_mode, 64), "false", "Invalid filename");
}

TEST_F(StdFileTest, WriteModeCreatesFileAndFlushWritesIt) {
    {
        StdFile f(Path("out"), StdFile::e_write_mode, 16);
        EXPECT_FALSE(f.IsInputFilter());
        FilterWriter w(&f);
        w.WriteBuffer(Pattern(100).data(), 100);
        w.FlushAll();
        EXPECT_EQ(100, f.Tell());
    }
    EXPECT_EQ(Pattern(100), Get("out"));
}

TEST_F(StdFileTest, FailedWriteGivesTheSystemsReason) {
    // Every write to /dev/full fails as on a full disk.
    StdFile f(UString("/dev/full"), StdFile::e_write_mode, 16);
    FilterWriter w(&f);
    // Eight bytes fit in the 16-byte buffer, so the failure is expected only from FlushAll.
    w.WriteBuffer(Pattern(8).data(), 8);
    EXPECT_RAISES(w.FlushAll(), "count_bytes == bytes_to_write",
                  "Error writing to the file (No space left on device)");
    EXPECT_EQ(ENOSPC, f.GetError());
}

TEST_F(StdFileTest, DestroyingWithoutFlushLeavesWindowUnwritten) {
    {
        StdFile f(Path("out"), StdFile::e_write_mode, 16);
        FilterWriter w(&f);
        // The first 16 bytes are written when the full buffer has to make room. The other 4 go
        // back with ReturnWindow and stay pending, and the destructor does not write them.
        w.WriteBuffer(Pattern(20).data(), 20);
        w.ReturnWindow();
    }
    EXPECT_EQ(Pattern(16), Get("out"));
}

TEST_F(StdFileTest, AppendModeStartsAtOldSize) {
    Put("log", "12345");
    {
        StdFile f(Path("log"), StdFile::e_append_mode, 64);
        // Position and count both start at the existing 5 bytes, not at zero.
        EXPECT_EQ(5, f.Tell());
        EXPECT_EQ(5u, f.Count());
        FilterWriter w(&f);
        w.WriteBuffer("678", 3);
        w.Flush();
    }
    EXPECT_EQ("12345678", Get("log"));
}

TEST_F(StdFileTest, ReadWriteModeIsAnOutputOverExistingFile) {
    Put("rw", "abcdef");
    {
        StdFile f(Path("rw"), StdFile::e_rw_mode, 64);
        EXPECT_FALSE(f.IsInputFilter());
        EXPECT_RAISES(f.CreateInputIterator(), "CanSeek() && IsInputFilter()",
                      "CreateInputIterator is not supported by this filter");
        // This mode keeps the old content: XY replaces cd at offset 2, and the later seek to the
        // end puts the exclamation mark after f.
        f.Seek(2, Filter::e_begin);
        FilterWriter w(&f);
        w.WriteBuffer("XY", 2);
        w.Flush();
        f.Seek(0, Filter::e_end);
        w.WriteUChar('!');
        w.Flush();
    }
    EXPECT_EQ("abXYef!", Get("rw"));
    EXPECT_RAISES(StdFile(Path("none"), StdFile::e_rw_mode, 64), "m_stream != NULL",
                  "Unable to open the file");
}

// The 64-byte buffer never fills, so only the seeks and the last flush can force a write. XY lands
// on offsets 2 and 3, and the end is still 8. The exclamation mark goes to offset 8, the step back
// by one returns there, and the question mark replaces it.
TEST_F(StdFileTest, OutputSeekWritesPendingBytesWhereTheyWereWritten) {
    {
        StdFile f(Path("out"), StdFile::e_write_mode, 64);
        FilterWriter w(&f);
        w.WriteBuffer("abcdefgh", 8);
        w.ReturnWindow(); // handed to the file, not yet written
        f.Seek(2, Filter::e_begin);
        w.WriteBuffer("XY", 2);
        w.ReturnWindow();
        f.Seek(0, Filter::e_end); // the end counts the bytes still pending
        EXPECT_EQ(8, f.Tell());
        w.WriteUChar('!');
        w.ReturnWindow();
        f.Seek(-1, Filter::e_current);
        w.WriteUChar('?');
        w.Flush();
    }
    EXPECT_EQ("abXYefgh?", Get("out"));
}

TEST_F(StdFileTest, SeekInsideWindowAndBackwards) {
    const std::string data = Pattern(1000);
    Put("in", data);
    StdFile f(Path("in"), StdFile::e_read_mode, 256);
    FilterReader r(&f);
    r.Get();
    r.Seek(11, Filter::e_begin); // forward inside the window: no stream move
    EXPECT_EQ(data[11], r.Get());
    // Relative seeks count from the reader's own place: after reading byte 11 it stands at 12, and
    // 5 more gives 17.
    r.Seek(5, Filter::e_current);
    EXPECT_EQ(data[17], r.Get());
    r.Seek(-3, Filter::e_end);
    EXPECT_EQ(data.substr(997), AsText(ReadToEnd(f)));
    r.Seek(2, Filter::e_begin);
    EXPECT_EQ(data[2], r.Get());
    EXPECT_RAISES(r.Seek(-1, Filter::e_begin), "false", "File seek failed");
    EXPECT_RAISES(r.Seek(-2000, Filter::e_end), "false", "File seek failed");
    // Refused seeks leave the place alone: it is still just past byte 2.
    EXPECT_EQ(3, r.Tell());
}

TEST_F(StdFileTest, IteratorsShareStreamAndKeepOwnPlaces) {
    const std::string data = Pattern(5000);
    Put("in", data);
    StdFile f(Path("in"), StdFile::e_read_mode, 100);
    FilterReader r(&f);
    for (int i = 0; i < 150; ++i) r.Get();
    // Hands the unread part of the second 100-byte window back, so that the file stands at 150 and
    // the iterator starts there rather than at 200.
    r.ReturnWindow();
    auto it = f.CreateInputIterator();
    EXPECT_EQ(f.GetFilePath(), it->GetFilePath());
    FilterReader ri(it.get());
    std::string a, b;
    // Taking turns makes the refills of one reader find the shared stream where the other left it.
    for (int i = 0; i < 1000; ++i) {
        a.push_back(static_cast<char>(r.Get()));
        b.push_back(static_cast<char>(ri.Get()));
    }
    EXPECT_EQ(data.substr(150, 1000), a);
    EXPECT_EQ(data.substr(150, 1000), b);
}

TEST_F(StdFileTest, StreamLengthBoundsReads) {
    const std::string data = Pattern(1000);
    Put("in", data);
    StdFile f(Path("in"), StdFile::e_read_mode, 64);
    f.Seek(100, Filter::e_begin);
    f.SetStreamLength(150);
    EXPECT_EQ(data.substr(100, 150), AsText(ReadToEnd(f)));
    // Set while a window is open, the length counts from the next unread byte.
    StdFile g(Path("in"), StdFile::e_read_mode, 64);
    g.Seek(10, Filter::e_begin);
    // Opens a window over bytes 10 to 73. After 4 are consumed, 60 remain in it, so a length of 70
    // must carry over into the next window.
    g.Size();
    g.Consume(4);
    g.SetStreamLength(70);
    EXPECT_EQ(data.substr(14, 70), AsText(ReadToEnd(g)));
}

TEST_F(StdFileTest, CallerStreamIsWrittenWhereItStands) {
    std::FILE* stream = std::fopen(PathOf("caller").c_str(), "w+b");
    ASSERT_TRUE(stream);
    std::fputs("head:", stream);
    {
        StdFile f(stream);
        EXPECT_TRUE(f.GetFilePath().IsEmpty());
        FilterWriter w(&f);
        w.WriteBuffer("body", 4);
        w.Flush();
    }
    // The stream still belongs to the caller after the StdFile is destroyed, so it is closed here.
    std::fclose(stream);
    EXPECT_EQ("head:body", Get("caller"));
}

TEST_F(StdFileTest, DescriptorOutputsContinueAtTheEndAndCanCutTheFile) {
    Put("fd", "0123");
    const int fd = ::open(PathOf("fd").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // The descriptor is opened at offset 0, yet each StdFile must start at the end of the file, at
    // 4 and then at 6. Using it again for the second piece and for Truncate relies on the
    // destructor leaving it open.
    for (const char* piece : {"ab", "cd"}) {
        StdFile f(fd);
        EXPECT_EQ(4 + 2 * (piece[0] == 'c'), f.Tell());
        FilterWriter w(&f);
        w.WriteBuffer(piece, 2);
        w.Flush();
    }
    EXPECT_EQ("0123abcd", Get("fd"));
    {
        StdFile f(fd);
        EXPECT_TRUE(f.Truncate(5));
    }
    ::close(fd);
    EXPECT_EQ("0123a", Get("fd"));
    StdFile in(Path("fd"), StdFile::e_read_mode, 16);
    // A file opened for reading reports false instead of raising.
    EXPECT_FALSE(in.Truncate(0));
}

TEST_F(StdFileTest, PipeIsWrittenAsItComes) {
    int fds[2];
    ASSERT_EQ(0, ::pipe(fds));
    {
        StdFile f(fds[1]);
        EXPECT_FALSE(f.CanSeek());
        FilterWriter w(&f);
        // Four bytes fit in the pipe's own buffer, so the write does not block although nobody is
        // reading yet.
        w.WriteBuffer("pipe", 4);
        w.Flush();
        EXPECT_RAISES(f.Seek(0, Filter::e_begin), "false", "File seek failed");
    }
    ::close(fds[1]);
    // Zero-filled, so the 4 bytes read are already a terminated string.
    char got[8] = {};
    EXPECT_EQ(4, ::read(fds[0], got, sizeof got));
    ::close(fds[0]);
    EXPECT_EQ("pipe", std::string(got));
}

TEST_F(StdFileTest, IsSameFileComparesIdentity) {
    // Both files hold the same byte, so comparing contents would wrongly match them. The hard link
    // is the reverse case: another name for the same file.
    Put("a", "1");
    Put("b", "1");
    fs::create_hard_link(PathOf("a"), PathOf("a-link"));
    struct Case {
        UString first, second;
        bool same;
    } cases[] = {
        {UString(), UString(), true},
        {Path("a"), UString(), false},
        {UString(), Path("a"), false},
        {Path("a"), Path("a"), true},
        {Path("a"), Path("a-link"), true},
        {UString((m_dir / "." / "a").string()), Path("a"), true},
        {Path("a"), Path("b"), false},
        {Path("a"), Path("missing"), false},
        {Path("missing"), Path("a"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.ToUtf8() + " | " + c.second.ToUtf8());
        EXPECT_EQ(c.same, plx::Filters::IsSameFile(c.first, c.second));
    }
}
