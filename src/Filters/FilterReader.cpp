#include "Filters/FilterReader.h"

#include <algorithm>
#include <cstring>

#include "Common/Exception.h"
#include "Filters/DecodeLimit.h"

namespace plx::Filters {

namespace {
// The first step of ReadAll trusts the size hint only this far: hints come from file data
// (/Length, image dimensions) and must not make us allocate before bytes arrive.
constexpr size_t kMaxReadAllStep = size_t(16) << 20;
constexpr size_t kMinReadAllStep = 128;
} // namespace

size_t FilterReader::Read(void* dest, size_t n) {
    auto* out = static_cast<uint8_t*>(dest);
    size_t done = 0;
    while (done < n) {
        if (mp_cur == mp_end && NextWindow() == 0) break;
        size_t k = std::min(n - done, Available());
        std::memcpy(out + done, mp_cur, k);
        mp_cur += k;
        done += k;
    }
    return done;
}

size_t FilterReader::ReadAll(std::vector<uint8_t>& out, size_t size_hint) {
    const uint64_t limit = GetMaxDecodedSize();
    size_t step = std::clamp(size_hint, kMinReadAllStep, kMaxReadAllStep);
    size_t total = 0;
    out.clear();
    for (;;) {
        // Take at least what the current window holds, so that large windows are copied
        // in one piece.
        size_t chunk = std::max(step, Available());
        out.resize(total + chunk);
        size_t got = Read(out.data() + total, chunk);
        total += got;
        if (total > limit) {
            out.clear();
            PLX_RAISE("Decoded data exceeds the limit of %llu bytes",
                      static_cast<unsigned long long>(limit));
        }
        if (got < chunk) break;
        if (mp_cur == mp_end && NextWindow() == 0) break;
    }
    if (out.size() != total) out.resize(total);
    return total;
}

void FilterReader::Seek(int64_t offset, Filter::SeekOrigin origin) {
    ReturnWindow();
    mp_filter->Seek(offset, origin);
}

int64_t FilterReader::Tell() {
    ReturnWindow();
    return mp_filter->Tell();
}

void FilterReader::Flush() {
    ReturnWindow();
    if (mp_filter) mp_filter->Flush();
}

} // namespace plx::Filters
