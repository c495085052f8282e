#include "SDF/TempFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "Common/Exception.h"
#include "Filters/MappedFile.h"
#include "Filters/StdFile.h"
#include "Platform/TempFolder.h"
#include "SDF/ProcessIdentity.h"

namespace plx::SDF {

namespace {

constexpr size_t kCopyBlockSize = 65536;
constexpr size_t kBlockReadSize = 16384;
constexpr size_t kWriteBufferSize = 65536;

// The path through which this process reaches an open descriptor's file, whatever the
// file's name has become since.
UString DescriptorPath(int fd) {
    return UString("/proc/self/fd/" + std::to_string(fd));
}

std::string SystemErrorText(int error, const std::string& path) {
    return std::string(std::strerror(error)) + ": \"" + path + "\"";
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        size -= size_t(put);
    }
    return true;
}

// Copies every byte of `from` (read by offset; its place is not moved) into `to`. Returns
// 0, or the errno of the failure.
int CopyDescriptor(int from, int to) {
    std::vector<uint8_t> block(kCopyBlockSize);
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(from, block.data(), block.size(), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        if (!WriteAll(to, block.data(), size_t(got))) return errno ? errno : EIO;
        offset += got;
    }
}

bool ParseNumber(const std::string& text, uint64_t& value) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// Whether the process that named a temporary file with `pid_text` and `start_text` still
// runs. An id alone proves nothing: ids are reused, so the start time must agree too.
bool IsProcessAlive(const std::string& pid_text, const std::string& start_text) {
    uint64_t pid = 0, start = 0;
    if (!ParseNumber(pid_text, pid) || pid > UINT32_MAX) return false;
    const int64_t running_since = GetProcessStartTime(static_cast<uint32_t>(pid));
    return running_since != 0 && ParseNumber(start_text, start) &&
           static_cast<uint64_t>(running_since) == start;
}

// The two runs of digits of a temporary file's name after its lead ("<prefix>-"): the rest
// must be digits, "-", digits, "-" and anything. False for any other name. Matched by hand:
// the pattern is fixed, and the shared regular-expression library (with the Unicode
// libraries it loads) cost every start some 2.5 million instructions and 85 page faults,
// for the rare folder that holds a candidate.
bool SplitStaleName(const char* rest, std::string& pid, std::string& start) {
    const auto digits_then_dash = [&rest](std::string& out) {
        const char* begin = rest;
        while (*rest >= '0' && *rest <= '9') ++rest;
        out.assign(begin, rest);
        return rest != begin && *rest++ == '-';
    };
    return digits_then_dash(pid) && digits_then_dash(start);
}

} // namespace

TempFile::TempFile() = default;

TempFile::~TempFile() {
    RemoveFile();
}

const UString& TempFile::GenerateFileName() {
    if (m_path.IsEmpty()) {
        boost::uuids::random_generator generate;
        const std::string name =
            "Plx-" + ProcessIdentity::Get().GetText() + "-" + boost::uuids::to_string(generate());
        m_path = UString(Platform::GetTempFolder() + name);
    }
    return m_path;
}

void TempFile::OpenTempFile() {
    if (m_fd >= 0) return;
    const std::string path = GenerateFileName().ToUtf8();
    // Created new and private: the file may hold decrypted data, and a file or link that
    // someone placed under this name beforehand must not be written through.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    PLX_VERIFY_AS(m_fd >= 0, "m_stream != NULL",
                  "Could not open a temporary file. Make sure to close unused documents.");
}

// An output through the buffer of its TempFile, which it hands back when it goes. Nothing
// of the StdFile part touches the buffer once this part is gone.
class TempFile::LentBufferOutput final : public Filters::StdFile {
public:
    LentBufferOutput(int fd, uint8_t* buffer, bool& lent)
        : StdFile(fd, buffer, kWriteBufferSize), mr_lent(lent) {
        lent = true;
    }
    ~LentBufferOutput() override { mr_lent = false; }

private:
    bool& mr_lent;
};

std::unique_ptr<Filters::Filter> TempFile::CreateOutputFilter() {
    OpenTempFile();
    if (m_write_buffer_lent) return std::make_unique<Filters::StdFile>(m_fd);
    if (!m_write_buffer) m_write_buffer.reset(new uint8_t[kWriteBufferSize]);
    return std::make_unique<LentBufferOutput>(m_fd, m_write_buffer.get(), m_write_buffer_lent);
}

std::unique_ptr<Filters::Filter> TempFile::CreateInputFilter() {
    OpenTempFile();
    return std::make_unique<Filters::MappedFile>(DescriptorPath(m_fd));
}

std::unique_ptr<Filters::Filter> TempFile::CreateBlockInputFilter() {
    OpenTempFile();
    return std::make_unique<Filters::StdFile>(DescriptorPath(m_fd), Filters::StdFile::e_read_mode,
                                              kBlockReadSize);
}

bool TempFile::CopyTo(const UString& dest) {
    m_error_message = UString();
    std::string failed_path = m_path.ToUtf8();
    int error = ENOENT;
    if (m_fd >= 0) {
        const std::string dest_path = dest.ToUtf8();
        failed_path = dest_path;
        const int to = ::open(dest_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (to < 0) {
            error = errno;
        } else {
            error = CopyDescriptor(m_fd, to);
            if (::close(to) != 0 && error == 0) error = errno;
        }
    }
    if (error == 0) return true;
    m_error_message = UString(SystemErrorText(error, failed_path));
    return false;
}

UString TempFile::GetErrorMessage() const {
    return m_error_message;
}

bool TempFile::RemoveFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_path.IsEmpty()) return true;
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(m_path.ToUtf8()), ec);
    return !ec;
}

void TempFile::RemoveStaleTempFiles(const std::string& prefix) {
    RemoveStaleTempFiles({prefix.c_str()});
}

void TempFile::RemoveStaleTempFiles(std::initializer_list<const char*> prefixes) {
    if (ProcessIdentity::Get().GetStartTime() == 0) return;
    const std::string folder = Platform::GetTempFolder();
    // Listed by hand: a folder of many thousand entries, nearly none of them ours, costs
    // only the reading of their names.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) return;
    std::vector<std::string> leads;
    for (const char* prefix : prefixes) leads.push_back(std::string(prefix) + "-");
    const uid_t user = ::geteuid();
    std::string pid, start;
    while (const dirent* entry = ::readdir(dir.get())) {
        const char* name = entry->d_name;
        for (const std::string& lead : leads) {
            if (std::strncmp(name, lead.data(), lead.size()) != 0) continue;
            if (!SplitStaleName(name + lead.size(), pid, start)) continue;
            struct stat st;
            const std::string path = folder + name;
            if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != user)
                continue;
            if (IsProcessAlive(pid, start)) continue;
            ::unlink(path.c_str()); // a failure leaves the file for a later start
        }
    }
}

} // namespace plx::SDF
