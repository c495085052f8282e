#pragma once

#include <cstdint>
#include <mutex>

namespace plx::PDF::Color {

// The last colour a space converted to each target (grey, RGB, CMYK) with its input, so
// that converting the same colour again, as consecutive text elements do, costs a
// compare. Spaces that run functions per colour (Separation, DeviceN) keep one.
//
// Safe from several threads: a thread that finds the cache busy just converts.
class LastColorCache {
public:
    enum Target { e_gray, e_rgb, e_cmyk, e_count };
    static constexpr uint32_t kMaxInputs = 32;

    // True, with the stored output copied to `out`, when `in` (n components, at most
    // kMaxInputs) is the input last stored for `target`.
    bool Find(Target target, const double* in, uint32_t n, double* out);
    // Remembers `out` (1, 3 or 4 components by target) as the conversion of `in`.
    void Store(Target target, const double* in, uint32_t n, const double* out);
    // Forgets every stored colour (the conversion changed).
    void Clear();

    static uint32_t OutputCount(Target target) {
        return target == e_gray ? 1 : target == e_rgb ? 3 : 4;
    }

private:
    struct Entry {
        bool valid = false;
        double in[kMaxInputs];
        double out[4];
    };

    std::mutex m_lock;
    Entry m_entries[e_count];
};

} // namespace plx::PDF::Color
