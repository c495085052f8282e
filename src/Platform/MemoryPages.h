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

} // namespace plx::Platform
