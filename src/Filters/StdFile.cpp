#include "Filters/StdFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "Common/Exception.h"

namespace plx::Filters {

namespace {

constexpr size_t kCallerStreamBufferSize = 65536;

const char* ModeText(int32_t mode) {
    switch (mode) {
    case StdFile::e_read_mode:
        return "rb";
    case StdFile::e_write_mode:
        return "w+b";
    case StdFile::e_append_mode:
        return "a+b";
    case StdFile::e_rw_mode:
        return "r+b";
    default:
        return nullptr;
    }
}

// Opens a regular file; a folder counts as a file that cannot be opened, as stdio would
// otherwise hand out a stream that fails on the first read.
std::FILE* OpenRegular(const std::string& path, const char* mode) {
    std::FILE* f = std::fopen(path.c_str(), mode);
    struct stat st;
    if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        f = nullptr;
    }
    return f;
}

} // namespace

StdFile::StdFile(const UString& path, int32_t mode, size_t buf_size)
    : BufFilter(nullptr, buf_size, mode == e_read_mode), m_owns_stream(true), m_mode(mode) {
    InitW(path);
}

StdFile::StdFile(std::FILE* stream)
    : BufFilter(nullptr, kCallerStreamBufferSize, false), m_stream(stream), m_owns_stream(false),
      m_mode(e_write_mode) {
    // Continue where the caller's stream stands rather than over its first bytes.
    const off_t at = ftello(m_stream);
    m_pos = m_write_pos = at > 0 ? static_cast<uint64_t>(at) : 0;
}

StdFile::StdFile(const StdFile& other)
    : BufFilter(nullptr, other.m_buf_size, other.m_is_input), m_stream(other.m_stream),
      m_pos(other.m_pos), m_write_pos(other.m_write_pos), m_owns_stream(false),
      m_stream_length(other.m_stream_length), m_mode(other.m_mode), m_path(other.m_path) {}

StdFile::~StdFile() {
    if (m_owns_stream && m_stream) std::fclose(m_stream);
}

void StdFile::InitW(const UString& path) {
    namespace fs = std::filesystem;
    const std::string utf8 = path.ToUtf8();
    std::error_code ec;
    fs::path full;
    if (!utf8.empty() && utf8.find('\0') == std::string::npos)
        full = fs::absolute(fs::path(utf8), ec).lexically_normal();
    if (utf8.empty() || utf8.find('\0') != std::string::npos || ec) PLX_RAISE("Invalid filename");
    const std::string full_utf8 = full.string();
    m_path = UString(full_utf8);

    const char* mode_text = ModeText(m_mode);
    if (mode_text) m_stream = OpenRegular(full_utf8, mode_text);
    if (m_mode == e_append_mode) {
        PLX_VERIFY_AS(m_stream != nullptr, "m_stream != NULL", "Unable to open the file");
        PLX_VERIFY_AS(fseeko(m_stream, 0, SEEK_END) == 0, "FFSEEK(m_stream, 0, SEEK_END) == 0",
                      "Seek operation failed in append mode");
        m_pos = static_cast<uint64_t>(ftello(m_stream));
        m_write_pos = m_pos;
        SetCount(m_pos);
    }
    PLX_VERIFY_AS(m_stream != nullptr, "m_stream != NULL", "Unable to open the file");
}

const char* StdFile::GetName() const {
    return "StdFile";
}

void StdFile::Consume(size_t n) {
    BufFilter::Consume(n);
    m_pos += n;
}

size_t StdFile::Process() {
    return m_is_input ? DataRead() : DataWrite();
}

size_t StdFile::DataRead() {
    if (m_stream_length == 0) return 0;
    if (ftello(m_stream) != static_cast<off_t>(m_pos)) {
        // Another iterator of the stream moved it, or this filter sought.
        PLX_VERIFY_AS(fseeko(m_stream, static_cast<off_t>(m_pos), SEEK_SET) == 0,
                      "FFSEEK(m_stream, m_pos, e_begin) == 0", "Oparation file seek failed");
        ResetBuffer();
    }
    const size_t want = static_cast<size_t>(std::min<uint64_t>(m_buf_size, m_stream_length));
    const size_t got = std::fread(mp_buf_begin, 1, want, m_stream);
    m_stream_length -= got;
    return got;
}

size_t StdFile::DataWrite() {
    const size_t bytes_to_write = static_cast<size_t>(mp_pos - mp_buf_begin);
    if (m_mode != e_append_mode) {
        // A stream without a place (a pipe) is written as it comes.
        const off_t at = ftello(m_stream);
        if (at >= 0 && at != static_cast<off_t>(m_write_pos)) {
            PLX_VERIFY_AS(fseeko(m_stream, static_cast<off_t>(m_write_pos), SEEK_SET) == 0,
                          "FFSEEK(m_stream, m_write_pos, e_begin) == 0",
                          "Operation file seek failed");
            ResetBuffer();
        }
    } else {
        (void)fseeko(m_stream, 0, SEEK_END);
    }
    const size_t count_bytes = std::fwrite(mp_buf_begin, 1, bytes_to_write, m_stream);
    m_write_pos += count_bytes;
    PLX_VERIFY_AS(count_bytes == bytes_to_write, "count_bytes == bytes_to_write",
                  "Error writing to the file");
    return count_bytes;
}

void StdFile::Flush() {
    if (m_is_input) return;
    DataWrite();
    std::fflush(m_stream);
    mp_pos = mp_buf_begin;
    m_left = m_buf_size;
}

void StdFile::SetStreamLength(uint64_t n) {
    m_stream_length = m_is_input ? BoundWindow(n) : n;
}

bool StdFile::CanSeek() const {
    return true;
}

void StdFile::Seek(int64_t offset, SeekOrigin origin) {
    if (m_mode == e_read_mode && origin == e_begin && offset >= 0 &&
        static_cast<uint64_t>(offset) >= m_pos && static_cast<uint64_t>(offset) - m_pos < m_left) {
        Consume(static_cast<size_t>(static_cast<uint64_t>(offset) - m_pos));
        m_count = 0;
        m_write_pos = m_pos;
        return;
    }
    // The stream stands after the buffered block (or at another iterator's place), so a
    // move from the current place is made from this filter's own place.
    int whence = SEEK_SET;
    int64_t target = offset;
    switch (origin) {
    case e_begin:
        break;
    case e_current:
        if (__builtin_add_overflow(static_cast<int64_t>(m_pos), offset, &target)) target = -1;
        break;
    case e_end:
        whence = SEEK_END;
        break;
    default:
        target = -1;
    }
    if (target < 0 && whence == SEEK_SET) {
        std::clearerr(m_stream);
        PLX_RAISE("File seek failed");
    }
    if (fseeko(m_stream, static_cast<off_t>(target), whence) != 0) {
        std::clearerr(m_stream);
        PLX_RAISE("File seek failed");
    }
    m_pos = static_cast<uint64_t>(ftello(m_stream));
    ResetBuffer();
    m_write_pos = m_pos;
}

int64_t StdFile::Tell() {
    return static_cast<int64_t>(m_pos);
}

std::unique_ptr<Filter> StdFile::CreateInputIterator() {
    PLX_VERIFY_AS(CanSeek() && IsInputFilter(), "CanSeek() && IsInputFilter()",
                  "CreateInputIterator is not supported by this filter");
    return std::unique_ptr<Filter>(new StdFile(*this));
}

const UString& StdFile::GetFilePath() const {
    return m_path;
}

} // namespace plx::Filters
