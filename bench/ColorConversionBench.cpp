// One-colour conversion to RGB of the colour spaces that run functions or formulas per
// colour: colours converted per second, each a new colour (the work itself) or the same
// colour again (as consecutive text elements in one colour are).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Filters/ExtBufInputFilter.h"
#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/SDFDoc.h"

namespace {

using plx::PDF::ColorSpace;
using plx::PDF::ColorValue;

// A document of the given object bodies (object 1 first; a catalog is added) with a
// classic cross-reference table, and the colour spaces built from it.
class Fixture {
public:
    explicit Fixture(const std::vector<std::string>& bodies) {
        const size_t n = bodies.size();
        // Offsets in the cross-reference table count from the first byte of the file, header
        // included, so m_pdf's size just before an object is added is that object's offset.
        m_pdf = "%PDF-1.7\n";
        std::vector<size_t> offsets;
        for (size_t i = 0; i < n; ++i) {
            offsets.push_back(m_pdf.size());
            // Object numbers follow the order of the bodies: bodies[0] is object 1 and bodies[1]
            // is object 2, which is what a "2 0 R" inside a body relies on.
            m_pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
        }
        offsets.push_back(m_pdf.size());
        m_pdf += std::to_string(n + 1) + " 0 obj\n<< /Type /Catalog /Pages " +
                 std::to_string(n + 2) + " 0 R >>\nendobj\n";
        offsets.push_back(m_pdf.size());
        m_pdf += std::to_string(n + 2) + " 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
        const size_t xref = m_pdf.size();
        // The count covers entry 0, the head of the free list, plus the n bodies, the catalog and
        // the page tree. One body gives objects 1 to 3 and the line "0 4".
        m_pdf += "xref\n0 " + std::to_string(n + 3) + "\n0000000000 65535 f \n";
        for (size_t offset : offsets) {
            // A classic table entry is exactly 20 bytes, so that a reader can index into the
            // table; with the closing zero it needs 21 of these 24.
            char line[24];
            std::snprintf(line, sizeof(line), "%010zu 00000 n \n", offset);
            m_pdf += line;
        }
        m_pdf += "trailer\n<< /Size " + std::to_string(n + 3) + " /Root " + std::to_string(n + 1) +
                 " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        // The filter gets a raw pointer into m_pdf, so the text has to be complete here and must
        // not be changed afterwards, since growing it could move the buffer.
        m_doc = std::make_unique<plx::SDF::SDFDoc>(
            std::make_unique<plx::Filters::ExtBufInputFilter>(
                reinterpret_cast<const uint8_t*>(m_pdf.data()), m_pdf.size()),
            true);
    }
    // `num` is the object number, one more than the index in the constructor's list: Space(1) is
    // built from bodies[0].
    ColorSpace Space(uint32_t num) { return ColorSpace(m_doc->GetObj(num)); }

private:
    // Declared before m_doc and so destroyed after it, because the document was opened on a
    // pointer into this text.
    std::string m_pdf;
    std::unique_ptr<plx::SDF::SDFDoc> m_doc;
};

// /Length counts the data alone; the line break put before endstream is not part of it.
std::string Stream(const std::string& entries, const std::string& data) {
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// A calculator tint transform from one tint to CMYK, as spot colours are often written.
const std::string kCalculatorTint =
    Stream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]",
           "{ dup 0.84 mul exch dup 0.0 mul exch dup 0.12 mul exch 0.02 mul }");

// A table of 256 samples with four bytes each. Component c of sample i is i * (c + 1) modulo 256,
// so sample 100 holds 100, 200, 44 and 144.
std::string SampledTint() {
    std::string samples;
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 4; ++c) samples += static_cast<char>((i * (c + 1)) & 0xFF);
    return Stream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /Size [256] "
                  "/BitsPerSample 8",
                  samples);
}

void Convert(benchmark::State& state, const ColorSpace& cs, bool repeat) {
    const int32_t n = cs.GetComponentNum();
    ColorValue in, out;
    in.Resize(static_cast<uint32_t>(n));
    // With `repeat` set this is the one colour converted throughout, since the loop then leaves
    // `in` alone.
    for (int32_t i = 0; i < n; ++i) in[i] = 0.5;
    uint32_t step = 0;
    for (auto _ : state) {
        if (!repeat) {
            ++step;
            // Each component moves at its own pace through 0 to 0.999: step 1 gives 0.007, 0.008
            // and so on, and step 200 gives 0.4 for the first component. Consecutive colours
            // therefore differ. This arithmetic is part of the measured time.
            for (int32_t i = 0; i < n; ++i) in[i] = ((step * (i + 7)) % 1000) / 1000.0;
        }
        cs.Convert2RGB(in, out);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_SeparationCalculator(benchmark::State& state) {
    // The space is object 1 and its tint transform object 2. The calculator multiplies copies of
    // the tint, so 0.5 comes out as CMYK 0.42, 0, 0.06, 0.01.
    Fixture fx({"[/Separation /Spot /DeviceCMYK 2 0 R]", kCalculatorTint});
    Convert(state, fx.Space(1), state.range(0) != 0);
}

void BM_SeparationSampled(benchmark::State& state) {
    Fixture fx({"[/Separation /Spot /DeviceCMYK 2 0 R]", SampledTint()});
    Convert(state, fx.Space(1), state.range(0) != 0);
}

void BM_DeviceN(benchmark::State& state) {
    // The program halves the spot tint and rolls it under the other four, where "4 index" reaches
    // it for each addition; the last roll brings it up to be popped. Four process tints of 0.2
    // with a spot tint of 0.4 give 0.4 each, and sums above 1 are clipped by /Range.
    Fixture fx({"[/DeviceN [/Cyan /Magenta /Yellow /Black /Spot] /DeviceCMYK 2 0 R]",
                Stream("/FunctionType 4 /Domain [0 1 0 1 0 1 0 1 0 1] "
                       "/Range [0 1 0 1 0 1 0 1]",
                       // Half the spot tint added to each process tint.
                       "{ 0.5 mul 5 1 roll 4 index add 4 1 roll 4 index add 4 1 roll "
                       "4 index add 4 1 roll 4 index add 4 1 roll 5 -1 roll pop }")});
    Convert(state, fx.Space(1), state.range(0) != 0);
}

// Lab has a loop of its own because its components do not run from 0 to 1 as the tints in Convert
// do.
void BM_Lab(benchmark::State& state) {
    Fixture fx({"[/Lab << /WhitePoint [0.9505 1 1.089] >>]"});
    ColorSpace cs = fx.Space(1);
    ColorValue in, out;
    uint32_t step = 0;
    for (auto _ : state) {
        ++step;
        in[0] = (step % 100);
        // The cast comes before the subtraction because `step` is unsigned: 5 - 100 would wrap to
        // a huge number instead of giving -95.
        in[1] = static_cast<double>(step % 200) - 100;
        in[2] = 100 - static_cast<double>(step % 200);
        cs.Convert2RGB(in, out);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

} // namespace

// Argument 0 converts a new colour each time and argument 1 the same one again.
BENCHMARK(BM_SeparationCalculator)->Arg(0)->Arg(1)->ArgName("repeat");
BENCHMARK(BM_SeparationSampled)->Arg(0)->Arg(1)->ArgName("repeat");
BENCHMARK(BM_DeviceN)->Arg(0)->Arg(1)->ArgName("repeat");
BENCHMARK(BM_Lab);
