/*
 * Defines the row source's virtual destructor out of line, giving its vtable one home.
 */
#include "Filters/JP2Impl.h"

namespace plx::Filters {

JP2Impl::~JP2Impl() = default;

} // namespace plx::Filters
