#pragma once

#include <cstdint>

namespace plx::Platform {

// The calling process's identifier.
uint32_t GetCurrentProcessId();

// When the process `pid` started, in clock ticks after the system booted (the kernel's own
// record, which stays the same for the life of the process and differs between two
// processes that reuse one identifier). 0 when no such process runs: it does not exist
// (in this process's view), it has exited and waits to be reaped, or its record cannot be
// read.
int64_t GetProcessStartTime(uint32_t pid);

} // namespace plx::Platform
