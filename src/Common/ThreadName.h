#pragma once

namespace plx::Common {

// Names the calling thread for an attached debugger (and the system's thread listings).
// Names longer than the system keeps are cut; a refused name is ignored.
void SetThreadName(const char* name);

} // namespace plx::Common
