/*
 * Measures how fast UString is built from PDFDoc bytes and from UTF-8, written back as UTF-8, and
 * escaped for XML. Each benchmark makes its page before the timed loop, so only the conversion is
 * timed. The two that build strings report bytes, the other two the string's length.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "Common/UString.h"
#include "Common/XMLEscape.h"

namespace {

// A page's worth of mixed text: Latin with accents and punctuation from the high half.
std::string LatinPage(size_t bytes) {
    std::string s;
    s.reserve(bytes);
    const char sample[] = "The quick brown fox \xE9t\xE9 \x93jumps\x94 over 12 lazy dogs. ";
    while (s.size() < bytes) s += sample;
    s.resize(bytes);
    return s;
}

// Not cut to size as LatinPage is, since a cut could split a multi-byte character. The 30-byte
// sample overshoots instead: 64 gives 90 bytes.
std::string Utf8Page(size_t bytes) {
    std::string s;
    s.reserve(bytes + 8);
    // The literal is split because the e would otherwise be read as another digit of \x9F.
    const char sample[] = "Stra\xC3\x9F"
                          "e \xE2\x82\xAC 42 \xD0\x96\xD0\xB8 text \xF0\x9F\x98\x80 ";
    while (s.size() < bytes) s += sample;
    return s;
}

void BM_FromPDFDoc(benchmark::State& state) {
    const std::string page = LatinPage(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        plx::UString s(page.data(), static_cast<int32_t>(page.size()), plx::UString::e_pdfdoc);
        benchmark::DoNotOptimize(s.CStr());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FromPDFDoc)->Arg(64)->Arg(4096)->Arg(1 << 16);

void BM_FromUtf8(benchmark::State& state) {
    const std::string page = Utf8Page(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        plx::UString s(page);
        benchmark::DoNotOptimize(s.CStr());
    }
    // The real page size, as it is larger than the argument.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_FromUtf8)->Arg(64)->Arg(4096)->Arg(1 << 16);

void BM_ToUtf8(benchmark::State& state) {
    const plx::UString s(Utf8Page(static_cast<size_t>(state.range(0))));
    for (auto _ : state) {
        std::string out = s.ToUtf8();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.GetLength()));
}
BENCHMARK(BM_ToUtf8)->Arg(64)->Arg(4096)->Arg(1 << 16);

void BM_XMLEscapeUTF8(benchmark::State& state) {
    // The markup characters come once, at the end, so nearly all of the text needs no escaping.
    const plx::UString s(Utf8Page(static_cast<size_t>(state.range(0))) + "<&>\"");
    for (auto _ : state) {
        std::string out = plx::Common::XMLEscapeUTF8(s);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.GetLength()));
}
BENCHMARK(BM_XMLEscapeUTF8)->Arg(4096);

} // namespace
