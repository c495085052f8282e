#pragma once

#include "Common/UString.h"

namespace plx::Filters {

// Whether two paths name the same file by the file system's identity (device and inode),
// not by their texts. Two empty paths are the same; an empty and a non-empty one are not;
// a second path that does not exist is never the same.
bool IsSameFile(const UString& first, const UString& second);

} // namespace plx::Filters
