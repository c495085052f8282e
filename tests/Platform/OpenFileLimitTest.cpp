/*
 * Checks that RaiseOpenFileLimit lifts the soft limit on open descriptors to a wanted count where
 * the hard limit allows it, and leaves a higher limit alone.
 */
#include "Platform/OpenFileLimit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace plx::Platform {
namespace {

rlim_t SoftLimit() {
    rlimit limit{};
    EXPECT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &limit));
    return limit.rlim_cur;
}

TEST(OpenFileLimitTest, RaisesTowardsTheCountAndNeverLowers) {
    rlimit limit{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &limit));
    const bool reachable = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= 2048;
    EXPECT_EQ(reachable, RaiseOpenFileLimit(2048));
    const rlim_t raised = SoftLimit();
    EXPECT_TRUE(raised == RLIM_INFINITY || raised >= 2048 || raised == limit.rlim_max);

    // A count below the present limit succeeds without changing it.
    EXPECT_TRUE(RaiseOpenFileLimit(16));
    EXPECT_EQ(raised, SoftLimit());
}

} // namespace
} // namespace plx::Platform
