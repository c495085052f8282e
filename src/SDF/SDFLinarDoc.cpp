/*
 * Opens documents with the catalog check switched on, and frees the linearization data on
 * destruction.
 */
#include "SDF/SDFLinarDoc.h"

#include "Filters/Filter.h"
#include "SDF/Read/LinInfo.h"

namespace plx::SDF {

SDFLinarDoc::SDFLinarDoc(std::unique_ptr<Filters::Filter> input) : SDFDoc(std::move(input), true) {}

SDFLinarDoc::~SDFLinarDoc() {
    FreeLinearizationData();
}

} // namespace plx::SDF
