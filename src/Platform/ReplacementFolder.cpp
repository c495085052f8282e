/*
 * Opens folders as path descriptors, so that later lookups go by descriptor instead of resolving
 * the path again. A folder below a root is reached one name at a time, each opened relative to the
 * one before, which is how links on the way are refused. Both ways end in the constructor, which
 * takes over the descriptor and records the user, the creation mask and the folder's access once;
 * the later permission answers rest on these records.
 */
#include "Platform/ReplacementFolder.h"

#include <algorithm>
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
            // The value is read as octal: a line showing 0022 gives 18, the mask 022.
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

std::shared_ptr<const ReplacementFolder> ReplacementFolder::OpenBelow(const std::string& root,
                                                                      const std::string& relative,
                                                                      bool make, int& error) {
    std::shared_ptr<const ReplacementFolder> top = Open(root, error);
    if (!top || relative.empty()) return top;
    if (relative.find('\0') != std::string::npos) {
        error = ENOENT;
        return nullptr;
    }
    // The walk closes each descriptor as it steps down, so it starts on a duplicate; `top` closes
    // its own on return.
    int fd = ::dup(top->GetDescriptor());
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    size_t start = 0;
    while (start <= relative.size()) {
        // At the last name find() gives npos, which min() turns into the length, and `start` then
        // passes the end and stops the loop. "a//b" gives "a", "" and "b" with `start` going 2, 3,
        // 5; the empty name is skipped.
        const size_t slash = std::min(relative.find('/', start), relative.size());
        const std::string name = relative.substr(start, slash - start);
        start = slash + 1;
        if (name.empty() || name == ".") continue;
        int next = -1;
        if (name == "..") {
            errno = EINVAL;
        } else {
            // Without following a link: O_DIRECTORY then refuses the link itself.
            constexpr int kFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
            next = ::openat(fd, name.c_str(), kFlags);
            // EEXIST means that something took the name after the first open failed, so it is
            // opened as if made here. The second open keeps O_NOFOLLOW, so a link put there
            // meanwhile is still refused.
            if (next < 0 && errno == ENOENT && make &&
                (::mkdirat(fd, name.c_str(), 0777) == 0 || errno == EEXIST))
                next = ::openat(fd, name.c_str(), kFlags);
        }
        if (next < 0) {
            // Saved before close(), which may change errno.
            error = errno;
            ::close(fd);
            return nullptr;
        }
        ::close(fd);
        fd = next;
    }
    const std::string path =
        !root.empty() && root.back() == '/' ? root + relative : root + "/" + relative;
    return std::shared_ptr<const ReplacementFolder>(new ReplacementFolder(path, fd));
}

ReplacementFolder::ReplacementFolder(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {
    m_euid = ::geteuid();
    m_mask = ReadCreationMask();
    // AT_EACCESS checks with the effective ids, matching the geteuid() above; the plain check
    // would use the real ones.
    m_took_files = ::faccessat(m_fd, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

ReplacementFolder::~ReplacementFolder() {
    ::close(m_fd);
}

int ReplacementFolder::Look(const std::string& name, struct stat& st) const {
    return ::fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

bool ReplacementFolder::CanSurelyWrite(const struct stat& st) const {
    // False means only that it is not certain: group permissions, for one, may still allow the
    // write.
    return m_euid == 0 || (st.st_uid == m_euid && (st.st_mode & S_IWUSR));
}

int ReplacementFolder::CreatedMode(mode_t mode) const {
    // For example, 0666 under the mask 022 gives 0644.
    return m_mask < 0 ? -1 : static_cast<int>(mode & ~static_cast<mode_t>(m_mask));
}

} // namespace plx::Platform
