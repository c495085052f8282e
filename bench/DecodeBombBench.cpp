// Time until a decompression bomb is refused at the library's default decoded-size limit:
// 16 GiB of zeros compressed twice ([/FlateDecode /FlateDecode], about 20 KB in the file)
// as a stream of a document, read to its end through the window protocol (as the lexer,
// the content reader and the object-stream reader do) until the first decoder of the
// chain reaches the limit and raises. The goal: well under a second a bomb.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Common/Exception.h"
#include "Filters/DecodeLimit.h"
#include "Filters/Filter.h"
#include "Filters/MemoryFilter.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "Support/FlateBomb.h"

namespace {

// A file of a catalog (object 1) and the bomb (object 2) with a classic table.
std::string BombFile(const std::string& data) {
    std::string pdf = "%PDF-1.7\n";
    const size_t catalog = pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    const size_t stream = pdf.size();
    pdf += "2 0 obj\n<< /Filter [/FlateDecode /FlateDecode] /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
    const size_t xref = pdf.size();
    const auto entry = [](size_t offset, const char* tail) {
        std::string number = std::to_string(offset);
        return std::string(10 - number.size(), '0') + number + tail;
    };
    pdf += "xref\n0 3\n" + entry(0, " 65535 f \n") + entry(catalog, " 00000 n \n") +
           entry(stream, " 00000 n \n") + "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

void BM_NestedFlateBombRefused(benchmark::State& state) {
    plx::Filters::SetMaxDecodedSize(plx::Filters::kDefaultMaxDecodedSize);
    const std::string pdf = BombFile(plx::test::NestedZerosDeflated(uint64_t(16) << 10));
    state.counters["file_bytes"] = static_cast<double>(pdf.size());
    for (auto _ : state) {
        auto source = std::make_unique<plx::Filters::MemoryFilter>(pdf.size(), true);
        std::copy(pdf.begin(), pdf.end(), source->Begin());
        plx::SDF::SDFDoc doc(std::move(source));
        bool refused = false;
        try {
            auto chain = doc.GetObj(2)->GetDecodedStream();
            while (size_t n = chain->Size()) chain->Consume(n);
        } catch (const plx::Common::Exception&) {
            refused = true;
        }
        if (!refused) state.SkipWithError("the bomb was read to its end");
    }
}

} // namespace

BENCHMARK(BM_NestedFlateBombRefused)->Unit(benchmark::kMillisecond)->Iterations(3);
