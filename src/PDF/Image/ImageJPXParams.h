#pragma once

#include "SDF/Objects/StreamCreateDecodeFilter.h"

namespace plx::PDF {

// How the JPEG 2000 image `stream` is to be decoded, from its colour space and /Decode
// (installed into the decode-filter factory at start-up): the component count of the
// space (1 without one); the stream's /BitsPerComponent for Indexed, Separation and
// DeviceN spaces, whose samples are palette indices or tints, else 8; and the coded
// components delivered as they are (not composed to RGB) when /Decode is present or the
// space is ICCBased. While the answer for a stream is being worked out (the colour space
// of an image without one is read from its code-stream), a nested request gets the
// defaults, so that no stream's filters can start the question again without end.
SDF::JPXDecodeParams ImageJPXDecodeParams(const SDF::Obj& stream);

} // namespace plx::PDF
