#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plx::Platform {

// Longest thread name, in bytes, that the kernel keeps (the terminating NUL not counted).
constexpr size_t kMaxThreadNameBytes = 15;

// Names the calling thread as debuggers, `ps -L` and /proc/self/task/<tid>/comm show it.
// The kernel keeps at most kMaxThreadNameBytes bytes, so a longer name is cut there, at a
// UTF-8 character boundary. Returns false when the system refuses the name.
bool SetCurrentThreadName(std::string_view name);

// The name the kernel holds for the calling thread; empty when it cannot be read.
std::string GetCurrentThreadName();

} // namespace plx::Platform
