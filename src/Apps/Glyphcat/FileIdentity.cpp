/*
 * Uses stat rather than lstat, so a link yields its target's identity and a dangling link yields
 * none.
 */
#include "Apps/Glyphcat/FileIdentity.h"

#include <sys/stat.h>

namespace glyphcat {

std::optional<FileId> IdentifyFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
}

} // namespace glyphcat
