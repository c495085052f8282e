// The text of whole manuals of the corpus, page by page as the front end reads it:
// TextExtractor::Begin and GetAsText with dehyphenation on every page of the largest manuals
// (one extractor per document, as the front end keeps). Counters: pages per second and the
// units of text written.
#include <benchmark/benchmark.h>

#include <string>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/PDFDoc.h"
#include "PDF/PageIterator.h"
#include "PDF/TextExtractor.h"
#include "bench/CorpusManuals.h"

namespace {

struct Counts {
    uint64_t pages = 0;
    uint64_t units = 0;
};

void ExtractDocument(const std::string& path, Counts& counts) {
    plx::PDF::PDFDoc doc{plx::UString(path.c_str(), -1, plx::UString::e_utf8)};
    plx::PDF::TextExtractor extractor;
    plx::UString text;
    for (plx::PDF::PageIterator it = doc.PageBegin(); it != doc.PageEnd(); ++it) {
        ++counts.pages;
        try {
            extractor.Begin(it.Current());
            extractor.GetAsText(text, true);
            counts.units += static_cast<uint64_t>(text.GetLength());
        } catch (const plx::Common::Exception&) {
            // A page that fails is counted and passed over, as the front end does.
        }
    }
}

void BM_ExtractText(benchmark::State& state) {
    const std::string* manual = plx::bench::PickManual(state);
    if (!manual) return;
    const std::string& path = *manual;
    Counts counts;
    for (auto _ : state) {
        counts = Counts();
        ExtractDocument(path, counts);
    }
    state.counters["pages"] = static_cast<double>(counts.pages);
    state.counters["units"] = static_cast<double>(counts.units);
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(counts.pages),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ExtractText)->Apply(plx::bench::OverManuals);

} // namespace
