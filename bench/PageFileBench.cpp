// The system's part of one file a page: 1,000 files of a short page's text (3,830 bytes)
// made through ReplacementFile in one folder, as `-o` makes them, without any text
// extraction. The CPU time (the thread's, the kernel's work in its calls included) is what a
// page file adds to a page's text at the least.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Platform/ReplacementFile.h"
#include "Platform/ReplacementFolder.h"

namespace {

namespace fs = std::filesystem;
using plx::Platform::ReplacementFile;
using plx::Platform::ReplacementFolder;

constexpr int kFiles = 1000;
constexpr size_t kPageBytes = 3830;

// A folder of its own under the temporary folder, opened as `-o` opens it, with the names of
// the page files; removed at the end.
struct PageFolder {
    fs::path path = fs::temp_directory_path() / ("plx-page-file-bench-" + std::to_string(getpid()));
    std::shared_ptr<const ReplacementFolder> folder;
    std::vector<std::string> names;

    PageFolder() {
        fs::create_directories(path);
        int error = 0;
        folder = ReplacementFolder::Open(path.string(), error);
        for (int k = 1; k <= kFiles; ++k) names.push_back("page_" + std::to_string(k) + ".txt");
    }
    ~PageFolder() { fs::remove_all(path); }
    void Empty() const {
        for (const auto& entry : fs::directory_iterator(path)) fs::remove(entry.path());
    }

    // Writes every page file as `-o` does: looked up, then kept when it holds the page
    // already (`keep`), else made, written whole and put in place.
    void Write(const std::string& page, bool keep) const {
        for (const std::string& name : names) {
            struct stat st {};
            const int found = folder->Look(name, st);
            int error = 0;
            std::unique_ptr<ReplacementFile> file =
                ReplacementFile::Prepare(folder, name, found, st, error);
            if (keep && file->MayHoldAlready(page.size()) &&
                file->HoldsAlready(reinterpret_cast<const uint8_t*>(page.data()), page.size()))
                continue;
            file->Open();
            if (::pwrite(file->GetDescriptor(), page.data(), page.size(), 0) < 0) return;
            file->Commit();
        }
    }
    void WriteUnguarded(const std::string& page) const {
        for (const std::string& name : names) {
            const int fd = ::openat(folder->GetDescriptor(), name.c_str(),
                                    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd < 0) return;
            const bool written = ::pwrite(fd, page.data(), page.size(), 0) >= 0;
            ::close(fd);
            if (!written) return;
        }
    }
};

// Into an empty folder: as `-o` makes its files (`guarded`), or made under their own names,
// written and closed, with none of the guarantees (a reader may see a file partly written,
// and a run killed on the way leaves it so). The latter, for reference, is the least a new
// file costs any program: what the kernel takes there bounds how close `-o` into a fresh
// folder can come to the console.
void WriteNewFiles(benchmark::State& state, bool guarded) {
    const PageFolder dir;
    const std::string page(kPageBytes, 'a');
    for (auto _ : state) {
        state.PauseTiming();
        dir.Empty();
        state.ResumeTiming();
        if (guarded)
            dir.Write(page, false);
        else
            dir.WriteUnguarded(page);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
void BM_PageFilesNew(benchmark::State& state) {
    WriteNewFiles(state, true);
}
BENCHMARK(BM_PageFilesNew)->Unit(benchmark::kMillisecond);
void BM_PageFilesUnguarded(benchmark::State& state) {
    WriteNewFiles(state, false);
}
BENCHMARK(BM_PageFilesUnguarded)->Unit(benchmark::kMillisecond);

// Over files of the same names that hold other text: each is replaced.
void BM_PageFilesReplaced(benchmark::State& state) {
    const PageFolder dir;
    const std::string pages[2] = {std::string(kPageBytes, 'a'), std::string(kPageBytes, 'b')};
    dir.Write(pages[1], false);
    int turn = 0;
    for (auto _ : state) dir.Write(pages[turn++ % 2], true);
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_PageFilesReplaced)->Unit(benchmark::kMillisecond);

// Over the files of the last run, which hold the same text.
void BM_PageFilesKept(benchmark::State& state) {
    const PageFolder dir;
    const std::string page(kPageBytes, 'a');
    dir.Write(page, false);
    for (auto _ : state) dir.Write(page, true);
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_PageFilesKept)->Unit(benchmark::kMillisecond);

} // namespace
