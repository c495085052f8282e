#include "SDF/DocBase.h"

namespace plx::SDF {

DocBase::~DocBase() = default;

} // namespace plx::SDF
