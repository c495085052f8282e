#pragma once

#include <memory>

#include "Common/UString.h"

namespace plx::Filters {
class Filter;
class StdFile;
} // namespace plx::Filters

namespace plx::Platform {
class ReplacementFile;
}

namespace plx::SDF {

// A save's hold on its destination, taken before anything is written, so that a
// destination that cannot be written fails at once, with the system's reason, and never
// holds a part of a file:
// - an update of the document's own file (`in_place`) is appended to it, opened for
//   reading and writing; the bytes it held are never changed, and Rollback cuts what was
//   appended off again;
// - every other save writes a new file beside the destination, which takes the
//   destination's place on Commit; until then the destination keeps what it held, and a
//   save that fails leaves nothing of its own.
// An existing destination that the user may not write is refused, as is a folder that
// takes no new file.
//
// One save, one thread. The output belongs to the lock.
class SaveLock {
public:
    // Raises "Access to <path> was denied: <reason>" (condition "false") when the
    // destination cannot be written.
    SaveLock(const UString& path, bool in_place);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Where the save writes, placed at the end of what the file holds.
    Filters::StdFile& GetOutput() { return *mp_output; }
    // An input over everything written and flushed so far; it outlives the lock.
    std::unique_ptr<Filters::Filter> CreateReader();
    // The destination as an absolute path, symbolic links resolved.
    const UString& GetPath() const { return m_path; }
    // Flushes the output and puts the new file in the destination's place (an update in
    // place is complete as it is). Raises the destination with the system's reason when
    // that fails, the destination then unchanged.
    void Commit();
    // An update in place: cuts the file back to `size` bytes. Nothing otherwise.
    void Rollback(uint64_t size);

private:
    std::unique_ptr<Platform::ReplacementFile> mp_file;
    int m_own_fd = -1; // the document's own file, updated in place
    std::unique_ptr<Filters::StdFile> mp_output;
    UString m_path;
};

} // namespace plx::SDF
