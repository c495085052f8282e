#include "SDF/SDFLinarDoc.h"

#include "Filters/Filter.h"

namespace plx::SDF {

SDFLinarDoc::SDFLinarDoc(std::unique_ptr<Filters::Filter> input) : SDFDoc(std::move(input), true) {}

SDFLinarDoc::~SDFLinarDoc() = default;

} // namespace plx::SDF
