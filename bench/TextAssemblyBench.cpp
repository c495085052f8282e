// The text engine's assembly of a dense page without reading a PDF: runs in drawing order go
// through line assembly, merging, flows and the writing of the result. A table page of many
// short cells and an index page of thousands of short lines must stay near n log n.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "PDF/Text/EmitContext.h"
#include "PDF/Text/LayoutBuilder.h"
#include "PDF/Text/TextResultBuilder.h"

using namespace plx::PDF;

namespace {

// A run of `glyphs` upright glyphs 5 wide and 10 high from (x, y).
std::unique_ptr<TRun> Cell(double x, double y, int glyphs, uint64_t element) {
    auto run = std::make_unique<TRun>(nullptr, 10, 0, 0, 0, element, y);
    run->upright = true;
    WordFrag frag;
    const plx::Common::Matrix2D page;
    for (int i = 0; i < glyphs; ++i, x += 5) {
        GlyphRecord g;
        g.box = {x, y, x + 5, y + 10};
        g.x = x;
        g.y = y;
        g.page_quad = {x, y, x + 5, y, x + 5, y + 10, x, y + 10};
        g.text_quad = g.page_quad;
        g.unit = static_cast<char16_t>('a' + i % 26);
        frag.AddGlyph(g, y, plx::Common::Matrix2D(1, 0, 0, 1, x, y), page);
    }
    run->AddFragment(std::move(frag));
    return run;
}

// `rows` rows of `columns` cells of `glyphs` glyphs, drawn row by row.
void AssemblePage(int rows, int columns, int glyphs, double column_step, TextResultBuilder& out) {
    LayoutBuilder builder;
    uint64_t element = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            builder.AddToRun(Cell(c * column_step, 800 - 12.0 * r, glyphs, ++element), 0, 0);
    FlowChain flows = builder.FinishPage();
    out.Reset(~0);
    out.Flatten(flows, EmitContext());
}

} // namespace

// A table: 60 rows of 12 numeric cells far apart.
static void BM_TablePage(benchmark::State& state) {
    TextResultBuilder out;
    for (auto _ : state) AssemblePage(60, 12, 5, 45, out);
    state.SetItemsProcessed(state.iterations() * 60 * 12);
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TablePage);

// An index: thousands of short lines in four columns (the count doubles per step).
static void BM_IndexLines(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    TextResultBuilder out;
    for (auto _ : state) AssemblePage(rows, 4, 8, 150, out);
    state.SetItemsProcessed(state.iterations() * rows * 4);
    state.SetComplexityN(rows * 4);
}
BENCHMARK(BM_IndexLines)->RangeMultiplier(2)->Range(128, 2048)->Complexity();
