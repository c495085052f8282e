// Content written with thousands of resources and used codes, and its save: the element
// writer names every font of a stream once and records every code a created font shows, and
// both should stay near linear in their count (the reported complexity).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "PDF/Element.h"
#include "PDF/ElementBuilder.h"
#include "PDF/ElementWriter.h"
#include "PDF/Font.h"
#include "PDF/Quillo.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "Support/SaveChecks.h"

namespace {

void StartLibrary() {
    static const bool started = [] {
        plx::Quillo::Initialize();
        return true;
    }();
    (void)started;
}

// A new document with a catalog (where created fonts are registered).
std::unique_ptr<plx::SDF::SDFDoc> DocWithCatalog() {
    auto doc = std::make_unique<plx::SDF::SDFDoc>();
    plx::SDF::Indirect* catalog = doc->CreateIndirectDict();
    catalog->PutName(plx::SDF::e_Type, plx::SDF::e_Catalog);
    doc->GetTrailer()->Put(plx::SDF::Name(plx::SDF::e_Root), catalog);
    return doc;
}

// A new document with `count` fonts of its own (each its own dictionary, so each takes a
// resource name of its own).
struct FontsDoc {
    explicit FontsDoc(int64_t count) {
        for (int64_t i = 0; i < count; ++i)
            fonts.push_back(plx::PDF::Font::Create(*doc, plx::PDF::Font::e_helvetica));
    }
    std::unique_ptr<plx::SDF::SDFDoc> doc = (StartLibrary(), DocWithCatalog());
    std::vector<plx::PDF::Font> fonts;
};

// One stream that shows one letter in each font.
void WriteRunPerFont(FontsDoc& fonts) {
    plx::PDF::ElementBuilder builder;
    plx::PDF::ElementWriter writer;
    writer.Begin(*fonts.doc);
    for (const plx::PDF::Font& font : fonts.fonts) {
        writer.WriteElement(*builder.CreateTextBegin(font, 12));
        writer.WriteElement(*builder.CreateTextRun("A", font, 12));
        writer.WriteElement(*builder.CreateTextEnd());
    }
    writer.End();
}

void BM_WriteFontResources(benchmark::State& state) {
    FontsDoc fonts(state.range(0));
    for (auto _ : state) WriteRunPerFont(fonts);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteFontResources)->Arg(1000)->Arg(4000)->Arg(16000)->Complexity();

// Runs of `count` different two-byte codes in a created font, shown from the highest code
// down so that every code goes before the ones recorded so far.
void BM_RecordUsedCodes(benchmark::State& state) {
    StartLibrary();
    const auto count = static_cast<uint32_t>(state.range(0));
    std::vector<char16_t> units(16);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = DocWithCatalog();
        const plx::PDF::Font font = plx::PDF::Font::CreateByName(*doc, "Arial");
        plx::PDF::ElementBuilder builder;
        plx::PDF::ElementWriter writer;
        state.ResumeTiming();
        writer.Begin(*doc);
        writer.WriteElement(*builder.CreateTextBegin(font, 12));
        for (uint32_t first = count; first >= units.size(); first -= units.size()) {
            for (size_t i = 0; i < units.size(); ++i)
                units[i] = static_cast<char16_t>(first - i + 0x100);
            writer.WriteElement(
                *builder.CreateUnicodeTextRun(units.data(), static_cast<uint32_t>(units.size())));
        }
        writer.WriteElement(*builder.CreateTextEnd());
        writer.End();
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RecordUsedCodes)->Arg(1024)->Arg(4096)->Arg(16384)->Complexity();

// The full save (object streams) of a document whose stream uses every font.
void BM_SaveFontResources(benchmark::State& state) {
    FontsDoc fonts(state.range(0));
    WriteRunPerFont(fonts);
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    for (auto _ : state) {
        plx::test::MarkCatalogChanged(*fonts.doc->GetImpl());
        fonts.doc->Save(&bytes, &size, 0, nullptr, "%PDF-1.7");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SaveFontResources)->Arg(1000)->Arg(4000)->Arg(16000)->Complexity();

} // namespace
