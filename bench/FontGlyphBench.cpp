// Per-glyph font look-ups as the text engine makes them, on the fonts of a real manual
// (debian-docs/R-intro.pdf of the corpus): Unicode, width, glyph index and outline of
// every code of every simple font, once the fonts' tables are built.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/Font.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/Quillo.h"
#include "SDF/Objects/DictIterator.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace {

// The fonts of the manual, opened once for all benchmarks.
struct Manual {
    // The fonts below are made from dictionaries reached through this document, so the two are
    // kept together for the whole run.
    std::unique_ptr<plx::PDF::PDFDoc> doc;
    std::vector<plx::PDF::Font> fonts;
};

// The lambda runs on the first call and its result is kept in the static pointer, so later calls
// cost next to nothing. The object is never deleted and therefore lives until the process ends.
Manual& GetManual() {
    static Manual* manual = [] {
        plx::Quillo::Initialize();
        auto* m = new Manual();
        // The environment variable takes precedence over the folder compiled in as the default.
        const char* env = std::getenv("PLX_CORPUS_DIR");
        const std::string dir = env ? env : PLX_CORPUS_DIR_DEFAULT;
        try {
            m->doc =
                std::make_unique<plx::PDF::PDFDoc>(plx::UString(dir + "/debian-docs/R-intro.pdf"));
        } catch (const plx::Common::Exception&) {
            // A manual that cannot be opened leaves the font list empty, which EveryCode turns
            // into a skipped benchmark instead of a crash.
            return m;
        }
        // Pages commonly share fonts, so resolved dictionaries are remembered: a font used on 100
        // pages is added once and does not weigh 100 times in the result.
        std::set<const plx::SDF::Obj*> seen;
        for (auto it = m->doc->PageBegin(); it != m->doc->PageEnd(); ++it) {
            // Reset for each page, so that a page whose resources throw is passed over and does
            // not reuse the fonts of the page before.
            plx::SDF::Obj* fonts = nullptr;
            try {
                fonts = (*it).GetResourceDict()->FindObj(plx::SDF::e_Font);
            } catch (const plx::Common::Exception&) {
            }
            if (!fonts) continue;
            for (auto entry = fonts->DictBegin(); !entry.IsEnd(); ++entry) {
                plx::SDF::Obj* dict = entry.Value();
                // The dictionary is marked as seen before the font is constructed, so one that
                // throws below is not tried again on later pages.
                if (!seen.insert(dict->Resolve()).second) continue;
                try {
                    plx::PDF::Font font(dict);
                    // Simple fonts have one-byte codes, which is what lets EveryCode run over 0 to
                    // 255.
                    if (font.IsSimple()) m->fonts.push_back(font);
                } catch (const plx::Common::Exception&) {
                }
            }
        }
        return m;
    }();
    return *manual;
}

// Runs `lookup` for every code of every font; one item per look-up.
template <typename Lookup> void EveryCode(benchmark::State& state, Lookup lookup) {
    Manual& manual = GetManual();
    if (manual.fonts.empty()) {
        state.SkipWithError("debian-docs/R-intro.pdf of the corpus is not available");
        return;
    }
    for (const plx::PDF::Font& font : manual.fonts) { // tables built before timing
        for (uint32_t code = 0; code < 256; ++code) lookup(font, code);
    }
    for (auto _ : state) {
        for (const plx::PDF::Font& font : manual.fonts) {
            for (uint32_t code = 0; code < 256; ++code) lookup(font, code);
        }
    }
    // Ten fonts, for example, make 2,560 look-ups an iteration. Codes without a result count too.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(manual.fonts.size()) * 256);
    state.counters["fonts"] = static_cast<double>(manual.fonts.size());
}

void BM_MapToUnicode(benchmark::State& state) {
    EveryCode(state, [](const plx::PDF::Font& font, uint32_t code) {
        char16_t out[8];
        uint32_t count = 0;
        benchmark::DoNotOptimize(font.MapToUnicode(code, out, 8, count));
    });
}
BENCHMARK(BM_MapToUnicode);

void BM_GetWidth(benchmark::State& state) {
    EveryCode(state, [](const plx::PDF::Font& font, uint32_t code) {
        benchmark::DoNotOptimize(font.GetWidth(code));
    });
}
BENCHMARK(BM_GetWidth);

void BM_GetGlyphIndex(benchmark::State& state) {
    EveryCode(state, [](const plx::PDF::Font& font, uint32_t code) {
        // An exception is swallowed per code, so one bad glyph does not end the pass over the
        // others.
        uint32_t gid = 0;
        try {
            benchmark::DoNotOptimize(font.GetGlyphIndex(code, gid));
        } catch (const plx::Common::Exception&) {
        }
    });
}
BENCHMARK(BM_GetGlyphIndex);

void BM_GetGlyphPath(benchmark::State& state) {
    // Both buffers live outside the lambda and are captured by reference, so one pair serves the
    // whole benchmark instead of being constructed for each glyph.
    std::vector<uint8_t> ops;
    std::vector<double> pts;
    EveryCode(state, [&](const plx::PDF::Font& font, uint32_t code) {
        try {
            benchmark::DoNotOptimize(font.GetGlyphPath(code, ops, pts, true));
        } catch (const plx::Common::Exception&) {
        }
    });
}
BENCHMARK(BM_GetGlyphPath);

} // namespace
