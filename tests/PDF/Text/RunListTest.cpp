#include "PDF/Text/RunList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "PDF/Text/RunFixture.h"

namespace {

using plx::PDF::RunList;

// The element numbers of the runs, in order.
std::vector<uint64_t> Order(const RunList& runs) {
    std::vector<uint64_t> order;
    for (const auto& run : runs) order.push_back(run->element_index);
    return order;
}

} // namespace

TEST(RunListTest, RunsAddedAtEitherEndOrInsideKeepTheirOrder) {
    // Each step adds runs numbered from 1 on: F at the front, B at the end, M before the
    // middle run, and f / b three runs of another list moved in at the front / the end. A
    // list built from the front passes its first room many times over.
    struct Case {
        const char* name;
        std::string steps;
    } cases[] = {
        {"backwards", std::string(40, 'F')},
        {"forwards", std::string(40, 'B')},
        {"both ends and the middle", "BFBMFFMBFfFbMFFFFFFFFFFBM"},
        {"moved in at the front of an empty list", "fFFFFFb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunList runs;
        std::deque<uint64_t> expected;
        uint64_t next = 1;
        for (char step : c.steps) {
            if (step == 'f' || step == 'b') {
                RunList other;
                for (int i = 0; i < 3; ++i) {
                    other.push_back(plx::test::MakeRun(u"a", 0, 0, 1, 1, next));
                    expected.insert(step == 'f' ? expected.begin() + i : expected.end(), next++);
                }
                runs.insert(step == 'f' ? runs.begin() : runs.end(),
                            std::make_move_iterator(other.begin()),
                            std::make_move_iterator(other.end()));
            } else {
                const size_t at = step == 'F' ? 0 : step == 'B' ? runs.size() : runs.size() / 2;
                runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(at),
                            plx::test::MakeRun(u"a", 0, 0, 1, 1, next));
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), next++);
            }
            ASSERT_EQ(std::vector<uint64_t>(expected.begin(), expected.end()), Order(runs));
            ASSERT_EQ(expected.front(), runs.front()->element_index);
            ASSERT_EQ(expected.back(), runs[runs.size() - 1]->element_index);
        }
        runs.clear();
        EXPECT_TRUE(runs.empty());
    }
}
