/*
 * Opens a save's destination and puts the result in place. An update in place resolves the path
 * and writes to the file itself; other saves write to a replacement file that takes the
 * destination's place on Commit. The output filter borrows its descriptor from the lock or the
 * replacement file, so it is let go before either gives the descriptor up.
 */
#include "SDF/Write/SaveLock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "Common/Exception.h"
#include "Filters/FilterWriter.h"
#include "Filters/MappedFile.h"
#include "Filters/StdFile.h"
#include "Platform/ReplacementFile.h"

namespace plx::SDF {

namespace {

[[noreturn]] void Deny(const UString& path, int error) {
    ::plx::Common::RaiseAt("false", __LINE__, __FILE__, "plx::SDF::SaveLock::SaveLock",
                           "Access to %s was denied: %s", path.ToAscii().c_str(),
                           std::strerror(error));
}

} // namespace

SaveLock::SaveLock(const UString& path, bool in_place) {
    const std::string name = path.ToUtf8();
    if (in_place) {
        // With a null buffer realpath allocates the result, hence the free; it fails when the file
        // does not exist.
        char* resolved = ::realpath(name.c_str(), nullptr);
        if (!resolved) Deny(path, errno);
        const std::string full = resolved;
        std::free(resolved);
        m_own_fd = ::open(full.c_str(), O_RDWR | O_CLOEXEC);
        if (m_own_fd < 0) Deny(path, errno);
        m_path = UString(full);
        mp_output = std::make_unique<Filters::StdFile>(m_own_fd);
        return;
    }
    int error = 0;
    mp_file = Platform::ReplacementFile::Create(name, error);
    if (!mp_file) Deny(path, error);
    m_path = UString(mp_file->GetDestination());
    mp_output = std::make_unique<Filters::StdFile>(mp_file->GetDescriptor());
}

SaveLock::~SaveLock() {
    mp_output.reset();
    if (m_own_fd >= 0) ::close(m_own_fd);
}

std::unique_ptr<Filters::Filter> SaveLock::CreateReader() {
    const int fd = mp_file ? mp_file->GetDescriptor() : m_own_fd;
    // Opening through /proc/self/fd yields a separate file description, so reads do not move the
    // position the output writes at.
    return std::make_unique<Filters::MappedFile>(UString("/proc/self/fd/" + std::to_string(fd)));
}

void SaveLock::Commit() {
    Filters::FilterWriter(mp_output.get()).FlushAll();
    if (!mp_file) return;
    mp_output.reset();
    const int error = mp_file->Commit();
    mp_file.reset();
    PLX_VERIFY_AS(error == 0, "success", "%s: %s", m_path.ToAscii().c_str(), std::strerror(error));
}

void SaveLock::Rollback(uint64_t size) {
    if (m_own_fd >= 0) mp_output->Truncate(size);
}

} // namespace plx::SDF
