#include "Platform/ReplacementFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/RandomBytes.h"
#include "Platform/ReplacementFolder.h"

namespace plx::Platform {

namespace {

// Names tried before a folder that holds every one of them is given up.
constexpr int kNameAttempts = 8;

// A hidden name that no other file is likely to have: ".plx-" and twelve hexadecimal
// digits, drawn from a sequence seeded once a process with random bytes.
std::string HiddenName() {
    static const uint64_t seed = [] {
        uint64_t bytes = 0;
        GetRandomBytes(reinterpret_cast<uint8_t*>(&bytes), sizeof bytes);
        return bytes;
    }();
    static std::atomic<uint64_t> counter{0};
    // splitmix64: consecutive counts give unrelated names.
    uint64_t z = seed + 0x9E3779B97F4A7C15ull * (counter.fetch_add(1) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    char name[24];
    std::snprintf(name, sizeof name, ".plx-%012llx",
                  static_cast<unsigned long long>(z & 0xFFFFFFFFFFFFull));
    return name;
}

int CloseChecked(int fd) {
    // A close that is interrupted has released the descriptor all the same.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

// Neither a regular file, nor a folder, nor a link: a device, a pipe or a socket.
bool IsSpecialFile(const struct stat& st) {
    return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

std::unique_ptr<ReplacementFile> ReplacementFile::Create(const std::string& destination,
                                                         int& error) {
    error = 0;
    if (destination.empty() || destination.find('\0') != std::string::npos) {
        error = ENOENT;
        return nullptr;
    }
    std::string resolved;
    if (char* full = ::realpath(destination.c_str(), nullptr)) {
        resolved = full;
        std::free(full);
    } else {
        std::error_code ec;
        resolved = std::filesystem::absolute(destination, ec).lexically_normal().string();
        if (ec) resolved = destination;
    }
    const size_t slash = resolved.find_last_of('/');
    const std::string folder_path = slash == std::string::npos ? "."
                                    : slash == 0               ? "/"
                                                               : resolved.substr(0, slash);
    const std::string name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
    std::shared_ptr<const ReplacementFolder> folder = ReplacementFolder::Open(folder_path, error);
    if (!folder) return nullptr;
    struct stat st {};
    const int found = folder->Look(name, st);
    // A link left here leads nowhere (the path was resolved): it is replaced itself.
    std::unique_ptr<ReplacementFile> file = found == 0 && IsSpecialFile(st)
                                                ? OpenDirectly(std::move(folder), name, error)
                                                : Create(std::move(folder), name, found, st, error);
    if (file) file->m_destination = resolved;
    return file;
}

std::unique_ptr<ReplacementFile>
ReplacementFile::OpenDirectly(std::shared_ptr<const ReplacementFolder> folder,
                              const std::string& name, int& error) {
    std::unique_ptr<ReplacementFile> file(new ReplacementFile());
    file->m_direct = true;
    file->m_fd = ::openat(folder->GetDescriptor(), name.c_str(), O_RDWR | O_CLOEXEC);
    if (file->m_fd < 0) {
        error = errno;
        return nullptr;
    }
    file->m_name = name;
    file->mp_folder = std::move(folder);
    return file;
}

std::unique_ptr<ReplacementFile>
ReplacementFile::Create(std::shared_ptr<const ReplacementFolder> folder, const std::string& name,
                        int found, const struct stat& st, int& error) {
    std::unique_ptr<ReplacementFile> file = Prepare(std::move(folder), name, found, st, error);
    if (file && file->m_fd < 0) {
        error = file->Open();
        if (error != 0) return nullptr;
    }
    return file;
}

std::unique_ptr<ReplacementFile>
ReplacementFile::Prepare(std::shared_ptr<const ReplacementFolder> folder, const std::string& name,
                         int found, const struct stat& st, int& error) {
    error = 0;
    if (found == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        // A folder is no file's to replace, and a pipe or a device would take what is
        // written (or block once full) instead of being replaced.
        error = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
        return nullptr;
    }
    std::unique_ptr<ReplacementFile> file(new ReplacementFile());
    file->m_destination = JoinPath(folder->GetPath(), name);
    file->m_name = name;
    file->mp_folder = std::move(folder);
    const ReplacementFolder& dir = *file->mp_folder;
    const int dir_fd = dir.GetDescriptor();
    file->m_exists = found == 0;
    // A link is replaced itself, as a new file would be: what it leads to is not written.
    if (found == 0 && S_ISREG(st.st_mode)) {
        // A file the user may not write is not replaced either.
        if (!dir.CanSurelyWrite(st) && ::faccessat(dir_fd, name.c_str(), W_OK, AT_EACCESS) != 0) {
            error = errno;
            return nullptr;
        }
        file->m_set_mode = true;
        file->m_mode = st.st_mode & 07777;
        file->m_size = st.st_size;
    }
    return file;
}

int ReplacementFile::Open() {
    if (m_fd >= 0) return 0;
    const ReplacementFolder& dir = *mp_folder;
    // Never more open to others while written than the file it replaces.
    const mode_t create_mode = m_set_mode ? (m_mode & 0777) : 0666;
    m_fd = ::openat(dir.GetDescriptor(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, create_mode);
    if (m_fd < 0) {
        // A file system without unnamed files takes a named one.
        const int error = CreateUnderHiddenName(create_mode);
        if (error != 0) return error;
    }
    // The mode carries over as it is made, unless the creation mask took bits that the
    // replaced file had.
    if (m_set_mode && dir.CreatedMode(create_mode) == static_cast<int>(m_mode)) m_set_mode = false;
    return 0;
}

bool ReplacementFile::MayHoldAlready(size_t most) const {
    // The new file would be made in the folder: one the user may not write into is refused
    // as ever, whatever the destination holds.
    return m_fd < 0 && m_size >= 0 && static_cast<uint64_t>(m_size) <= most &&
           mp_folder->TookFiles();
}

bool ReplacementFile::HoldsAlready(const uint8_t* data, size_t size) {
    if (m_fd >= 0 || m_size < 0 || static_cast<uint64_t>(m_size) != size) return false;
    const int dir_fd = mp_folder->GetDescriptor();
    // Not blocking, and not through a link: should anything but a regular file have taken
    // the name meanwhile, it is not read, and the new file replaces it.
    const int fd = ::openat(dir_fd, m_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat now {};
    if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode)) {
        ::close(fd);
        return false;
    }
    uint8_t block[16 * 1024];
    size_t done = 0;
    bool same = true;
    for (;;) {
        const ssize_t got = ::pread(fd, block, sizeof block, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            same = got == 0 && done == size;
            break;
        }
        const size_t n = static_cast<size_t>(got);
        if (n > size - done || std::memcmp(block, data + done, n) != 0) {
            same = false;
            break;
        }
        done += n;
        // A regular file reads short only at its end.
        if (n < sizeof block) {
            same = done == size;
            break;
        }
    }
    // The file now holds what this run wrote: its time says so, as a new file's would.
    same = same && ::futimens(fd, nullptr) == 0;
    ::close(fd);
    return same;
}

ReplacementFile::~ReplacementFile() {
    Drop();
}

int ReplacementFile::CreateUnderHiddenName(mode_t mode) {
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
        std::string name = HiddenName();
        m_fd = ::openat(mp_folder->GetDescriptor(), name.c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            m_hidden = std::move(name);
            return 0;
        }
        error = errno;
    }
    return error;
}

int ReplacementFile::LinkAs(const std::string& name) {
    const int dir_fd = mp_folder->GetDescriptor();
    // Through its own descriptor the file is linked without a path to look up. A system that
    // allows that only to a user with the right to link any open file refuses it (as if the
    // file were missing): the file is then linked through its entry in /proc, as it is from
    // then on in this process.
    static std::atomic<bool> by_descriptor{true};
    const bool tried = by_descriptor.load(std::memory_order_relaxed);
    if (tried) {
        if (::linkat(m_fd, "", dir_fd, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
        if (errno != ENOENT && errno != EPERM) return errno;
    }
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
    if (::linkat(AT_FDCWD, self, dir_fd, name.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
    if (tried) by_descriptor.store(false, std::memory_order_relaxed);
    return 0;
}

int ReplacementFile::LinkUnderHiddenName() {
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
        std::string name = HiddenName();
        error = LinkAs(name);
        if (error == 0) m_hidden = std::move(name);
    }
    return error;
}

int ReplacementFile::Replace() {
    const int dir_fd = mp_folder->GetDescriptor();
    if (m_exists &&
        ::renameat2(dir_fd, m_hidden.c_str(), dir_fd, m_name.c_str(), RENAME_EXCHANGE) == 0) {
        // The old file now has the hidden name. Should it stay (the run killed just now),
        // it is a file of the user's, not a partial one.
        if (::unlinkat(dir_fd, m_hidden.c_str(), 0) == 0 || errno != EISDIR) {
            m_hidden.clear();
            return 0;
        }
        // A folder has taken the destination's place meanwhile: a file does not replace
        // it, as a rename would not. It goes back.
        ::renameat2(dir_fd, m_hidden.c_str(), dir_fd, m_name.c_str(), RENAME_EXCHANGE);
        return EISDIR;
    }
    // Nothing to exchange with (the destination is gone, or was never there), or a file
    // system that cannot exchange.
    if (::renameat(dir_fd, m_hidden.c_str(), dir_fd, m_name.c_str()) != 0) return errno;
    m_hidden.clear();
    return 0;
}

int ReplacementFile::Commit() {
    if (m_fd < 0) return EBADF;
    if (m_direct) {
        const int error = CloseChecked(m_fd);
        m_fd = -1;
        return error;
    }
    int error = 0;
    if (m_set_mode && ::fchmod(m_fd, m_mode) != 0) error = errno;
    if (error == 0 && !m_exists && m_hidden.empty()) {
        // A new destination takes the unnamed file at once.
        error = LinkAs(m_name);
        if (error == 0) {
            error = CloseChecked(m_fd);
            m_fd = -1;
            // Some file systems report a failed write only when the file is closed: the
            // name goes again.
            if (error != 0) ::unlinkat(mp_folder->GetDescriptor(), m_name.c_str(), 0);
            return error;
        }
        // Made meanwhile by someone else: it is replaced.
        if (error == EEXIST) {
            m_exists = true;
            error = 0;
        }
    }
    if (error == 0 && m_hidden.empty()) error = LinkUnderHiddenName();
    if (error == 0) {
        // Some file systems report a failed write only when the file is closed.
        error = CloseChecked(m_fd);
        m_fd = -1;
    }
    if (error == 0) error = Replace();
    Drop();
    return error;
}

void ReplacementFile::Drop() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_hidden.empty()) ::unlinkat(mp_folder->GetDescriptor(), m_hidden.c_str(), 0);
    m_hidden.clear();
}

} // namespace plx::Platform
