// Where the text of a manual's pages goes: each benchmark adds one stage of the text path to
// the one before, over every page of the largest manuals (the document opened in every run),
// so that the differences between neighbouring rows give the stages' times:
//
//   Walk      the content reader's elements, forms entered, as the text engine walks them
//   Glyphs    + for every character of every text run: the run's text state (font, matrices,
//             colour), the glyph box from the document's cache and the Unicode units
//   Engine    + word fragments, runs, line assembly, blocks, merging and flows (the engine's
//             whole page: TextExtractorImpl::ProcessPage)
//   Result    + writing the flows into the result records (TextExtractor::Begin)
//   Text      + the plain text with dehyphenation (GetAsText)
//
// bench/TextAssemblyBench splits assembly, flows and writing on dense synthetic pages.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/Element.h"
#include "PDF/ElementReader.h"
#include "PDF/ElementWalk.h"
#include "PDF/Content/GState.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/Text/GlyphBoxes.h"
#include "PDF/Text/TextExtractorImpl.h"
#include "PDF/Text/TextState.h"
#include "PDF/TextExtractor.h"
#include "SDF/DocBase.h"
#include "SDF/Objects/Obj.h"
#include "bench/CorpusManuals.h"

namespace {

using namespace plx::PDF;

enum Stage { e_walk, e_glyphs, e_engine, e_result, e_text };

// The manuals use no Type 3 fonts; were one met, its glyphs would count as blanks here.
class NoType3 final : public Type3GlyphMeasurer {
public:
    bool MeasureType3Glyph(plx::SDF::Obj*, plx::SDF::Obj*, Box&) override { return false; }
};

struct GlyphStage {
    plx::SDF::DocImplCaches* caches = nullptr;
    TextState state;
    NoType3 type3;
    uint64_t glyphs = 0;

    void Measure(Element& text) {
        if (!state.Setup(text, *text.GetGState())) return;
        const CharIterator end = text.GetCharIteratorEnd();
        for (CharIterator it = text.GetCharIterator(); it != end; ++it) {
            Box box;
            benchmark::DoNotOptimize(GetGlyphBBox(caches, state, it.m_code, box, type3));
            char16_t units[4];
            uint32_t count = 0;
            state.font.MapToUnicode(it.m_code, units, 4, count, true);
            benchmark::DoNotOptimize(units);
            ++glyphs;
        }
    }
};

// The elements of the reader's current level and of the forms in it, as deep as the engine
// enters forms; text runs go to `glyphs` when given.
void Walk(ElementReader& reader, GlyphStage* glyphs) {
    plx::PDF::WalkElements(
        reader,
        [&](Element& element, int) {
            if (!glyphs || element.GetType() != Element::e_text) return;
            try {
                glyphs->Measure(element);
            } catch (const plx::Common::Exception&) {
                // As the engine: the rest of that text run is passed over.
            }
        },
        TextExtractorImpl::kMaxFormDepth);
}

struct Counts {
    uint64_t pages = 0;
    uint64_t glyphs = 0;
};

void RunDocument(const std::string& path, Stage stage, Counts& counts) {
    PDFDoc doc{plx::UString(path.c_str(), -1, plx::UString::e_utf8)};
    ElementReader reader;
    GlyphStage glyphs;
    TextExtractorImpl engine;
    TextExtractor extractor;
    plx::UString text;
    for (PageIterator it = doc.PageBegin(); it != doc.PageEnd(); ++it) {
        ++counts.pages;
        try {
            switch (stage) {
            case e_walk:
            case e_glyphs:
                glyphs.caches = it.Current().GetSDFObj()->GetDocBase()->GetCaches();
                reader.Begin(it.Current());
                Walk(reader, stage == e_glyphs ? &glyphs : nullptr);
                reader.End();
                break;
            case e_engine:
                benchmark::DoNotOptimize(
                    engine.ProcessPage(it.Current().GetSDFObj(), nullptr, ~0u).size());
                break;
            case e_result:
            case e_text:
                extractor.Begin(it.Current());
                if (stage == e_text) extractor.GetAsText(text, true);
                break;
            }
        } catch (const plx::Common::Exception&) {
            // A page that fails is counted and passed over, as the front end does.
        }
    }
    glyphs.state.Clear();
    counts.glyphs += glyphs.glyphs;
}

void RunStage(benchmark::State& state, Stage stage) {
    const std::string* manual = plx::bench::PickManual(state);
    if (!manual) return;
    Counts counts;
    for (auto _ : state) {
        counts = Counts();
        RunDocument(*manual, stage, counts);
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(counts.pages),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    if (stage == e_glyphs) state.counters["glyphs"] = static_cast<double>(counts.glyphs);
}

const bool registered = [] {
    const std::pair<const char*, Stage> stages[] = {{"BM_Walk", e_walk},
                                                    {"BM_Glyphs", e_glyphs},
                                                    {"BM_Engine", e_engine},
                                                    {"BM_Result", e_result},
                                                    {"BM_Text", e_text}};
    for (const auto& [name, stage] : stages)
        benchmark::RegisterBenchmark(name, RunStage, stage)->Apply(plx::bench::OverManuals);
    return true;
}();

} // namespace
