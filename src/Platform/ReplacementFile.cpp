#include "Platform/ReplacementFile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/RandomBytes.h"

namespace plx::Platform {

namespace {

// Names tried before a folder that holds every one of them is given up.
constexpr int kNameAttempts = 8;

// A hidden name in `folder` that no other file is likely to have: ".plx-" and twelve
// random hexadecimal digits.
std::string HiddenName(const std::string& folder) {
    uint8_t bytes[6] = {};
    GetRandomBytes(bytes, sizeof bytes);
    static const char kDigits[] = "0123456789abcdef";
    std::string name = folder + "/.plx-";
    for (uint8_t b : bytes) {
        name += kDigits[b >> 4];
        name += kDigits[b & 15];
    }
    return name;
}

int CloseChecked(int fd) {
    // A close that is interrupted has released the descriptor all the same.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

} // namespace

std::unique_ptr<ReplacementFile> ReplacementFile::Create(const std::string& destination,
                                                         int& error) {
    error = 0;
    if (destination.empty() || destination.find('\0') != std::string::npos) {
        error = ENOENT;
        return nullptr;
    }
    std::unique_ptr<ReplacementFile> file(new ReplacementFile());
    if (char* resolved = ::realpath(destination.c_str(), nullptr)) {
        file->m_destination = resolved;
        std::free(resolved);
    } else {
        std::error_code ec;
        file->m_destination =
            std::filesystem::absolute(destination, ec).lexically_normal().string();
        if (ec) file->m_destination = destination;
    }
    const std::string& dest = file->m_destination;
    struct stat st {};
    if (::stat(dest.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            file->m_direct = true;
            file->m_fd = ::open(dest.c_str(), O_RDWR | O_CLOEXEC);
            if (file->m_fd < 0) {
                error = errno;
                return nullptr;
            }
            return file;
        }
        // A file the user may not write is not replaced either.
        if (::faccessat(AT_FDCWD, dest.c_str(), W_OK, AT_EACCESS) != 0) {
            error = errno;
            return nullptr;
        }
        file->m_keep_mode = true;
        file->m_mode = st.st_mode & 07777;
    }
    const size_t slash = dest.find_last_of('/');
    file->m_folder = slash == std::string::npos ? "." : slash == 0 ? "/" : dest.substr(0, slash);
    // Never more open to others while written than the file it replaces.
    const mode_t create_mode = file->m_keep_mode ? (file->m_mode & 0777) : 0666;
    file->m_fd = ::open(file->m_folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, create_mode);
    if (file->m_fd < 0) {
        // A file system without unnamed files takes a named one.
        error = file->CreateUnderHiddenName(create_mode);
        if (error != 0) return nullptr;
    }
    return file;
}

ReplacementFile::~ReplacementFile() {
    Drop();
}

int ReplacementFile::CreateUnderHiddenName(mode_t mode) {
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
        std::string name = HiddenName(m_folder);
        m_fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            m_hidden = std::move(name);
            return 0;
        }
        error = errno;
    }
    return error;
}

int ReplacementFile::LinkUnderHiddenName() {
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
        std::string name = HiddenName(m_folder);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_hidden = std::move(name);
            return 0;
        }
        error = errno;
    }
    return error;
}

int ReplacementFile::Commit() {
    if (m_fd < 0) return EBADF;
    if (m_direct) {
        const int error = CloseChecked(m_fd);
        m_fd = -1;
        return error;
    }
    int error = 0;
    if (m_keep_mode && ::fchmod(m_fd, m_mode) != 0) error = errno;
    if (error == 0 && m_hidden.empty()) error = LinkUnderHiddenName();
    if (error == 0) {
        // Some file systems report a failed write only when the file is closed.
        error = CloseChecked(m_fd);
        m_fd = -1;
    }
    if (error == 0 && ::rename(m_hidden.c_str(), m_destination.c_str()) != 0) error = errno;
    if (error == 0) m_hidden.clear();
    Drop();
    return error;
}

void ReplacementFile::Drop() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_hidden.empty()) ::unlink(m_hidden.c_str());
    m_hidden.clear();
}

} // namespace plx::Platform
