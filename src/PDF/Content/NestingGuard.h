#pragma once

#include "Common/Exception.h"

namespace plx::PDF {

// Counts the builds of one kind of resource open on this thread (colour spaces build the
// spaces they contain, stitching functions their pieces) and refuses to go deeper than
// `limit`, so that an object that contains itself raises instead of recursing without end.
// `depth` is a thread_local counter of the kind; the guard undoes its step on leaving.
class NestingGuard {
public:
    NestingGuard(int& depth, int limit, const char* message) : m_depth(depth) {
        PLX_VERIFY_AS(depth < limit, "nesting<kMaxNesting", "%s", message);
        ++m_depth;
    }
    ~NestingGuard() { --m_depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int& m_depth;
};

} // namespace plx::PDF
