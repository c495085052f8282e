#pragma once

#include <cstdint>

namespace plx::Platform {

// Makes sure the process may hold at least `count` files open at once by raising its soft
// limit towards `count` (never above the hard limit). A limit that is already as high or
// higher is left alone: the library never lowers it. True when the limit now allows
// `count` files.
bool RaiseOpenFileLimit(uint64_t count);

} // namespace plx::Platform
