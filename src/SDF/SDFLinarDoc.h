#pragma once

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
};

} // namespace plx::SDF
