/*
 * Compares two paths by asking the file system whether they lead to one file.
 */
#include "Filters/IsSameFile.h"

#include <filesystem>
#include <system_error>

namespace plx::Filters {

bool IsSameFile(const UString& first, const UString& second) {
    if (first.IsEmpty() || second.IsEmpty()) return first.IsEmpty() && second.IsEmpty();
    namespace fs = std::filesystem;
    const fs::path a(first.ToUtf8()), b(second.ToUtf8());
    // With an error_code, a failed lookup gives false instead of throwing.
    std::error_code ec;
    if (!fs::exists(b, ec)) return false;
    return fs::equivalent(a, b, ec);
}

} // namespace plx::Filters
