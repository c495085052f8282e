#include "Platform/ReplacementFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace plx::Platform {

namespace {

// The process's file-creation mask, read without changing it (umask() would set it, for a
// moment, for every thread); -1 where the system does not show it.
int ReadCreationMask() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return -1;
    int mask = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<int>(value & 0777);
            break;
        }
    }
    std::fclose(status);
    return mask;
}

} // namespace

std::shared_ptr<const ReplacementFolder> ReplacementFolder::Open(const std::string& folder,
                                                                 int& error) {
    error = 0;
    if (folder.empty() || folder.find('\0') != std::string::npos) {
        error = ENOENT;
        return nullptr;
    }
    // A path descriptor: files are made in a folder the user may write and search without
    // reading it.
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    return std::shared_ptr<const ReplacementFolder>(new ReplacementFolder(folder, fd));
}

ReplacementFolder::ReplacementFolder(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {
    m_euid = ::geteuid();
    m_mask = ReadCreationMask();
    m_took_files = ::faccessat(m_fd, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

ReplacementFolder::~ReplacementFolder() {
    ::close(m_fd);
}

int ReplacementFolder::Look(const std::string& name, struct stat& st) const {
    return ::fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

bool ReplacementFolder::CanSurelyWrite(const struct stat& st) const {
    return m_euid == 0 || (st.st_uid == m_euid && (st.st_mode & S_IWUSR));
}

int ReplacementFolder::CreatedMode(mode_t mode) const {
    return m_mask < 0 ? -1 : static_cast<int>(mode & ~static_cast<mode_t>(m_mask));
}

} // namespace plx::Platform
