// Cost of building short keys from typed pieces, kept inline in a FlexStringStream.
#include <benchmark/benchmark.h>

#include "Common/FlexStringStream.h"
#include "Common/FormatChain.h"

namespace {

// Each piece takes the address of the piece before it, so passing the last one, `flags`, hands
// over the whole chain. The pieces must stay named locals that outlive the ToFlexString call.
void BM_FormatChainFlexKey(benchmark::State& state) {
    plx::FlexStringStream<256> out;
    uint32_t n = 0;
    for (auto _ : state) {
        const auto name = plx::FormatChain::Text("Helvetica-Bold");
        const auto sep = plx::FormatChain::Text("|", &name);
        // The counter gives each iteration a different key: the index piece is 0, then 1, and so
        // on.
        const auto index = plx::FormatChain::UInt32(n++, &sep);
        const auto size = plx::FormatChain::Double(11.5, &index);
        const auto flags = plx::FormatChain::Hex32(0x1234abcdu, &size);
        plx::FormatChain::ToFlexString(flags, out);
        benchmark::DoNotOptimize(out.CStr());
    }
}
BENCHMARK(BM_FormatChainFlexKey);

void BM_FormatChainStdString(benchmark::State& state) {
    uint32_t n = 0;
    for (auto _ : state) {
        const auto name = plx::FormatChain::Text("worker-");
        const auto index = plx::FormatChain::UInt32(n++, &name);
        // Unlike the stream above, which is reused, this makes a new string on each iteration.
        benchmark::DoNotOptimize(plx::FormatChain::ToStdString(index));
    }
}
BENCHMARK(BM_FormatChainStdString);

} // namespace
