/*
 * Defines the resource destructor and the shared lock, whose initialisation C++ makes thread-safe.
 */
#include "SDF/SharedResource.h"

namespace plx::SDF {

SharedResource::~SharedResource() = default;

std::recursive_mutex& SharedResource::GetMutex() {
    static std::recursive_mutex* const mutex = new std::recursive_mutex;
    return *mutex;
}

} // namespace plx::SDF
