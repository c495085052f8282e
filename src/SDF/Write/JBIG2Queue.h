#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace plx::SDF {

class Indirect;

// Bi-level image XObjects waiting to be compressed as JBIG2 when their document is saved
// (JBIG2BatchCompress), with the document's settings for it.
struct JBIG2Queue {
    // The image streams, in order (entries of the document).
    std::vector<Indirect*> images;
    // Another representation of an image, by object number: the save keeps the smaller.
    std::map<uint32_t, uint32_t> alternatives;
    // How many images share one encoder run (at least 1 is used).
    int32_t batch_size = 1;
};

} // namespace plx::SDF
