#include "Common/Task.h"

namespace plx {

Task::~Task() = default;

} // namespace plx
