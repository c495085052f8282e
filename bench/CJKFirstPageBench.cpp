// The first page of the corpus's documents with CID fonts in Chinese, Japanese or Korean
// (MANIFEST.tsv rows tagged cid-font and cjk, japanese or vertical-text), cold and warm:
//
//   cold  TextExtractor::Begin on page 1 right after the first open of the document in a
//         fresh process: the library has just started, so the built-in CMaps, the system
//         fonts and every font of the page are read for the first time
//   warm  Begin on page 1 of the same file opened a second time in that process: what the
//         process keeps (built-in CMaps, system-font matches) is ready, the document's own
//         fonts and glyph boxes are read again
//
// Each measurement runs in a child process of its own (the benchmark process never starts
// the library), so that every cold figure is truly the first. Times are of Begin alone.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/PDFDoc.h"
#include "PDF/PageIterator.h"
#include "PDF/Quillo.h"
#include "PDF/TextExtractor.h"

namespace {

// The files, relative to the corpus folder, with their folder.
struct CjkFiles {
    std::string dir;
    std::vector<std::string> files;
};

const CjkFiles& Files() {
    static const CjkFiles found = [] {
        CjkFiles out;
        const char* env = std::getenv("PLX_CORPUS_DIR");
        out.dir = env && *env ? env : PLX_CORPUS_DIR_DEFAULT;
        std::ifstream manifest(out.dir + "/MANIFEST.tsv");
        std::string line;
        std::getline(manifest, line); // the header
        while (std::getline(manifest, line)) {
            std::vector<std::string> fields;
            size_t start = 0;
            for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                fields.push_back(line.substr(start, tab - start));
            fields.push_back(line.substr(start));
            if (fields.size() < 7 || fields[5] != "no") continue;
            const std::string& notes = fields[6];
            const bool cjk = notes.find("cjk") != std::string::npos ||
                             notes.find("japanese") != std::string::npos ||
                             notes.find("vertical-text") != std::string::npos;
            if (cjk && notes.find("cid-font") != std::string::npos)
                out.files.push_back(fields[0]);
        }
        return out;
    }();
    return found;
}

// Seconds of Begin on page 1 of `path`, opened `opens` times in this process: the time of
// the last open's Begin. Negative when the document or its page fails.
double TimeFirstPage(const std::string& path, int opens) {
    plx::Quillo::Initialize();
    double seconds = -1;
    for (int i = 0; i < opens; ++i) {
        try {
            plx::PDF::PDFDoc doc{plx::UString(path.c_str(), -1, plx::UString::e_utf8)};
            plx::PDF::PageIterator page = doc.PageBegin();
            if (page == doc.PageEnd()) return -1;
            plx::PDF::TextExtractor extractor;
            const auto start = std::chrono::steady_clock::now();
            extractor.Begin(page.Current());
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                          .count();
        } catch (const plx::Common::Exception&) {
            return -1;
        }
    }
    return seconds;
}

// TimeFirstPage in a child process; negative when the child fails.
double TimeInChild(const std::string& path, int opens) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        close(fds[0]);
        const double seconds = TimeFirstPage(path, opens);
        const ssize_t written = write(fds[1], &seconds, sizeof seconds);
        _exit(written == sizeof seconds ? 0 : 1);
    }
    close(fds[1]);
    double seconds = -1;
    if (read(fds[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void BM_FirstPage(benchmark::State& state, size_t index, int opens) {
    const CjkFiles& files = Files();
    const std::string path = files.dir + "/" + files.files[index];
    state.SetLabel(std::filesystem::path(path).filename().string());
    for (auto _ : state) {
        const double seconds = TimeInChild(path, opens);
        if (seconds < 0) {
            state.SkipWithError("the document or its first page fails");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// One cold and one warm row per file, each the median of three children.
const bool registered = [] {
    const CjkFiles& files = Files();
    for (size_t i = 0; i < files.files.size(); ++i) {
        for (const int opens : {1, 2}) {
            const std::string name = std::string(opens == 1 ? "BM_FirstPageCold/" : "BM_FirstPageWarm/") +
                                     std::to_string(i);
            benchmark::RegisterBenchmark(name.c_str(), BM_FirstPage, i, opens)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true)
                ->DisplayAggregatesOnly(true);
        }
    }
    return true;
}();

} // namespace
