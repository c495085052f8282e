// Decodes arbitrary bytes through the decoder chain a stream dictionary names. The input's
// first line is the dictionary, e.g. "<< /Filter /FlateDecode /DecodeParms << /Predictor 12
// /Columns 5 >> >>"; the rest is the stream data. So the fuzzer explores the parameters of
// every decoder (Flate, LZW, ASCII85, ASCIIHex, RunLength, CCITT, DCT, JBIG2, JPX,
// predictors) as well as their data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Common/Exception.h"
#include "Filters/ExtBufInputFilter.h"
#include "Filters/FilterReader.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Read/Parser.h"
#include "SDF/Objects/StreamCreateDecodeFilter.h"
#include "fuzz/FuzzCommon.h"

namespace {

std::unique_ptr<plx::SDF::Obj> ParseSpec(const uint8_t* data, size_t size) {
    plx::Filters::ExtBufInputFilter input(data, size);
    plx::SDF::Parser parser(nullptr, &input);
    if (!parser.GetObj()) return nullptr;
    auto& stack = parser.GetOperandStack();
    std::unique_ptr<plx::SDF::Obj> obj(stack.back());
    stack.pop_back();
    return obj;
}

void Decode(const plx::SDF::Obj& spec, const uint8_t* data, size_t size) {
    using plx::SDF::Obj;
    const Obj* filter = spec.IsDict() ? spec.FindObj(plx::SDF::e_Filter) : nullptr;
    const Obj* parms = spec.IsDict() ? spec.FindObj(plx::SDF::e_DecodeParms) : nullptr;
    if (!filter) return;
    std::unique_ptr<plx::Filters::Filter> chain =
        std::make_unique<plx::Filters::ExtBufInputFilter>(data, size);
    if (filter->IsArray()) {
        for (size_t i = 0; i < filter->Size() && i < 8; ++i) {
            const Obj* p = (parms && parms->IsArray() && i < parms->Size()) ? parms->GetAt(i)
                                                                          : nullptr;
            chain = plx::SDF::StreamCreateDecodeFilter(*filter->GetAt(i), p, std::move(chain),
                                                       nullptr);
        }
    } else {
        chain = plx::SDF::StreamCreateDecodeFilter(*filter, parms, std::move(chain), nullptr);
    }
    plx::Filters::FilterReader reader(chain.get());
    std::vector<uint8_t> out;
    reader.ReadAll(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > plx::fuzz::kMaxInputSize) return 0;
    plx::fuzz::InitOnce();
    const uint8_t* eol = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
    if (!eol) return 0;
    const size_t spec_size = static_cast<size_t>(eol - data);
    try {
        std::unique_ptr<plx::SDF::Obj> spec = ParseSpec(data, spec_size);
        if (spec) Decode(*spec, eol + 1, size - spec_size - 1);
    } catch (const plx::Common::Exception&) {
    }
    return 0;
}
