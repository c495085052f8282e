#include "Platform/FileLock.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/Exception.h"
#include "Platform/PrivateFiles.h"

namespace plx::Platform {

namespace {

// How often a held lock is tried again while waiting.
constexpr std::chrono::milliseconds kRetryInterval{20};

} // namespace

FileLock::FileLock(const std::filesystem::path& path, std::chrono::milliseconds max_wait) {
    const std::string name = path.string();
    m_fd = OpenNoFollow(path, O_RDWR | O_CREAT);
    PLX_VERIFY(m_fd >= 0, "Unable to open the lock file %s: %s", name.c_str(),
               std::strerror(errno));
    struct stat info = {};
    if (::fstat(m_fd, &info) == 0 && info.st_size == 0) {
        const char zero = 0;
        // The byte only marks the file as made; a failed write changes nothing of the lock.
        [[maybe_unused]] const ssize_t written = ::write(m_fd, &zero, 1);
    }
    // A lock another user's process holds must not stop this one for good: try for a
    // while, then give up with an error.
    const auto deadline = std::chrono::steady_clock::now() + max_wait;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return;
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            ::close(m_fd);
            m_fd = -1;
            PLX_RAISE("Unable to lock the file %s: %s", name.c_str(),
                      error == EWOULDBLOCK ? "another process holds it" : std::strerror(error));
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
}

FileLock::~FileLock() {
    if (m_fd >= 0) ::close(m_fd); // closing releases the lock
}

} // namespace plx::Platform
