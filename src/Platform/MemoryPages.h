#pragma once

#include <cstddef>

namespace plx::Platform {

// Asks the system to back the whole pages within [begin, begin + size) with memory at once,
// ready for writing, for a buffer that is about to be filled from start to end. One call
// does what the first write to each page would otherwise do in a fault of its own, which
// costs several times more a page. Only for memory the caller is sure to fill: pages made
// ready and never written are wasted. Does nothing where the system has no such request,
// or for less than a few pages.
void PrepareForWriting(void* begin, size_t size);

// Whether the environment carries a setting of the C library's allocator that the user
// gave (MALLOC_TOP_PAD_, MALLOC_MMAP_THRESHOLD_, MALLOC_TRIM_THRESHOLD_, MALLOC_MMAP_MAX_,
// or a glibc.malloc tunable in GLIBC_TUNABLES): the heap set-up below then leaves the heap
// as the user asked.
bool MallocSetByUser();

// Lets the heap's next `size` bytes (whole huge pages) be backed by huge pages, for a process
// whose allocations are many and small: the first write into a huge page backs all of it in
// one fault, at the cost of some ten faults of small pages, where small pages fault one by one
// (a short run writes to some 20 to 200 pages of its heap). The heap is moved on to the next
// huge page boundary by a block that is kept and never written, so that what is allocated
// next lies within the huge pages. Call once, early, from the main program. Costs up to one
// huge page of address space that is never backed. Returns whether the pages were marked:
// false where the build found no glibc allocator with the calls it needs, under a sanitizer
// (whose allocator is not glibc's), where the user set the allocator (MallocSetByUser), on a
// second call, or where the system refuses huge pages.
bool StartHeapOnHugePages(size_t size);

// Keeps up to `size` bytes of freed memory at the top of the heap for the next allocations
// instead of giving back all above the C library's default of 128 KiB, so that memory freed
// and asked for again does not fault in again. Returns whether it was set; false where
// StartHeapOnHugePages would leave the heap alone, for the same reasons.
bool KeepFreedHeap(size_t size);

} // namespace plx::Platform
