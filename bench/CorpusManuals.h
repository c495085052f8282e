#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace plx::bench {

// The three largest manuals of the corpus ($PLX_CORPUS_DIR, else the default folder the
// build names), largest first; fewer (or none) when the folder lacks them.
inline const std::vector<std::string>& LargestManuals() {
    static const std::vector<std::string> files = [] {
        const char* env = std::getenv("PLX_CORPUS_DIR");
        const std::string dir =
            std::string(env && *env ? env : PLX_CORPUS_DIR_DEFAULT) + "/debian-docs";
        std::vector<std::pair<uintmax_t, std::string>> found;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            if (entry.path().extension() == ".pdf")
                found.emplace_back(entry.file_size(), entry.path().string());
        std::sort(found.rbegin(), found.rend());
        std::vector<std::string> paths;
        for (size_t i = 0; i < found.size() && i < 3; ++i) paths.push_back(found[i].second);
        return paths;
    }();
    return files;
}

} // namespace plx::bench
