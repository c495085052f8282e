// Glyph-name lookups that simple fonts make for every code of their encoding: the glyph-list
// binary search and the standard-font width hash.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "PDF/Font/Base14Font.h"
#include "PDF/Font/Encodings.h"
#include "PDF/Font/GlyphList.h"
#include "PDF/Font/GlyphWidthTable.h"

namespace {

using namespace plx::PDF::Fnt;

void BM_GlyphListLookupWinAnsi(benchmark::State& state) {
    for (auto _ : state) {
        // Adding the results up and handing over the sum keeps the compiler from dropping the
        // look-ups as unused.
        uint32_t sum = 0;
        for (const char* name : kWinAnsiEncoding) {
            uint16_t unit = 0;
            if (GlyphNameToCodeUnit(name, false, unit)) {
                sum += unit;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    // The rate counts 256 look-ups a pass, whether or not the name was found.
    state.SetItemsProcessed(int64_t(state.iterations()) * 256);
}
BENCHMARK(BM_GlyphListLookupWinAnsi);

void BM_StandardWidthLookupWinAnsi(benchmark::State& state) {
    // The order matters: the tables are initialised before `widths` is bound, and released only
    // after the loop has made its last look-up through that reference.
    InitStandardFontWidths();
    const GlyphWidthTable& widths = *GetBase14Font(4).widths;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const char* name : kWinAnsiEncoding) {
            // Set afresh for each name, so a failed look-up cannot leave an earlier width behind.
            uint16_t width = 0;
            if (widths.GetWidth(name, width)) {
                sum += width;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 256);
    ReleaseStandardFontWidths();
}
BENCHMARK(BM_StandardWidthLookupWinAnsi);

} // namespace
