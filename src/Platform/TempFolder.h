#pragma once

#include <string>

namespace plx::Platform {

// The system's folder for temporary files: $TMPDIR when it is set and not empty, else
// "/tmp"; always ending in '/'. Read afresh on every call.
std::string GetTempFolder();

} // namespace plx::Platform
