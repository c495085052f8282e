/*
 * Reports success at once and keeps no state, so calls need no pairing.
 */
#include "Platform/ComApartment.h"

namespace plx::Platform {

int32_t InitializeComApartment() {
    return kComOk;
}

void UninitializeComApartment() {}

} // namespace plx::Platform
