/*
 * Fills the buffer from the kernel call and, if that fails, leaves the rest to the device; both
 * loops repeat until partial reads add up to the full size.
 */
#include "Platform/RandomBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace plx::Platform {
namespace {

bool ReadUrandom(uint8_t* out, size_t size) {
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    while (size) {
        const ssize_t got = ::read(fd, out, size);
        if (got < 0 && errno == EINTR) continue;
        // End of file or a real error leaves size above zero, which the return value reports as
        // failure.
        if (got <= 0) break;
        out += got;
        size -= size_t(got);
    }
    ::close(fd);
    return size == 0;
}

} // namespace

bool GetRandomBytes(uint8_t* out, size_t size) {
    while (size) {
        const ssize_t got = ::getrandom(out, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Kernels without the call (or sandboxes that forbid it) still have the device.
            return ReadUrandom(out, size);
        }
        // Both now describe only the unfilled rest: a failure after 256 of 300 bytes makes the
        // device supply 44.
        out += got;
        size -= size_t(got);
    }
    return true;
}

} // namespace plx::Platform
