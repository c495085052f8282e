// Opening the largest manuals of the corpus: the structure alone (lazy), every object
// loaded, and the repair scan of the same file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Common/UString.h"
#include "Filters/ExtBufInputFilter.h"
#include "Filters/MappedFile.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/SDFDoc.h"
#include "SDF/Read/XRefRebuilderImpl.h"
#include "bench/CorpusManuals.h"

namespace {

// The document takes ownership of the mapped file through the unique_ptr, so the caller has only
// the document to keep. The path is passed on as UTF-8.
std::unique_ptr<plx::SDF::SDFDoc> Open(const std::string& path) {
    return std::make_unique<plx::SDF::SDFDoc>(std::make_unique<plx::Filters::MappedFile>(
        plx::UString(path.c_str(), -1, plx::UString::e_utf8)));
}

void BM_OpenStructure(benchmark::State& state) {
    const std::string* manual = plx::bench::PickManual(state, false);
    if (!manual) return;
    const std::string& path = *manual;
    // The returned document is a temporary, so destroying it is timed along with opening it.
    for (auto _ : state) benchmark::DoNotOptimize(Open(path));
}

void BM_OpenAndLoadEveryObject(benchmark::State& state) {
    const std::string* manual = plx::bench::PickManual(state, false);
    if (!manual) return;
    const std::string& path = *manual;
    size_t objects = 0;
    for (auto _ : state) {
        // A new document for each pass, so that no pass finds objects already loaded by the one
        // before.
        auto doc = Open(path);
        plx::SDF::DocImpl& impl = *doc->GetImpl();
        // Starts again from zero, so the counter reports the objects of one pass and not their
        // total over the iterations.
        objects = 0;
        // Number 0 is left out, because in a PDF cross-reference table it heads the list of free
        // entries and is no object.
        for (size_t i = 1; i < impl.GetXRef().Size(); ++i) {
            plx::SDF::Indirect* entry = impl.GetXRef().Find(i);
            // Numbers without an entry and freed ones have nothing to load and are not counted.
            if (!entry || entry->IsFree()) continue;
            benchmark::DoNotOptimize(entry->GetObj());
            ++objects;
        }
    }
    state.counters["objects"] = static_cast<double>(objects);
}

void BM_RepairScan(benchmark::State& state) {
    const std::string* manual = plx::bench::PickManual(state, false);
    if (!manual) return;
    const std::string& path = *manual;
    // Opened outside the loop, so the time covers the rebuilder alone.
    auto doc = Open(path);
    const auto bytes = std::filesystem::file_size(path);
    for (auto _ : state) {
        plx::SDF::XRefRebuilderImpl rebuilder(*doc->GetImpl());
        rebuilder.Rebuild();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// The file's bytes, with its last "startxref" keyword spoilt when `damaged`.
const std::vector<uint8_t>& FileBytes(const std::string& path, bool damaged) {
    // Kept between calls, so that a file is read once for each of its two states. References into
    // a std::map stay valid when other entries are added, which makes it sound to return one.
    static std::map<std::pair<std::string, bool>, std::vector<uint8_t>> files;
    std::vector<uint8_t>& bytes = files[{path, damaged}];
    // A new entry starts out empty, which is the sign that it must be read. A file that yields no
    // bytes is therefore tried again on the next call.
    if (bytes.empty()) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // The last occurrence is the one a reader looks for at the end of the file. Nine letters
        // are overwritten by nine, so the length and all other offsets stay as they were.
        if (const size_t at = text.rfind("startxref"); damaged && at != std::string_view::npos)
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 9, 'x');
    }
    return bytes;
}

// Opening from memory, intact (0) or without its "startxref" (1), so that the repair
// scan's cost shows beside the ordinary open's.
void BM_OpenIntactOrRepaired(benchmark::State& state) {
    const std::string* manual = plx::bench::PickManual(state, false);
    if (!manual) return;
    const std::string& path = *manual;
    const bool damaged = state.range(1) != 0;
    state.SetLabel(std::filesystem::path(path).filename().string() +
                   (damaged ? " repaired" : " intact"));
    // Fetched before the loop, so reading from disk is not part of the time.
    const std::vector<uint8_t>& bytes = FileBytes(path, damaged);
    for (auto _ : state) {
        plx::SDF::SDFDoc doc(
            std::make_unique<plx::Filters::ExtBufInputFilter>(bytes.data(), bytes.size()));
        benchmark::DoNotOptimize(doc.GetImpl()->GetTrailer());
    }
}

} // namespace

// The product makes six runs: each of the first arguments 0, 1 and 2 with the second at 0 (intact)
// and at 1 (damaged).
BENCHMARK(BM_OpenIntactOrRepaired)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenStructure)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndLoadEveryObject)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairScan)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
