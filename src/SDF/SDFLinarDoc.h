#pragma once

#include <cstdint>
#include <memory>

#include "SDF/SDFDoc.h"

namespace plx::SDF {

// The document that PDF documents opened from a path use: an SDFDoc opened with the test
// that its catalog has /Pages (a file whose catalog lacks it is repaired).
class SDFLinarDoc : public SDFDoc {
public:
    // Opens `input` (taken over); raises what SDFDoc raises.
    explicit SDFLinarDoc(std::unique_ptr<Filters::Filter> input);
    ~SDFLinarDoc() override;

    // The bytes that writing `entry` as a numbered object takes, measured without keeping
    // them; 0 when it cannot be written.
    uint64_t WriteObjectCounted(Indirect& entry);
};

namespace lindetail {

// The bytes that the objects first .. first + count - 1 take in the file just written:
// from the offset of the first to that of the next one, the last object of the table
// measured by writing it.
uint64_t GetObjRangeLength(SDFLinarDoc& doc, uint32_t first, uint32_t count);

} // namespace lindetail

} // namespace plx::SDF
