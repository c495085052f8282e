#pragma once

namespace plx::SDF {

class Obj;

// Cuts every /Kids entry of the page tree under `pages` (may be null) that leads back to a
// node on the way down to it, the node itself or one of its ancestors, so that the tree a
// save writes is one that readers can walk to its end. The tree is walked in document
// order and each node keeps the place where the walk meets it first; a node met again
// elsewhere (a subtree that two parents share) keeps that place too, and is not walked
// again. Nodes that cannot be loaded are left alone. Returns whether an entry was cut;
// each cut marks its /Kids array's owner modified.
bool BreakPageTreeLoops(Obj* pages);

} // namespace plx::SDF
