/*
 * Builds the folder's path from the environment, adding the closing slash only where it is
 * missing.
 */
#include "Platform/TempFolder.h"

#include <cstdlib>

namespace plx::Platform {

std::string GetTempFolder() {
    const char* env = std::getenv("TMPDIR");
    std::string folder = env && *env ? env : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

} // namespace plx::Platform
