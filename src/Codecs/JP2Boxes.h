#pragma once

#include <cstdint>
#include <vector>

namespace plx::Platform {

// The first image of a file of the JP2 family that the plain JP2 reader does not take: the
// code-stream of the first compositing layer of a JPX file (a contiguous code-stream box or
// a fragment table whose fragments lie in the same file), or the first frame of the first
// track of a Motion JPEG 2000 file. Read from the box structure alone; boxes that overrun
// their parent, fragments outside the file and nesting deeper than a few levels give no
// result.
struct JP2FamilyImage {
    std::vector<uint8_t> codestream;
    // The enumerated colour space of the first colour specification that applies (16 sRGB,
    // 17 greyscale, 18 sYCC, 12 CMYK, ...), 0 when none is given (always for a Motion
    // JPEG 2000 frame, whose colour is the code-stream's own).
    uint32_t enumerated_colour_space = 0;
};

// True with `out` filled for a JPX file (first compositing layer).
bool FindJPXCodeStream(const uint8_t* data, uint64_t size, JP2FamilyImage& out);
// True with `out` filled for a Motion JPEG 2000 file (first frame of the first track).
bool FindMJ2CodeStream(const uint8_t* data, uint64_t size, JP2FamilyImage& out);

} // namespace plx::Platform
