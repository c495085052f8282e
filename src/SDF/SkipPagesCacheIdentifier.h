#pragma once

#include "SDF/CacheIdentifier.h"

namespace plx::SDF {

// The identifier of the page-number cache: rooted at the page tree, it skips page objects
// (dictionaries or streams whose /Type is /Page), so changes inside pages do not make the
// cache stale while changes to the tree's nodes do.
class SkipPagesCacheIdentifier : public CacheIdentifier {
public:
    using CacheIdentifier::CacheIdentifier;

    // A value that cannot be loaded is not skipped.
    void SkipObject(Indirect* obj, std::set<Indirect*>& skip) const override;
};

} // namespace plx::SDF
