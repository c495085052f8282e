#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Common/UString.h"
#include "Filters/BufFilter.h"

namespace plx::Filters {

class MappingManager;

// A seekable input over a file read through read-only memory mappings (MappingManager).
// No window crosses a 25 MiB chunk boundary; while the mapping bound allows, the window
// points straight into the mapped chunk, which stays held until the next refill. Windows
// hold at most 1024 bytes, except that the data of a stream (bounded by SetStreamLength)
// read in place comes in one window up to the chunk's end, for its decoder to take whole.
//
// The filter built from a path owns the file: destroying it closes the file for all its
// copies (CreateInputIterator), whose next refill then delivers the end of the data.
// Each copy has its own place and may be read by its own thread.
//
// A file cut short by another process while it is read (or whose disk fails) reads as
// zeros where its pages are gone, and every refill from then on, in each copy, raises
// "The file was cut short, or its disk failed, while it was read".
class MappedFile : public BufFilter {
public:
    // Opens `path`. Raises "File does not exist." for a missing file or a folder and
    // "Unknown Exception while trying to open file." when it cannot be mapped.
    explicit MappedFile(const UString& path);
    ~MappedFile() override;

    const char* GetName() const override;
    void Consume(size_t n) override;
    // Bounds the bytes delivered from now on, the current window included.
    void SetStreamLength(uint64_t n) override;
    void Flush() override;
    bool CanSeek() const override;
    // Raises "File seek failed" for a target outside [0, file size].
    void Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Tell() override;
    // A copy at offset 0 sharing the mappings; it does not own the file.
    std::unique_ptr<Filter> CreateInputIterator() override;
    const UString& GetFilePath() const override;

protected:
    size_t Process() override;

private:
    MappedFile(const MappedFile& other);
    // Raises once a page of the file could not be read (MappingManager::ReadFailed).
    void CheckRead() const;

    bool m_is_owner;
    std::shared_ptr<MappingManager> m_manager;
    uint64_t m_position = 0;
    uint64_t m_stream_length = UINT64_MAX;
    // Whether a stream's length bounds the reads (SetStreamLength was called).
    bool m_stream_bounded = false;
    int32_t m_held_chunk = -1;
    uint64_t m_entire_file_size = 0;
    UString m_path;
};

} // namespace plx::Filters
