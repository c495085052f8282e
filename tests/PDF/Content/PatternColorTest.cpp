/*
 * Tests PatternColor, which wraps a pattern object with a tag. The constructor works out the kind
 * from /PatternType and /PaintType; the tiling entries are looked up when their getter is called,
 * so missing ones raise only then. A getter that does not fit the kind raises a message with its
 * own name. Copies refer to the same object but keep separate tags.
 */
#include "PDF/Content/PatternColor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PDF/ObjectFixture.h"
#include "Support/Raises.h"

using plx::PDF::IPatternColor;
using plx::PDF::PatternColor;
using plx::test::ObjectFixture;

namespace {

// The four tiling getters report this same condition; only the message differs, by the getter's
// name.
const char* const kTilingCond =
    "m_type == e_colored_tiling_pattern || m_type == e_uncolored_tiling_pattern";

// Every getter of a kind that does not have it raises its own message.
void ExpectTilingGettersRaise(const PatternColor& p) {
    // Wrapped in lambdas so that each call runs inside EXPECT_RAISES and not while the list is
    // built.
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"GetTilingType", [&] { p.GetTilingType(); }},
        {"GetBBox", [&] { p.GetBBox(); }},
        {"GetXStep", [&] { p.GetXStep(); }},
        {"GetYStep", [&] { p.GetYStep(); }},
    };
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        EXPECT_RAISES(op(), kTilingCond,
                      std::string(name) + "() can't be applied to this type of pattern.");
    }
}

} // namespace

TEST(PatternColorTest, EmptyPatternColorHasNoKindAndIdentityMatrix) {
    PatternColor p;
    EXPECT_EQ(IPatternColor::e_null, p.GetType());
    EXPECT_FALSE(p.IsValid());
    EXPECT_EQ(nullptr, p.GetSDFObj());
    EXPECT_EQ(-1, p.GetTag());
    EXPECT_TRUE(p.GetMatrix().IsIdentity());
    EXPECT_RAISES(p.GetShading(), "m_type == e_shading",
                  "GetShading() can't be applied to this type of pattern.");
    ExpectTilingGettersRaise(p);
}

TEST(PatternColorTest, TilingPatternsAreClassifiedByPaintType) {
    ObjectFixture fx;
    // Fractions are cut off, so 1.7 and 1.2 both count as 1. An unknown paint type, or a pattern
    // type that is missing, gives e_null without raising.
    struct Case {
        std::string entries;
        IPatternColor::PatternType type;
    } cases[] = {
        {"/PatternType 1 /PaintType 2", IPatternColor::e_uncolored_tiling_pattern},
        {"/PatternType 1 /PaintType 1", IPatternColor::e_colored_tiling_pattern},
        {"/PatternType 1.7 /PaintType 1.2", IPatternColor::e_colored_tiling_pattern},
        {"/PatternType 1 /PaintType 3", IPatternColor::e_null},
        {"/PatternType 3", IPatternColor::e_null},
        {"/PaintType 1", IPatternColor::e_null},
    };
    std::vector<int> nums;
    for (const auto& c : cases) nums.push_back(fx.AddStream(c.entries, ""));
    const int no_paint_type = fx.AddStream("/PatternType 1", "");
    for (size_t i = 0; i < nums.size(); ++i) {
        SCOPED_TRACE(cases[i].entries);
        PatternColor p(fx.Get(nums[i]), 7);
        EXPECT_EQ(cases[i].type, p.GetType());
        // Having an object is enough to be valid; the kind may still be e_null.
        EXPECT_TRUE(p.IsValid());
        EXPECT_EQ(7, p.GetTag());
    }
    // Unlike an unknown /PaintType, a missing one raises, and already in the constructor.
    EXPECT_RAISES(PatternColor p(fx.Get(no_paint_type)), "false",
                  "The dictionary does not contain required key: PaintType");
}

TEST(PatternColorTest, TilingGettersReadTheirEntriesOnDemand) {
    ObjectFixture fx;
    const int full = fx.AddStream("/PatternType 1 /PaintType 1 /TilingType 3 /BBox [0 0 10 -5] "
                                  "/XStep 12 /YStep 8.5 /Matrix [2 0 0 2 10 20]",
                                  "");
    // Holds just what the constructor needs; the tiling getters below find their entries missing.
    const int bare = fx.AddStream("/PatternType 1 /PaintType 2", "");
    PatternColor p(fx.Get(full));
    EXPECT_EQ(2, p.GetTilingType());
    const plx::PDF::Rect box = p.GetBBox();
    EXPECT_EQ(10, box.x2);
    // The box comes back as written: y2 stays -5, below y1, and nothing is swapped.
    EXPECT_EQ(-5, box.y2);
    EXPECT_EQ(12, p.GetXStep());
    EXPECT_EQ(8.5, p.GetYStep());
    EXPECT_EQ(plx::Common::Matrix2D(2, 0, 0, 2, 10, 20), p.GetMatrix());
    EXPECT_RAISES(p.GetShading(), "m_type == e_shading",
                  "GetShading() can't be applied to this type of pattern.");

    PatternColor q(fx.Get(bare));
    // /Matrix is optional and defaults to the identity, while the entries tried next are required.
    EXPECT_TRUE(q.GetMatrix().IsIdentity());
    EXPECT_RAISES(q.GetTilingType(), "false",
                  "The dictionary does not contain required key: TilingType");
    EXPECT_RAISES(q.GetBBox(), "false", "The dictionary does not contain required key: BBox");
    EXPECT_RAISES(q.GetXStep(), "false", "The dictionary does not contain required key: XStep");

    for (int tiling : {1, 2, 4}) {
        ObjectFixture one;
        // A plain dictionary does as well as a stream here.
        const int num =
            one.Add("<< /PatternType 1 /PaintType 1 /TilingType " + std::to_string(tiling) + " >>");
        EXPECT_EQ(0, PatternColor(one.Get(num)).GetTilingType()) << tiling;
    }
}

TEST(PatternColorTest, CopiesAndSelfAssignmentKeepEverything) {
    ObjectFixture fx;
    const int num = fx.Add("<< /PatternType 1 /PaintType 1 /XStep 3 >>");
    PatternColor p(fx.Get(num), 4);
    // The reference makes p both source and target, so the assignment must not clear anything
    // before reading it.
    PatternColor& alias = p;
    p = alias;
    EXPECT_EQ(IPatternColor::e_colored_tiling_pattern, p.GetType());
    EXPECT_EQ(4, p.GetTag());
    PatternColor copy(p);
    // The tag belongs to each copy: 9 here leaves the 4 in p, while the copy still reads /XStep
    // from the shared object.
    copy.SetTag(9);
    EXPECT_EQ(fx.Get(num), copy.GetSDFObj());
    EXPECT_EQ(3, copy.GetXStep());
    EXPECT_EQ(9, copy.GetTag());
    EXPECT_EQ(4, p.GetTag());
}
