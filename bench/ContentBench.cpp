// Reading every element of every page of the largest manuals of the corpus, as the text
// extractor walks them (forms entered): the elements alone, and with the text metrics the
// extractor asks of every text run (its box and its Unicode text). Counters: elements and
// pages per second. bench/content.sh prints the times beside `mutool draw -F txt`.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/Element.h"
#include "PDF/ElementReader.h"
#include "PDF/ElementWalk.h"
#include "PDF/PDFDoc.h"
#include "PDF/PageIterator.h"
#include "PDF/Rect.h"
#include "bench/CorpusManuals.h"

namespace {

// Forms nest at most this deep in the walk (the reader has its own, higher bound).
constexpr int kMaxFormDepth = 16;

struct Counts {
    uint64_t elements = 0;
    uint64_t pages = 0;
};

void ReadDocument(const std::string& path, bool metrics, Counts& counts) {
    plx::PDF::PDFDoc doc{plx::UString(path.c_str(), -1, plx::UString::e_utf8)};
    plx::PDF::ElementReader reader;
    for (plx::PDF::PageIterator it = doc.PageBegin(); it != doc.PageEnd(); ++it) {
        ++counts.pages;
        try {
            reader.Begin(*it);
            plx::PDF::WalkElements(
                reader,
                [&](plx::PDF::Element& el, int) {
                    ++counts.elements;
                    if (metrics && el.GetType() == plx::PDF::Element::e_text) {
                        plx::PDF::Rect box;
                        el.GetBBox(box);
                        benchmark::DoNotOptimize(el.GetTextString());
                    }
                },
                kMaxFormDepth);
            reader.End();
        } catch (const plx::Common::Exception&) {
            // A page that raises ends there, as in the text extractor.
        }
    }
}

void Run(benchmark::State& state, bool metrics) {
    const std::string* manual = plx::bench::PickManual(state);
    if (!manual) return;
    const std::string& path = *manual;
    Counts counts;
    for (auto _ : state) {
        counts = Counts();
        ReadDocument(path, metrics, counts);
    }
    state.counters["elements"] = static_cast<double>(counts.elements);
    state.counters["pages"] = static_cast<double>(counts.pages);
    state.counters["elements/s"] = benchmark::Counter(
        static_cast<double>(counts.elements), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadElements(benchmark::State& state) {
    Run(state, false);
}

void BM_ReadElementsWithTextMetrics(benchmark::State& state) {
    Run(state, true);
}

BENCHMARK(BM_ReadElements)->Apply(plx::bench::OverManuals);
BENCHMARK(BM_ReadElementsWithTextMetrics)->Apply(plx::bench::OverManuals);

} // namespace
