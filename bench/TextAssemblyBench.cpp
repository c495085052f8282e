// The text engine's assembly of a dense page without reading a PDF: runs in drawing order go
// through line assembly, merging, flows and the writing of the result. A table page of many
// short cells and an index page of thousands of short lines must stay near n log n.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "PDF/Text/EmitContext.h"
#include "PDF/Text/LayoutBuilder.h"
#include "PDF/Text/TextResultBuilder.h"

using namespace plx::PDF;

namespace {

// A run of `glyphs` upright glyphs 5 wide and 10 high from (x, y), kept in `store`.
std::unique_ptr<TRun> Cell(GlyphStore& store, double x, double y, int glyphs, uint64_t element) {
    auto run = std::make_unique<TRun>(nullptr, 10, 0, 0, 0, element, y, plx::Common::Matrix2D(), store);
    run->upright = true;
    WordFrag frag(store);
    for (int i = 0; i < glyphs; ++i, x += 5) {
        GlyphRecord g;
        g.text_box = {x, y, x + 5, y + 10};
        g.unit = static_cast<char16_t>('a' + i % 26);
        frag.AddGlyph(g, y, g.text_box, y);
    }
    run->AddFragment(frag);
    return run;
}

// `rows` rows of `columns` cells of `glyphs` glyphs, in drawing order (row by row), in
// `store`, which is emptied first.
std::vector<std::unique_ptr<TRun>> PageCells(GlyphStore& store, int rows, int columns, int glyphs,
                                             double column_step) {
    store.Clear();
    std::vector<std::unique_ptr<TRun>> cells;
    uint64_t element = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            cells.push_back(Cell(store, c * column_step, 800 - 12.0 * r, glyphs, ++element));
    return cells;
}

void AssemblePage(GlyphStore& store, int rows, int columns, int glyphs, double column_step,
                  TextResultBuilder& out) {
    LayoutBuilder builder;
    for (auto& cell : PageCells(store, rows, columns, glyphs, column_step))
        builder.AddRunToGroup(std::move(cell), 0, 0);
    FlowChain flows = builder.FinishPage();
    out.Reset(~0);
    out.Flatten(flows, EmitContext());
}

} // namespace

// A table: 60 rows of 12 numeric cells far apart.
static void BM_TablePage(benchmark::State& state) {
    TextResultBuilder out;
    GlyphStore store;
    for (auto _ : state) AssemblePage(store, 60, 12, 5, 45, out);
    state.SetItemsProcessed(state.iterations() * 60 * 12);
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TablePage);

// An index: thousands of short lines in four columns (the count doubles per step).
static void BM_IndexLines(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    TextResultBuilder out;
    GlyphStore store;
    for (auto _ : state) AssemblePage(store, rows, 4, 8, 150, out);
    state.SetItemsProcessed(state.iterations() * rows * 4);
    state.SetComplexityN(rows * 4);
}
BENCHMARK(BM_IndexLines)->RangeMultiplier(2)->Range(128, 2048)->Complexity();

// One row of isolated words (two glyphs, four heights apart): every block overlaps every
// other vertically, and none joins (the count doubles per step).
static void BM_IsolatedWordsOnOneRow(benchmark::State& state) {
    const int words = static_cast<int>(state.range(0));
    TextResultBuilder out;
    GlyphStore store;
    for (auto _ : state) AssemblePage(store, 1, words, 2, 50, out);
    state.SetItemsProcessed(state.iterations() * words);
    state.SetComplexityN(words);
}
BENCHMARK(BM_IsolatedWordsOnOneRow)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Complexity();

// One row of words drawn right to left, each close enough to join the line: every run goes
// to the front of the line (the count doubles per step).
static void BM_LineDrawnRightToLeft(benchmark::State& state) {
    const int words = static_cast<int>(state.range(0));
    TextResultBuilder out;
    GlyphStore store;
    for (auto _ : state) {
        store.Clear();
        LayoutBuilder builder;
        for (int i = words - 1; i >= 0; --i)
            builder.AddRunToGroup(Cell(store, 12.0 * i, 700, 2, uint64_t(words - i)), 0, 0);
        FlowChain flows = builder.FinishPage();
        out.Reset(~0);
        out.Flatten(flows, EmitContext());
    }
    state.SetItemsProcessed(state.iterations() * words);
    state.SetComplexityN(words);
}
BENCHMARK(BM_LineDrawnRightToLeft)->RangeMultiplier(4)->Range(4096, 262144)->Complexity();

// One stage of the two dense pages at a time (the others run with the clock stopped):
// stage 0 the line assembly of the runs in drawing order, 1 the merging of blocks and the
// flows (FinishPage), 2 the writing of the flows into the result; page 0 the table above,
// 1 the index of 2,048 rows.
static void BM_DensePageStage(benchmark::State& state) {
    const int64_t stage = state.range(0);
    const bool index = state.range(1) != 0;
    state.SetLabel(std::string(stage == 0 ? "assembly" : stage == 1 ? "flows" : "writing") +
                   (index ? ", index" : ", table"));
    TextResultBuilder out;
    GlyphStore store;
    for (auto _ : state) {
        state.PauseTiming();
        auto cells = index ? PageCells(store, 2048, 4, 8, 150) : PageCells(store, 60, 12, 5, 45);
        LayoutBuilder builder;
        auto timed = [&](int64_t which, auto&& work) {
            if (stage == which) state.ResumeTiming();
            work();
            if (stage == which) state.PauseTiming();
        };
        timed(0, [&] {
            for (auto& cell : cells) builder.AddRunToGroup(std::move(cell), 0, 0);
        });
        FlowChain flows;
        timed(1, [&] { flows = builder.FinishPage(); });
        timed(2, [&] {
            out.Reset(~0);
            out.Flatten(flows, EmitContext());
        });
        flows.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DensePageStage)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);
