#pragma once

#include <cstddef>
#include <string>

namespace plx::Common {

// Longest thread name, in bytes, that the kernel keeps (the terminating NUL not counted).
constexpr size_t kMaxThreadNameBytes = 15;

// Names the calling thread as debuggers, `ps -L` and /proc/self/task/<tid>/comm show it.
// A longer name is cut at kMaxThreadNameBytes, at a UTF-8 character boundary; a null or
// refused name is ignored (a thread without a name works just the same).
void SetThreadName(const char* name);

// The name the kernel holds for the calling thread; empty when it cannot be read.
std::string GetThreadName();

} // namespace plx::Common
