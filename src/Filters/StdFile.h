#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "Common/UString.h"
#include "Filters/BufFilter.h"

namespace plx::Filters {

// A file read or written through a buffer, over a stdio stream. Mode 0 (read) makes an
// input; modes 1 (write, truncating), 2 (append) and 3 (read-write, existing file) make an
// output. Reads and writes go to the file in blocks of the buffer size, and the stream is
// sought only when it is not already where the next block belongs.
//
// An output writes its window only in Process and Flush: call Flush (or
// FilterWriter::FlushAll) before destroying it, and before seeking it.
//
// Iterators (CreateInputIterator) share the stream without owning it; each repositions
// the stream to its own place before reading. They are used by one thread at a time and
// must not outlive the filter that owns the stream.
class StdFile : public BufFilter {
public:
    enum OpenMode : int32_t { e_read_mode = 0, e_write_mode = 1, e_append_mode = 2, e_rw_mode = 3 };

    // Opens `path` (made absolute first). Raises "Invalid filename" for a path that cannot
    // be made absolute, "Unable to open the file" when it cannot be opened (a folder
    // included), "Seek operation failed in append mode".
    StdFile(const UString& path, int32_t mode, size_t buf_size);
    // An output (mode 1) over a stream opened by the caller, which keeps owning it; 64 KB
    // buffer, empty path.
    explicit StdFile(std::FILE* stream);
    ~StdFile() override;

    const char* GetName() const override;
    void Consume(size_t n) override;
    // Output: writes the window, flushes the stream and frees the whole buffer again.
    void Flush() override;
    // Bounds the bytes reads deliver from now on, the current window included.
    void SetStreamLength(uint64_t n) override;
    bool CanSeek() const override;
    // Raises "File seek failed" when the stream cannot be sought there. A forward move
    // inside the current input window does not touch the stream.
    void Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Tell() override;
    // Input only: a new filter sharing the stream and continuing at this filter's place.
    // An output raises "CreateInputIterator is not supported by this filter".
    std::unique_ptr<Filter> CreateInputIterator() override;
    // The absolute path; empty for a stream given by the caller.
    const UString& GetFilePath() const override;

protected:
    size_t Process() override;

private:
    StdFile(const StdFile& other);
    void InitW(const UString& path);
    size_t DataRead();
    size_t DataWrite();

    std::FILE* m_stream = nullptr;
    uint64_t m_pos = 0;
    uint64_t m_write_pos = 0;
    bool m_owns_stream;
    uint64_t m_stream_length = UINT64_MAX;
    int32_t m_mode;
    UString m_path;
};

} // namespace plx::Filters
