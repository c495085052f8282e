#pragma once

#include <cstdint>
#include <memory>

namespace plx::Filters {
class Filter;
}

namespace plx::SDF {

class Obj;

// Wraps `input` (taken over; destroyed when the function raises) in the decoder that the
// filter name `filter_name` (a Name, or a reference to one) asks for and returns the new
// top of the chain, which owns everything below it.
//
// `decode_parms` is the filter's /DecodeParms entry; it counts only when it is a
// dictionary, otherwise every parameter takes its default. `stream` is the stream being
// decoded, or null (an inline image): it gives the image's /Width, /Height and colour
// space, its document and its raw data.
//
// Raises "Unknown filter" for an unknown name (names are case-sensitive), "CCITTFaxDecode
// Columns is negative", the object model's type error for a parameter of the wrong type,
// and what the decoders raise when they are built.
std::unique_ptr<Filters::Filter> StreamCreateDecodeFilter(const Obj& filter_name,
                                                          const Obj* decode_parms,
                                                          std::unique_ptr<Filters::Filter> input,
                                                          const Obj* stream);

// `input` (taken over) wrapped in the predictor that the dictionary `decode_parms` asks for
// (/Predictor 2: TIFF, 10 to 15: PNG), or `input` itself for any other /Predictor (absent,
// 1, or a number no predictor has).
std::unique_ptr<Filters::Filter>
StreamCreatePredictorFilter(const Obj& decode_parms, std::unique_ptr<Filters::Filter> input);

// How a JPEG 2000 image is to be decoded; the colour subsystem knows it from the image's
// colour space and /Decode array.
struct JPXDecodeParams {
    uint32_t components = UINT32_MAX; // all ones: not known
    uint32_t bits_per_component = 8;
    bool stripes = false; // deliver the coded components instead of composing RGB
};
// Answers the parameters of the JPEG 2000 image `stream`. Installed once at start-up, by
// the layer that knows colour spaces; without it every image gets the defaults above.
using JPXDecodeParamsProvider = JPXDecodeParams (*)(const Obj& stream);
void SetJPXDecodeParamsProvider(JPXDecodeParamsProvider provider);

} // namespace plx::SDF
