#include "Common/ThreadName.h"

#include "Platform/ThreadName.h"

namespace plx::Common {

void SetThreadName(const char* name) {
    // A thread without a name works just the same, so a refusal is not an error.
    if (name) Platform::SetCurrentThreadName(name);
}

} // namespace plx::Common
