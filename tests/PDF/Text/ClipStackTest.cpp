#include "PDF/Text/ClipStack.h"

#include <gtest/gtest.h>

using plx::PDF::ClipStack;
using plx::PDF::Rect;

namespace {

bool Same(const Rect& a, const Rect& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

} // namespace

TEST(ClipStackTest, ALevelLimitsUntilItIsRestored) {
    const Rect page(0, 0, 600, 800);
    ClipStack clips(page);
    clips.Save();
    clips.Intersect(Rect(100, 100, 200, 200));
    EXPECT_TRUE(Same(Rect(100, 100, 200, 200), clips.Top()));
    clips.Save();
    clips.SetTop(Rect(150, 150, 160, 160));
    clips.Restore();
    EXPECT_TRUE(Same(Rect(100, 100, 200, 200), clips.Top()));
    clips.Restore();
    clips.Restore(); // one more than was saved: the outermost level stays
    EXPECT_TRUE(Same(page, clips.Top()));
    EXPECT_EQ(1u, clips.GetHeldLevels());
}

// As the content reader does with its saved states, levels past kMaxLevels are counted:
// what is clipped within them limits the deepest level held until it is restored.
TEST(ClipStackTest, LevelsPastTheDeepestHeldAreCounted) {
    ClipStack clips(Rect(0, 0, 600, 800));
    for (size_t i = 1; i < ClipStack::kMaxLevels; ++i) clips.Save();
    clips.Intersect(Rect(0, 0, 300, 400));
    for (int i = 0; i < 1000000; ++i) clips.Save();
    EXPECT_EQ(ClipStack::kMaxLevels, clips.GetHeldLevels());
    clips.Intersect(Rect(0, 0, 100, 100));
    for (int i = 0; i < 1000000; ++i) clips.Restore();
    EXPECT_TRUE(Same(Rect(0, 0, 100, 100), clips.Top()));
    clips.Restore();
    EXPECT_TRUE(Same(Rect(0, 0, 600, 800), clips.Top()));
}
