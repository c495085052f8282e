#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "PDF/Quillo.h"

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

// The manual that the benchmark's first argument picks among LargestManuals, with the state
// labelled by its file name and, when `start_library` is set, the library started once per
// process; null, with the benchmark marked skipped, when the corpus lacks it.
inline const std::string* PickManual(benchmark::State& state, bool start_library = true) {
    const auto index = static_cast<size_t>(state.range(0));
    if (index >= LargestManuals().size()) {
        state.SkipWithError("corpus file missing");
        return nullptr;
    }
    if (start_library) {
        static const bool started = [] {
            Quillo::Initialize();
            return true;
        }();
        (void)started;
    }
    const std::string& path = LargestManuals()[index];
    state.SetLabel(std::filesystem::path(path).filename().string());
    return &path;
}

// Registers a benchmark over the manuals (its argument picks one, as PickManual reads it),
// a run reading a whole manual; the median of three keeps a busy machine's noise down.
inline void OverManuals(benchmark::internal::Benchmark* b) {
    b->DenseRange(0, 2)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}

} // namespace plx::bench
