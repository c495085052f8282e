// The per-glyph work of Type 0 fonts: cutting shown bytes into codes and CIDs, and mapping
// CIDs to Unicode, through Identity-H and through built-in CJK CMaps; and the one-time
// parse of a large built-in CMap program.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Filters/Filter.h"
#include "PDF/Font/CMap.h"
#include "PDF/Font/CMapStm.h"
#include "PDF/Resource.h"
#include "SDF/Objects/Name.h"

namespace {

using plx::PDF::Fnt::CMap;

// Shift-JIS text: two-byte kanji and kana mixed with one-byte ASCII.
std::vector<uint8_t> ShiftJISText() {
    std::vector<uint8_t> text;
    for (int i = 0; i < 4096; ++i) {
        if (i % 5 == 0) {
            text.push_back(static_cast<uint8_t>(0x41 + i % 26));
        } else {
            text.push_back(static_cast<uint8_t>(0x88 + i % 8));
            text.push_back(static_cast<uint8_t>(0x9F + i % 90));
        }
    }
    return text;
}

std::vector<uint8_t> TwoByteText() {
    std::vector<uint8_t> text;
    for (int i = 0; i < 8192; ++i) {
        text.push_back(static_cast<uint8_t>(i >> 8));
        text.push_back(static_cast<uint8_t>(i));
    }
    return text;
}

// Reads every code of `text` and maps its CID through `unicode`.
void ReadAndMap(benchmark::State& state, const CMap& encoding, const CMap& unicode,
                const std::vector<uint8_t>& text) {
    int64_t codes = 0;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (size_t at = 0; at < text.size();) {
            uint32_t code = 0;
            uint32_t cid = 0;
            at += encoding.ReadCode(text.data() + at, int(text.size() - at), code, cid);
            char16_t units[4];
            uint32_t count = 0;
            unicode.MapToUnicode(cid, units, 4, count);
            sum += cid + units[0];
            ++codes;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(codes);
}

void BM_IdentityHCodesToUnicode(benchmark::State& state) {
    plx::PDF::Resource::OpenResourceDoc();
    auto identity = CMap::CreateFromName("Identity-H");
    auto ucs2 = CMap::CreateFromName("Adobe-Japan1-UCS2");
    ReadAndMap(state, *identity, *ucs2, TwoByteText());
}
BENCHMARK(BM_IdentityHCodesToUnicode);

void BM_ShiftJISCodesToUnicode(benchmark::State& state) {
    plx::PDF::Resource::OpenResourceDoc();
    auto encoding = CMap::CreateFromName("90ms-RKSJ-H");
    auto ucs2 = CMap::CreateFromName("Adobe-Japan1-UCS2");
    ReadAndMap(state, *encoding, *ucs2, ShiftJISText());
}
BENCHMARK(BM_ShiftJISCodesToUnicode);

// The first use of a built-in CMap in a process: decoding and parsing its program.
void BM_ParseAdobeJapan1UCS2(benchmark::State& state) {
    plx::PDF::Resource::OpenResourceDoc();
    const plx::SDF::Name name("Adobe-Japan1-UCS2");
    for (auto _ : state) {
        std::unique_ptr<plx::Filters::Filter> program = plx::PDF::Resource::GetCMapProgram(name);
        plx::PDF::Fnt::CMapStm cmap("Adobe-Japan1-UCS2", *program);
        benchmark::DoNotOptimize(cmap.MapToCID(34));
    }
}
BENCHMARK(BM_ParseAdobeJapan1UCS2)->Unit(benchmark::kMillisecond);

} // namespace
