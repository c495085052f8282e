#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace glyphcat {

// A file's device and inode: two paths name the same file exactly when these agree.
using FileId = std::pair<uint64_t, uint64_t>;

// The identity of the file `path` names (links followed); none when it cannot be read.
std::optional<FileId> IdentifyFile(const std::string& path);

} // namespace glyphcat
