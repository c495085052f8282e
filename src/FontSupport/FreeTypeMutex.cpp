#include "FontSupport/FreeTypeMutex.h"

namespace plx::FT {

std::mutex& GetFreeTypeMutex() {
    // Constant-initialised and trivially destroyed, so fonts released during process exit
    // can still take it.
    static std::mutex mutex;
    return mutex;
}

} // namespace plx::FT
