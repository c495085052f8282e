#pragma once

#include <atomic>
#include <mutex>

struct FT_LibraryRec_;
struct FT_MemoryRec_;

namespace plx::FT {

// FreeType's memory functions over the library's allocator (the record's user data, a
// plx::BasicAllocator): allocate, release and resize on the runtime heap.
void* FTAlloc(FT_MemoryRec_* memory, long size);
void FTFree(FT_MemoryRec_* memory, void* block);
void* FTRealloc(FT_MemoryRec_* memory, long cur_size, long new_size, void* block);

// One FreeType library instance with its memory record and default modules. The library
// wrapper and every face opened through it share the instance, so FT_Done_Library runs
// only once the wrapper and the last of those faces are gone.
class FreeTypeInstance {
public:
    // Raises FreeTypeException "Freetype Library Inititialization Failed: " with the
    // FreeType error when FreeType cannot create the library.
    FreeTypeInstance();
    ~FreeTypeInstance();
    FreeTypeInstance(const FreeTypeInstance&) = delete;
    FreeTypeInstance& operator=(const FreeTypeInstance&) = delete;

    FT_LibraryRec_* Get() const { return mp_library; }

    // The process-wide FreeType mutex once library start-up has handed it over; null before.
    std::mutex* GetFreeTypeMutex() const { return mp_ft_mutex.load(std::memory_order_acquire); }
    void SetFreeTypeMutex(std::mutex* mutex) {
        mp_ft_mutex.store(mutex, std::memory_order_release);
    }

private:
    FT_MemoryRec_* mp_memory = nullptr;
    FT_LibraryRec_* mp_library = nullptr;
    std::atomic<std::mutex*> mp_ft_mutex{nullptr};
};

} // namespace plx::FT
