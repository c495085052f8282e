#include "Filters/StdFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "Common/Exception.h"

namespace plx::Filters {

namespace {

constexpr size_t kCallerStreamBufferSize = 65536;

int OpenFlags(int32_t mode) {
    switch (mode) {
    case StdFile::e_read_mode:
        return O_RDONLY;
    case StdFile::e_write_mode:
        return O_RDWR | O_CREAT | O_TRUNC;
    case StdFile::e_append_mode:
        // Not O_APPEND: positioned writes would then ignore their offset. The writer keeps
        // to the end of the file itself.
        return O_RDWR | O_CREAT;
    case StdFile::e_rw_mode:
        return O_RDWR;
    default:
        return -1;
    }
}

// Opens a regular file; a folder counts as a file that cannot be opened, since it would
// otherwise fail only on the first read.
int OpenRegular(const std::string& path, int flags) {
    if (flags < 0) return -1;
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

uint64_t FileSize(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size < 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

} // namespace

StdFile::StdFile(const UString& path, int32_t mode, size_t buf_size)
    : BufFilter(nullptr, buf_size, mode == e_read_mode), m_owns_fd(true), m_mode(mode) {
    InitW(path);
}

StdFile::StdFile(std::FILE* stream)
    : BufFilter(nullptr, kCallerStreamBufferSize, false), m_owns_fd(false), m_mode(e_write_mode) {
    // What the caller wrote through the stream goes first; then this filter continues
    // where the stream stands rather than over its first bytes.
    std::fflush(stream);
    m_fd = ::fileno(stream);
    InitCallerDescriptor(::lseek(m_fd, 0, SEEK_CUR));
}

StdFile::StdFile(int fd)
    : BufFilter(nullptr, kCallerStreamBufferSize, false), m_fd(fd), m_owns_fd(false),
      m_mode(e_write_mode) {
    InitCallerDescriptor(::lseek(m_fd, 0, SEEK_END));
}

StdFile::StdFile(int fd, uint8_t* buffer, size_t size)
    : BufFilter(nullptr, size, false, buffer), m_fd(fd), m_owns_fd(false), m_mode(e_write_mode) {
    InitCallerDescriptor(::lseek(m_fd, 0, SEEK_END));
}

StdFile::StdFile(int fd, uint8_t* buffer, size_t size, int64_t offset)
    : BufFilter(nullptr, size, false, buffer), m_fd(fd), m_owns_fd(false), m_mode(e_write_mode) {
    InitCallerDescriptor(static_cast<off_t>(offset));
}

StdFile::StdFile(const StdFile& other)
    : BufFilter(nullptr, other.m_buf_size, other.m_is_input), m_fd(other.m_fd), m_pos(other.m_pos),
      m_write_pos(other.m_write_pos), m_owns_fd(false), m_sequential(other.m_sequential),
      m_stream_length(other.m_stream_length), m_mode(other.m_mode), m_path(other.m_path) {}

StdFile::~StdFile() {
    if (m_owns_fd && m_fd >= 0) ::close(m_fd);
}

void StdFile::InitCallerDescriptor(off_t at) {
    // A descriptor without a place (a pipe) is written as it comes.
    m_sequential = at < 0;
    m_pos = m_write_pos = at > 0 ? static_cast<uint64_t>(at) : 0;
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

    m_fd = OpenRegular(full_utf8, OpenFlags(m_mode));
    PLX_VERIFY_AS(m_fd >= 0, "m_stream != NULL", "Unable to open the file");
    if (m_mode == e_append_mode) {
        m_pos = FileSize(m_fd);
        m_write_pos = m_pos;
        SetCount(m_pos);
    }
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
    const size_t want = static_cast<size_t>(std::min<uint64_t>(m_buf_size, m_stream_length));
    ssize_t got;
    do {
        got = ::pread(m_fd, mp_buf_begin, want, static_cast<off_t>(m_pos));
    } while (got < 0 && errno == EINTR);
    // A read error ends the data, as the end of the file does.
    if (got <= 0) return 0;
    m_stream_length -= static_cast<uint64_t>(got);
    return static_cast<size_t>(got);
}

size_t StdFile::DataWrite() {
    const size_t bytes_to_write = static_cast<size_t>(mp_pos - mp_buf_begin);
    // Appending keeps to the end of the file, wherever the filter was sought.
    if (m_mode == e_append_mode) m_write_pos = FileSize(m_fd);
    size_t done = 0;
    while (done < bytes_to_write) {
        const ssize_t put =
            m_sequential ? ::write(m_fd, mp_buf_begin + done, bytes_to_write - done)
                         : ::pwrite(m_fd, mp_buf_begin + done, bytes_to_write - done,
                                    static_cast<off_t>(m_write_pos + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            m_error = put < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(put);
    }
    m_write_pos += done;
    // The system's reason (a full disk, a lost connection) is what the user can act on.
    PLX_VERIFY_AS(done == bytes_to_write, "count_bytes == bytes_to_write",
                  "Error writing to the file (%s)", std::strerror(m_error));
    return bytes_to_write;
}

void StdFile::Flush() {
    if (m_is_input) return;
    DataWrite();
    mp_pos = mp_buf_begin;
    m_left = m_buf_size;
}

void StdFile::SetStreamLength(uint64_t n) {
    m_stream_length = m_is_input ? BoundWindow(n) : n;
}

bool StdFile::CanSeek() const {
    return !m_sequential;
}

void StdFile::Seek(int64_t offset, SeekOrigin origin) {
    if (m_mode == e_read_mode && origin == e_begin && offset >= 0 &&
        static_cast<uint64_t>(offset) >= m_pos && static_cast<uint64_t>(offset) - m_pos < m_left) {
        Consume(static_cast<size_t>(static_cast<uint64_t>(offset) - m_pos));
        m_count = 0;
        m_write_pos = m_pos;
        return;
    }
    // Bytes written but not yet sent belong where they were written: they go out before the
    // place moves (and before the end of the file is taken as the origin).
    if (!m_is_input) Flush();
    int64_t target = -1;
    switch (origin) {
    case e_begin:
        target = offset;
        break;
    case e_current:
        if (__builtin_add_overflow(static_cast<int64_t>(m_pos), offset, &target)) target = -1;
        break;
    case e_end:
        if (__builtin_add_overflow(static_cast<int64_t>(FileSize(m_fd)), offset, &target))
            target = -1;
        break;
    default:
        break;
    }
    if (target < 0 || m_sequential) PLX_RAISE("File seek failed");
    m_pos = static_cast<uint64_t>(target);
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

bool StdFile::Truncate(uint64_t size) {
    if (m_is_input || m_sequential) return false;
    int rc;
    do {
        rc = ::ftruncate(m_fd, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

const UString& StdFile::GetFilePath() const {
    return m_path;
}

} // namespace plx::Filters
