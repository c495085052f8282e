/*
 * Tests the graphics state and the stack that saves it. A state holds its values together with a
 * list of the ids that were set, which FirstChange and NextChange walk. Copies are independent in
 * effect, and the stack relies on that: Push copies a state, and Pop returns to the one beneath
 * and keeps the dropped object for reuse.
 */
#include "PDF/Content/GStateImpl.h"

#include <gtest/gtest.h>

#include <vector>

#include "PDF/ColorSpace.h"
#include "PDF/Content/GStateStack.h"
#include "PDF/Content/SoftMask.h"

namespace {

using plx::Common::Matrix2D;
using plx::PDF::ColorSpace;
using plx::PDF::GState;
using plx::PDF::GStateImpl;
using plx::PDF::GStateStack;

// Returns the changed ids in list order; e_null marks the end and is also the upper bound of the
// ids.
std::vector<int32_t> Walk(const GStateImpl& gs) {
    std::vector<int32_t> ids;
    for (int32_t id = gs.FirstChange(); id != GState::e_null; id = gs.NextChange(id))
        ids.push_back(id);
    return ids;
}

TEST(GStateImplTest, DefaultsAndAnEmptyChangeList) {
    GStateImpl gs;
    EXPECT_TRUE(Walk(gs).empty());
    for (int32_t id = 0; id < GState::e_null; ++id) EXPECT_FALSE(gs.IsListed(id));
    EXPECT_EQ(1.0, gs.GetLineWidth());
    EXPECT_EQ(10.0, gs.GetMiterLimit());
    EXPECT_EQ(100.0, gs.GetHorizontalScale());
    EXPECT_TRUE(gs.IsTextKnockout());
    EXPECT_EQ(1, gs.GetBlendMode());
    EXPECT_EQ(GState::e_relative_colorimetric, gs.GetRenderingIntent());
    EXPECT_EQ(0.1, gs.GetSmoothnessTolerance());
    EXPECT_EQ(ColorSpace::e_device_gray, gs.GetFillColorSpace().GetType());
    EXPECT_FALSE(gs.GetFont());
    EXPECT_EQ(nullptr, gs.GetSoftMask());
    EXPECT_TRUE(gs.GetSoftMaskTransform() == Matrix2D(0, 0, 0, 0, 0, 0));
}

TEST(GStateImplTest, EachIdIsListedOnceAtItsFirstSetting) {
    GStateImpl gs;
    gs.SetLineWidth(2);
    gs.SetLineWidth(3);
    gs.SetFlatness(4);
    // New ids go to the front, and setting a listed one again neither repeats nor moves it.
    EXPECT_EQ((std::vector<int32_t>{GState::e_flatness, GState::e_line_width}), Walk(gs));
    gs.SetFont(plx::PDF::Font(), 12);
    EXPECT_TRUE(gs.IsListed(GState::e_font));
    // The size set along with the font is not listed under its own id.
    EXPECT_FALSE(gs.IsListed(GState::e_font_size));
    gs.ClearChangeList();
    EXPECT_TRUE(Walk(gs).empty());
    gs.SetStrokeColorSpace(ColorSpace::CreateDeviceRGB());
    // Setting the space also resets the colour, so both ids are listed, the colour last and
    // therefore in front.
    EXPECT_EQ((std::vector<int32_t>{GState::e_stroke_color, GState::e_stroke_cs}), Walk(gs));
}

TEST(GStateImplTest, TransformAttributeAndCTM) {
    GStateImpl gs;
    gs.Concat(2, 0, 0, 2, 0, 0);
    EXPECT_TRUE(gs.GetCTM() == Matrix2D(2, 0, 0, 2, 0, 0));
    // SetTransform replaces rather than adds: the scale by 2 is undone in the CTM before the
    // identity goes in.
    gs.SetTransform(Matrix2D());
    EXPECT_TRUE(gs.GetCTM() == Matrix2D());
    gs.Concat(1, 0, 0, 1, 5, 0);
    // ResetTransform clears the attribute only; the shift by 5 stays in the CTM.
    gs.ResetTransform();
    EXPECT_TRUE(gs.GetTransform() == Matrix2D());
    EXPECT_TRUE(gs.GetCTM() == Matrix2D(1, 0, 0, 1, 5, 0));
    // After the list is cleared the transform reads as the identity.
    gs.Concat(3, 0, 0, 3, 0, 0);
    gs.ClearChangeList();
    EXPECT_TRUE(gs.GetTransform() == Matrix2D());
    // A singular transform inverts to the identity: only the new matrix is concatenated.
    GStateImpl singular;
    singular.Concat(0, 0, 0, 0, 0, 0);
    singular.SetTransform(1, 0, 0, 1, 1, 1);
    EXPECT_TRUE(singular.GetCTM() == Matrix2D(0, 0, 0, 0, 0, 0));
}

TEST(GStateImplTest, CopiesShareTheDashArrayUntilOneSetsItsOwn) {
    GStateImpl a;
    a.SetDashPattern({3, 2}, 1);
    GStateImpl b(a);
    // The copy must get an array of its own here; writing into the shared one would change a as
    // well.
    b.SetDashPattern({5}, 0);
    std::vector<double> dashes;
    a.GetDashes(dashes);
    EXPECT_EQ((std::vector<double>{3, 2}), dashes);
    b.GetDashes(dashes);
    EXPECT_EQ((std::vector<double>{5}), dashes);
    a.SetSoftMask(nullptr);
    EXPECT_EQ(nullptr, a.GetSoftMask());
    EXPECT_TRUE(a.GetSoftMaskTransform() == Matrix2D(0, 0, 0, 0, 0, 0));
}

TEST(GStateStackTest, PushAndPopRestoreValuesAndRecycleStates) {
    GStateStack stack;
    const GStateImpl base;
    stack.Push(base);
    stack.GetCurrent()->SetLineWidth(2);
    stack.Push(*stack.GetCurrent());
    stack.GetCurrent()->SetLineWidth(5);
    stack.GetCurrent()->SetFlatness(3);
    stack.Pop();
    EXPECT_EQ(2, stack.GetCurrent()->GetLineWidth());
    // The flatness was set on the popped state, so the outer list does not have it.
    EXPECT_EQ((std::vector<int32_t>{GState::e_line_width}), Walk(*stack.GetCurrent()));

    for (int i = 0; i < 3; ++i) stack.Push(*stack.GetCurrent());
    for (int i = 0; i < 3; ++i) stack.Pop();
    const size_t pooled = stack.FreeCount();
    // The state popped earlier is reused by the first push and two more are allocated, so three
    // come back, not four.
    EXPECT_EQ(3u, pooled);
    stack.Push(*stack.GetCurrent());
    EXPECT_EQ(pooled - 1, stack.FreeCount()); // reused, nothing allocated
    stack.Clear();
    EXPECT_EQ(nullptr, stack.GetCurrent());
    EXPECT_EQ(0u, stack.Size());
}

} // namespace
