#pragma once

#include <vector>

namespace plx::SDF {

class Indirect;
class Name;
class Obj;

// The leaf pages of the page tree under `pages` (may be null), in order. Each node is
// entered once, so a tree that refers back to itself ends; pages that are not indirect
// objects are left out.
std::vector<Indirect*> CollectPageLeaves(Obj* pages);

// The value of `key` that `page` inherits through /Parent (not its own), or null. The
// walk up ends at a node met before and after kMaxInheritDepth levels.
Obj* FindInherited(Obj& page, const Name& key);

constexpr int kMaxInheritDepth = 256;

} // namespace plx::SDF
