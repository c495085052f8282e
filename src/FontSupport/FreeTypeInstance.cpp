/*
 * Sets up one FreeType library whose memory comes from the program's own allocator. The
 * constructor fills a memory record with the callbacks, creates the library on it, then adds the
 * modules. The destructor closes the library, under the FreeType mutex if one has been set, and
 * then frees the record.
 */
#include "FontSupport/FreeTypeInstance.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <new>

#include "Common/BasicAllocator.h"
#include "FontSupport/FreeTypeException.h"

namespace plx::FT {

namespace {

BasicAllocator& AllocatorOf(FT_Memory memory) {
    return *static_cast<BasicAllocator*>(memory->user);
}

} // namespace

void* FTAlloc(FT_MemoryRec_* memory, long size) {
    return size <= 0 ? nullptr : AllocatorOf(memory).Malloc(static_cast<size_t>(size));
}

void FTFree(FT_MemoryRec_* memory, void* block) {
    AllocatorOf(memory).Free(block);
}

void* FTRealloc(FT_MemoryRec_* memory, long cur_size, long new_size, void* block) {
    if (new_size <= 0) {
        return nullptr;
    }
    return AllocatorOf(memory).Realloc(block, static_cast<size_t>(cur_size < 0 ? 0 : cur_size),
                                       static_cast<size_t>(new_size));
}

FreeTypeInstance::FreeTypeInstance() {
    BasicAllocator& allocator = Mallocator::Instance();
    mp_memory = static_cast<FT_Memory>(allocator.Malloc(sizeof(FT_MemoryRec_)));
    if (!mp_memory) {
        throw std::bad_alloc();
    }
    // The callbacks get only this record, so AllocatorOf finds the allocator through its user
    // field.
    mp_memory->user = &allocator;
    mp_memory->alloc = FTAlloc;
    mp_memory->free = FTFree;
    mp_memory->realloc = FTRealloc;

    const FT_Error error = FT_New_Library(mp_memory, &mp_library);
    if (error) {
        // No destructor runs for a constructor that throws, so the record is released here.
        allocator.Free(mp_memory);
        mp_memory = nullptr;
        mp_library = nullptr;
        PLX_FT_RAISE("Freetype Library Inititialization Failed: ", error);
    }
    // FT_New_Library registers no modules, so without this no font format would open and the cff
    // property below would have no driver to reach.
    FT_Add_Default_Modules(mp_library);
    // Hinting does not matter for outlines and metrics; the result is ignored, so a
    // FreeType that rejects the value keeps its own default engine.
    FT_UInt engine = FT_HINTING_ADOBE;
    FT_Property_Set(mp_library, "cff", "hinting-engine", &engine);
}

FreeTypeInstance::~FreeTypeInstance() {
    if (mp_library) {
        if (std::mutex* ft_mutex = GetFreeTypeMutex()) {
            std::lock_guard<std::mutex> lock(*ft_mutex);
            FT_Done_Library(mp_library);
        } else {
            FT_Done_Library(mp_library);
        }
    }
    // Freed last, because FT_Done_Library still releases its blocks through this record.
    Mallocator::Instance().Free(mp_memory);
}

} // namespace plx::FT
