#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace boost::interprocess {
class file_mapping;
class mapped_region;
} // namespace boost::interprocess

namespace plx {
class UString;
}

namespace plx::Platform {
class MappedViewGuard;
}

namespace plx::Filters {

// The read-only memory mappings of one file, shared by a MappedFile and all its copies
// (the last holder deletes it). The file is mapped in chunks of kChunkSize bytes, each
// when a read first needs it. At most kMaxMappedBytes stay mapped: before a new chunk is
// mapped, chunks no reader holds are unmapped, lowest index first; when that is not
// enough the new chunk's bytes are copied out instead of read in place.
//
// Safe for use from several threads; a chunk that a reader holds (use count above 0) is
// never unmapped while held, not even by Close.
class MappingManager {
public:
    static constexpr uint64_t kChunkSize = 26214400;             // 25 MiB
    static constexpr uint64_t kMaxMappedBytes = 10 * kChunkSize; // 250 MiB
    static constexpr size_t kWindowSize = 1024;

    // Where a mapped chunk's bytes are; valid while the chunk is held.
    struct ChunkView {
        const uint8_t* address = nullptr;
        uint64_t length = 0;
    };

    MappingManager();
    MappingManager(const MappingManager&) = delete;
    MappingManager& operator=(const MappingManager&) = delete;
    ~MappingManager();

    // Opens the file. Raises "File does not exist." for a missing path or a folder and
    // "Unknown Exception while trying to open file." when it cannot be mapped.
    void Init(const UString& path);
    // Maps chunk `chunk_index` when needed and holds it (use count + 1). `direct` tells
    // whether the chunk may be read in place; when false the caller copies its bytes and
    // releases it at once. Raises "File is closed, cannot access data" after Close,
    // "Cannot access file at this offset!" for an index past the file, and the mapping
    // service's error text when the chunk cannot be mapped.
    ChunkView GetMapping(uint32_t chunk_index, bool& direct);
    // Makes the bytes at `offset` available and returns how many: either points `buf` into
    // the mapping (and leaves the chunk held, `held_chunk` = its index) or copies at most
    // kWindowSize bytes into the buffer `buf` designates (`held_chunk` = -1). Returns 0 at
    // and past the end of the file and after Close.
    uint64_t Read(uint8_t*& buf, uint64_t offset, int32_t& held_chunk);
    // Drops one hold of a chunk; an index outside the table (-1 included) is ignored.
    void Release(int32_t chunk_index);
    // Closes the file: the size becomes 0 and later reads end. Chunks still held stay
    // mapped until their last release, so a reader's window never dangles.
    void Close();
    uint64_t GetFileSize();
    // True once a mapped page of the file could not be read (the file was cut short by
    // another process, or its disk failed): the page read as zeros instead.
    bool ReadFailed() const { return m_read_failed.load(std::memory_order_relaxed); }

private:
    struct MapChunk {
        uint64_t length = 0;
        const uint8_t* address = nullptr;
        int32_t use_count = 0;
        std::unique_ptr<boost::interprocess::mapped_region> view;
        // Keeps a failed read of the view from ending the program (see ReadFailed).
        std::unique_ptr<Platform::MappedViewGuard> guard;
    };

    // Both with the mutex held.
    void CreateMapping(uint32_t chunk_index);
    void Unmap(MapChunk& chunk);

    // Before the chunks: their guards set it.
    std::atomic<bool> m_read_failed{false};
    std::unique_ptr<boost::interprocess::file_mapping> m_file_mapping;
    std::vector<MapChunk> m_map_chunk_vector;
    std::mutex m_mutex;
    std::condition_variable m_released;
    uint64_t m_mapped_bytes = 0;
    uint64_t m_file_size = 0;
    bool m_is_open = false;
};

} // namespace plx::Filters
