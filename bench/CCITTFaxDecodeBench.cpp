// Decoding speed of fax-coded pages: a letter page at 300 dpi (2480 x 3508), in one- and
// two-dimensional coding, with a run pattern of text-like density.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Filters/CCITTFaxDecode.h"
#include "Filters/MemoryFilter.h"

namespace {

constexpr uint32_t kColumns = 2480;
constexpr uint32_t kRows = 3508;

// Packs a text of 0 and 1 digits into bytes, most significant bit first.
std::vector<uint8_t> Pack(const std::string& bits) {
    std::vector<uint8_t> out((bits.size() + 7) / 8);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1') out[i / 8] |= uint8_t(0x80 >> (i % 8));
    return out;
}

// One row of 155 groups of white 7, black 2, white 4, black 3.
std::string OneDimensionalRow() {
    std::string row;
    for (uint32_t i = 0; i < kColumns / 16; ++i)
        row += "1111"
               "11"
               "1011"
               "10";
    return row;
}

// A T.4 page of identical one-dimensional rows, and a T.6 page whose first row is coded
// horizontally and every other row repeats it with vertical-0 codes.
std::vector<uint8_t> Page(bool two_d) {
    std::string bits;
    if (!two_d) {
        const std::string row = OneDimensionalRow();
        for (uint32_t r = 0; r < kRows; ++r) bits += row;
        return Pack(bits);
    }
    for (uint32_t i = 0; i < kColumns / 16; ++i)
        bits += "001"
                "1111"
                "11"
                "001"
                "1011"
                "10";
    bits += "1"; // the row ends in white: vertical 0 to the end
    const std::string same(kColumns / 16 * 4 + 1, '1');
    for (uint32_t r = 1; r < kRows; ++r) bits += same;
    bits += "000000000001000000000001";
    return Pack(bits);
}

void Decode(benchmark::State& state, bool two_d) {
    const std::vector<uint8_t> data = Page(two_d);
    uint64_t bytes = 0;
    for (auto _ : state) {
        auto src = std::make_unique<plx::Filters::MemoryFilter>(data.size(), true);
        std::memcpy(src->Begin(), data.data(), data.size());
        plx::Filters::CCITTFaxDecode fax(std::move(src), two_d ? -1 : 0, false, false, kColumns,
                                         kRows, true, false, 0);
        while (size_t n = fax.Size()) {
            benchmark::DoNotOptimize(fax.Begin());
            fax.Consume(n);
            bytes += n;
        }
    }
    state.SetBytesProcessed(int64_t(bytes));
}

void BM_CCITTOneDimensional(benchmark::State& state) {
    Decode(state, false);
}
BENCHMARK(BM_CCITTOneDimensional)->Unit(benchmark::kMillisecond);

void BM_CCITTTwoDimensional(benchmark::State& state) {
    Decode(state, true);
}
BENCHMARK(BM_CCITTTwoDimensional)->Unit(benchmark::kMillisecond);

} // namespace
