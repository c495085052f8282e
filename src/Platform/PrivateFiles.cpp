#include "Platform/PrivateFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/Exception.h"
#include "Platform/TempFolder.h"

namespace plx::Platform {

namespace {

// Closes a descriptor on every path out of a scope.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

std::filesystem::path AbsolutePathFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return {};
    return value;
}

std::filesystem::path MakeUserCacheFolder(std::string_view name) {
    std::filesystem::path home = AbsolutePathFromEnv("XDG_CACHE_HOME");
    if (home.empty()) {
        home = AbsolutePathFromEnv("HOME");
        if (!home.empty()) home /= ".cache";
    }
    if (!home.empty()) {
        // The cache home itself may be a link to another disk, so only its own folder is
        // checked; a home that cannot be made sends the cache to the temporary folder.
        const bool made = ::mkdir(home.c_str(), 0700) == 0 || errno == EEXIST;
        struct stat info = {};
        if (made && ::stat(home.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            std::filesystem::path folder = home / name;
            EnsurePrivateFolder(folder);
            return folder;
        }
    }
    std::filesystem::path folder = GetTempFolder();
    folder /= std::string(name) + "-" + std::to_string(::geteuid());
    EnsurePrivateFolder(folder);
    return folder;
}

void EnsurePrivateFolder(const std::filesystem::path& folder) {
    const std::string name = folder.string();
    if (::mkdir(name.c_str(), 0700) != 0) {
        PLX_VERIFY(errno == EEXIST, "Unable to create the folder %s: %s", name.c_str(),
                   std::strerror(errno));
    }
    // Checked through a descriptor of the folder itself, so that what is checked is what is
    // narrowed, and a symbolic link put in its place is refused rather than followed.
    const FdCloser dir{::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    PLX_VERIFY(dir.fd >= 0, "The folder %s is not a real folder: %s", name.c_str(),
               std::strerror(errno));
    struct stat info = {};
    PLX_VERIFY(::fstat(dir.fd, &info) == 0, "Unable to examine the folder %s: %s", name.c_str(),
               std::strerror(errno));
    PLX_VERIFY(info.st_uid == ::geteuid(), "The folder %s belongs to another user", name.c_str());
    if (info.st_mode & 077) {
        PLX_VERIFY(::fchmod(dir.fd, 0700) == 0, "Unable to make the folder %s private: %s",
                   name.c_str(), std::strerror(errno));
    }
}

int OpenNoFollow(const std::filesystem::path& path, int flags) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int ReadFileNoFollow(const std::filesystem::path& path, std::string& content) {
    const FdCloser file{OpenNoFollow(path, O_RDONLY)};
    if (file.fd < 0) return errno;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        content.append(buffer, static_cast<size_t>(got));
    }
}

int WriteFileNoFollow(const std::filesystem::path& path, std::string_view content) {
    const FdCloser file{OpenNoFollow(path, O_WRONLY | O_CREAT | O_TRUNC)};
    if (file.fd < 0) return errno;
    while (!content.empty()) {
        const ssize_t put = ::write(file.fd, content.data(), content.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        if (put == 0) return ENOSPC;
        content.remove_prefix(static_cast<size_t>(put));
    }
    return 0;
}

} // namespace plx::Platform
