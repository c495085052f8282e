#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sys/types.h>

#include "Common/UString.h"
#include "Filters/BufFilter.h"

namespace plx::Filters {

// A file read or written through a buffer, over a file descriptor. Mode 0 (read) makes an
// input; modes 1 (write: created or truncated), 2 (append: created when missing, written
// at its end) and 3 (read-write: an existing file) make an output. Reads and writes go to
// the file in blocks of the buffer size, each at its own offset (pread, pwrite), so the
// descriptor has no shared place to keep in step.
//
// An output writes its window in Process, Flush and Seek: call Flush (or
// FilterWriter::FlushAll) before destroying it.
//
// Iterators (CreateInputIterator) share the descriptor without owning it, each with its
// own place. They are used by one thread at a time and must not outlive the filter that
// owns the descriptor.
class StdFile : public BufFilter {
public:
    enum OpenMode : int32_t { e_read_mode = 0, e_write_mode = 1, e_append_mode = 2, e_rw_mode = 3 };

    // Opens `path` (made absolute first). Raises "Invalid filename" for a path that cannot
    // be made absolute and "Unable to open the file" when it cannot be opened (a folder
    // included).
    StdFile(const UString& path, int32_t mode, size_t buf_size);
    // An output (mode 1) over a stream opened by the caller, which keeps owning it; 64 KB
    // buffer, empty path. What the stream holds is flushed first; writing continues where
    // it stands (a pipe is written as it comes). Write nothing through the stream while
    // the filter lives.
    explicit StdFile(std::FILE* stream);
    // The same over a descriptor that the caller keeps owning, continuing at the end of
    // its file.
    explicit StdFile(int fd);
    // The same with the caller's buffer of `size` bytes, which must outlive the filter.
    StdFile(int fd, uint8_t* buffer, size_t size);
    // The same, writing from `offset` of the file on, without asking the descriptor where
    // its end is (a file known to be new starts at 0); a negative offset stands for a
    // descriptor without a place (a pipe), written as it comes.
    StdFile(int fd, uint8_t* buffer, size_t size, int64_t offset);
    ~StdFile() override;

    const char* GetName() const override;
    void Consume(size_t n) override;
    // Output: writes the window, flushes the stream and frees the whole buffer again.
    void Flush() override;
    // Bounds the bytes reads deliver from now on, the current window included.
    void SetStreamLength(uint64_t n) override;
    bool CanSeek() const override;
    // Raises "File seek failed" for a target before the first byte, or on a pipe. A
    // forward move inside the current input window keeps the window. An output first
    // writes what its window holds, at the place where it was written.
    void Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Tell() override;
    // Input only: a new filter sharing the stream and continuing at this filter's place.
    // An output raises "CreateInputIterator is not supported by this filter".
    std::unique_ptr<Filter> CreateInputIterator() override;
    // The absolute path; empty for a stream given by the caller.
    const UString& GetFilePath() const override;
    // Output: cuts the file to `size` bytes (what is still in the window is not written).
    // False when it cannot be done.
    bool Truncate(uint64_t size);
    // The errno of the last failed write (ENOSPC for one that took nothing); 0 when none
    // failed.
    int GetError() const { return m_error; }

protected:
    size_t Process() override;
    // For an output over a descriptor that its owner makes late (before anything is
    // written through it).
    void SetDescriptor(int fd) { m_fd = fd; }
    // Records why the output failed where the failure was not a write of this filter's.
    void SetError(int error) { m_error = error; }

private:
    StdFile(const StdFile& other);
    void InitW(const UString& path);
    void InitCallerDescriptor(off_t at);
    size_t DataRead();
    size_t DataWrite();

    int m_fd = -1;
    uint64_t m_pos = 0;       // file offset of the next byte read or written
    uint64_t m_write_pos = 0; // where the next drained byte goes
    bool m_owns_fd;
    bool m_sequential = false;
    uint64_t m_stream_length = UINT64_MAX;
    int32_t m_mode;
    int m_error = 0;
    UString m_path;
};

} // namespace plx::Filters
