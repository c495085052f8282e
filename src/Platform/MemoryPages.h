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

// Lets the heap's next `size` bytes (whole huge pages) be backed by huge pages, for a process
// whose allocations are many and small: the first write into a huge page backs all of it in
// one fault, at the cost of some ten faults of small pages, where small pages fault one by one
// (a short run writes to some 20 to 200 pages of its heap). The heap is moved on to the next
// huge page boundary by a block that is kept and never written, so that what is allocated
// next lies within the huge pages. Call once, early, from the main program. Costs up to one
// huge page of address space that is never backed; does nothing where the C library, the
// system or a sanitizer rules it out.
void StartHeapOnHugePages(size_t size);

} // namespace plx::Platform
