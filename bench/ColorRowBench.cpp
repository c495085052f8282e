// Row conversion of the device colour spaces, the hot path of image conversion: bytes of
// input converted per second for a 2550-pixel row (an 8.5-inch row at 300 dpi).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "PDF/ColorSpace.h"

namespace {

using plx::PDF::ColorSpace;

constexpr uint32_t kPixels = 2550;

// The generator starts from a fixed seed, so every run converts the same bytes. They are taken
// from bit 16 upwards because the low bits of such a generator repeat after short cycles.
std::vector<uint8_t> Row(uint32_t comps) {
    std::vector<uint8_t> row(kPixels * comps);
    uint32_t x = 12345;
    for (auto& b : row) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return row;
}

template <bool kToRGB> void ConvertRow(benchmark::State& state, const ColorSpace& cs) {
    const auto comps = static_cast<uint32_t>(cs.GetComponentNum());
    const std::vector<uint8_t> in = Row(comps);
    // Four bytes a pixel hold a CMYK row; an RGB row fills only three quarters of it.
    std::vector<uint8_t> out(kPixels * 4);
    for (auto _ : state) {
        if (kToRGB)
            cs.Convert2RGB(in.data(), static_cast<uint32_t>(in.size()), out.data());
        else
            cs.Convert2CMYK(in.data(), static_cast<uint32_t>(in.size()), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // Input bytes are counted, so one row is 2550 bytes for gray but 10200 for CMYK. Compare rates
    // between spaces only after allowing for that.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.size());
}

void BM_CMYKToRGBRow(benchmark::State& state) {
    ConvertRow<true>(state, ColorSpace::CreateDeviceCMYK());
}
void BM_RGBToCMYKRow(benchmark::State& state) {
    ConvertRow<false>(state, ColorSpace::CreateDeviceRGB());
}
void BM_GrayToRGBRow(benchmark::State& state) {
    ConvertRow<true>(state, ColorSpace::CreateDeviceGray());
}
void BM_RGBToRGBRow(benchmark::State& state) {
    ConvertRow<true>(state, ColorSpace::CreateDeviceRGB());
}

} // namespace

BENCHMARK(BM_CMYKToRGBRow);
BENCHMARK(BM_RGBToCMYKRow);
BENCHMARK(BM_GrayToRGBRow);
BENCHMARK(BM_RGBToRGBRow);
