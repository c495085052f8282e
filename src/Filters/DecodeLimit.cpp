/*
 * Keeps the limit in one atomic; relaxed order is enough because no other data is published
 * through it.
 */
#include "Filters/DecodeLimit.h"

#include <atomic>

namespace plx::Filters {

namespace {
std::atomic<uint64_t> g_max_decoded_size{kDefaultMaxDecodedSize};
}

uint64_t GetMaxDecodedSize() {
    return g_max_decoded_size.load(std::memory_order_relaxed);
}

void SetMaxDecodedSize(uint64_t max_bytes) {
    g_max_decoded_size.store(max_bytes, std::memory_order_relaxed);
}

} // namespace plx::Filters
