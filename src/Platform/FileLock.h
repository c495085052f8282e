#pragma once

#include <chrono>
#include <filesystem>

namespace plx::Platform {

// An exclusive advisory lock on a file, held from construction to destruction. Another
// holder (another process, or another FileLock on the same file) makes the constructor
// retry until `max_wait` has passed and then raise; it never waits without end.
class FileLock {
public:
    // Opens `path` without following a symbolic link, creating it as a file of one zero
    // byte when it is missing or empty, and locks it. Raises plx::Common::Exception when
    // the file cannot be opened (a symbolic link included) or stays locked by another
    // holder for `max_wait`.
    FileLock(const std::filesystem::path& path, std::chrono::milliseconds max_wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace plx::Platform
