/*
 * Serves reads of one file from chunks mapped on demand. Read finds the chunk for an offset,
 * GetMapping maps and holds it, and Release drops the hold. The mutex guards the chunk table, the
 * use counts and the byte total, while the bytes themselves are read outside it, protected only by
 * the hold. Until Init succeeds the size is 0, so Read returns 0.
 */
#include "Filters/MappingManager.h"

#include <boost/interprocess/file_mapping.hpp>
#include <boost/interprocess/mapped_region.hpp>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "Platform/MappedViewGuard.h"

namespace ip = boost::interprocess;

namespace plx::Filters {

// Constructor and destructor are defined here, where the Boost types and the guard, only declared
// in the header, are complete.
MappingManager::MappingManager() = default;

MappingManager::~MappingManager() {
    for (MapChunk& chunk : m_map_chunk_vector) Unmap(chunk);
}

void MappingManager::Init(const UString& path) {
    namespace fs = std::filesystem;
    const std::string utf8 = path.ToUtf8();
    const fs::path some_path(utf8);
    std::error_code ec;
    PLX_VERIFY_AS(!utf8.empty() && fs::exists(some_path, ec) && !fs::is_directory(some_path, ec),
                  "fs::exists(some_path) && !fs::is_directory(some_path)", "File does not exist.");
    // Everything that can fail is done before the members change, so a failed open leaves the
    // manager as it was.
    try {
        auto mapping = std::make_unique<ip::file_mapping>(utf8.c_str(), ip::read_only);
        const uint64_t size = fs::file_size(some_path);
        // Rounds up: 26214400 bytes need one chunk, 26214401 need two, and an empty file none.
        std::vector<MapChunk> chunks((size + kChunkSize - 1) / kChunkSize);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_file_mapping = std::move(mapping);
        m_map_chunk_vector = std::move(chunks);
        m_file_size = size;
        m_is_open = true;
    } catch (const std::exception&) {
        PLX_RAISE("Unknown Exception while trying to open file.");
    }
}

MappingManager::ChunkView MappingManager::GetMapping(uint32_t chunk_index, bool& direct) {
    std::lock_guard<std::mutex> lock(m_mutex);
    direct = true;
    PLX_VERIFY_AS(m_is_open, "m_is_open", "File is closed, cannot access data");
    PLX_VERIFY_AS(chunk_index < m_map_chunk_vector.size(),
                  "chunk_index < m_map_chunk_vector.size()", "Cannot access file at this offset!");
    MapChunk& chunk = m_map_chunk_vector[chunk_index];
    // A chunk that is already mapped costs no new space, so it skips the bound and is read in
    // place.
    if (!chunk.address) {
        for (MapChunk& other : m_map_chunk_vector) {
            // Room is reckoned for a full chunk even when the one wanted is the shorter last one.
            // With ten full chunks mapped, one without a hold has to go before an eleventh fits.
            if (m_mapped_bytes + kChunkSize <= kMaxMappedBytes) break;
            if (other.address && other.use_count == 0) Unmap(other);
        }
        // Without room the chunk is mapped all the same, but only to be copied from.
        direct = m_mapped_bytes + kChunkSize <= kMaxMappedBytes;
        CreateMapping(chunk_index);
    }
    // Counted only after mapping succeeded, so an exception leaves no hold behind. The lock is
    // still held, so no other thread can unmap the chunk in between.
    ++chunk.use_count;
    return ChunkView{chunk.address, chunk.length};
}

void MappingManager::CreateMapping(uint32_t chunk_index) {
    MapChunk& chunk = m_map_chunk_vector[chunk_index];
    const uint64_t offset = uint64_t(chunk_index) * kChunkSize;
    // The last chunk ends with the file: in one of 30000000 bytes, chunk 1 is 3785600 long.
    const uint64_t length = std::min(kChunkSize, m_file_size - offset);
    try {
        auto view = std::make_unique<ip::mapped_region>(*m_file_mapping, ip::read_only,
                                                        static_cast<ip::offset_t>(offset),
                                                        static_cast<size_t>(length));
        if (view->get_address()) {
            chunk.address = static_cast<const uint8_t*>(view->get_address());
            chunk.length = length;
            chunk.view = std::move(view);
            chunk.guard =
                std::make_unique<Platform::MappedViewGuard>(chunk.address, length, m_read_failed);
            m_mapped_bytes += length;
        }
    } catch (const ip::interprocess_exception& e) {
        // Callers such as the filters catch the library's exception type, so Boost's error is
        // rethrown as that, with its text kept.
        throw Common::Exception("ip::interprocess_exception", __LINE__, __FILE__,
                                Common::QualifiedFunctionName(__PRETTY_FUNCTION__).c_str(),
                                e.what(), int32_t(0));
    }
}

void MappingManager::Unmap(MapChunk& chunk) {
    // Also keeps the length from being subtracted twice for a chunk already unmapped.
    if (!chunk.address) return;
    m_mapped_bytes -= chunk.length;
    // The guard goes before the view, so it never covers addresses that are no longer mapped.
    chunk.guard.reset();
    chunk.view.reset();
    chunk.address = nullptr;
    chunk.length = 0;
}

uint64_t MappingManager::Read(uint8_t*& buf, uint64_t offset, int32_t& held_chunk) {
    const uint64_t size = GetFileSize();
    // The end of the file lies at the end of the last chunk, never in a chunk beyond it.
    if (size == 0 || offset >= size) return 0;
    // In a file of 30000000 bytes, offset 27000000 falls in chunk 1 at 785600, leaving 3000000
    // bytes available.
    const uint32_t index = static_cast<uint32_t>(offset / kChunkSize);
    const uint64_t within = offset % kChunkSize;
    bool direct = true;
    const ChunkView view = GetMapping(index, direct);
    // Only a chunk actually held is reported, so a failed mapping never leads the caller
    // to release a hold it does not have.
    held_chunk = static_cast<int32_t>(index);
    const uint64_t available = view.length - within;
    if (direct) {
        // The cast only fits the buffer's type: the mapping is read-only, and writing through
        // `buf` would fault.
        buf = const_cast<uint8_t*>(view.address + within);
        return available;
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(available, kWindowSize));
    // The copy must come before the release, after which another thread may unmap the chunk.
    std::memcpy(buf, view.address + within, n);
    Release(static_cast<int32_t>(index));
    held_chunk = -1;
    return n;
}

void MappingManager::Release(int32_t chunk_index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (chunk_index < 0 || static_cast<size_t>(chunk_index) >= m_map_chunk_vector.size()) return;
    MapChunk& chunk = m_map_chunk_vector[static_cast<size_t>(chunk_index)];
    // While the file is open, a chunk without holds stays mapped for later reads until GetMapping
    // needs its room.
    if (chunk.use_count > 0 && --chunk.use_count == 0) {
        // A chunk kept mapped past Close for its last reader goes with that reader.
        if (!m_is_open) Unmap(chunk);
        m_released.notify_one();
    }
}

void MappingManager::Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The table keeps its entries, so a later Release still finds its chunk by index.
    for (MapChunk& chunk : m_map_chunk_vector)
        if (chunk.use_count == 0) Unmap(chunk);
    // Views still held remain valid, since a mapped region does not depend on the file_mapping it
    // was made from.
    m_file_mapping.reset();
    m_file_size = 0;
    m_is_open = false;
}

uint64_t MappingManager::GetFileSize() {
    // Close may set the size to 0 from another thread, hence the lock for a plain read.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_file_size;
}

} // namespace plx::Filters
