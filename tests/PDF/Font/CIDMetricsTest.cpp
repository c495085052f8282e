/*
 * Checks how CID widths and vertical metrics are read from the /W, /DW, /W2 and /DW2 entries of a
 * font dictionary. Metrics() parses dictionary text into a CIDMetrics, which the tests then query
 * by CID. The first /W group that covers a CID wins, and a CID outside the groups takes the
 * default. Groups that end early or hold the wrong kind of object raise while the CIDMetrics is
 * built.
 */
#include "PDF/Font/CIDMetrics.h"

#include <gtest/gtest.h>

#include "Support/ParseObj.h"
#include "Support/Raises.h"

namespace plx::PDF::Fnt {
namespace {

CIDMetrics Metrics(const std::string& dict) {
    return CIDMetrics(*test::ParseObj(dict));
}

TEST(CIDMetricsTest, WidthsFromGroupsOfBothFormsAndTheDefault) {
    const CIDMetrics none = Metrics("<< >>");
    EXPECT_EQ(1000, none.GetWidth(7));
    EXPECT_EQ(0, none.GetMaxWidth());

    // CIDs 1 and 2 come from a list, 10 to 20 share 300, and the second group for 5 loses to the
    // first. The maximum is therefore 600: neither the overridden 700 nor the default 900 counts.
    const CIDMetrics m = Metrics("<< /DW 900 /W [ 1 [500 600] 10 20 300 5 [400] 5 [700] ] >>");
    struct Case {
        uint32_t cid;
        int32_t width;
    };
    for (const Case& c : {Case{1, 500}, Case{2, 600}, Case{3, 900}, Case{10, 300}, Case{20, 300},
                          Case{21, 900}, Case{5, 400}}) {
        SCOPED_TRACE(c.cid);
        EXPECT_EQ(c.width, m.GetWidth(c.cid));
    }
    EXPECT_EQ(600, m.GetMaxWidth());
    EXPECT_EQ(900, m.GetDefaultWidth());
}

TEST(CIDMetricsTest, HugeRangesCostOneEntryAndEnd) {
    // 4294967295 is the largest uint32_t, so a loop counter stepping past it would wrap to 0. The
    // list that starts there cannot replace the 500 already given.
    const CIDMetrics m = Metrics("<< /W [ 0 4294967295 500 4294967295 [1 2 3] ] "
                                 "/W2 [ 0 4294967295 -900 250 800 ] >>");
    EXPECT_EQ(500, m.GetWidth(0));
    EXPECT_EQ(500, m.GetWidth(0xFFFFFFFF));
    EXPECT_EQ(-900, m.GetVertical(0x80000000).w1y);
}

TEST(CIDMetricsTest, GroupsCutShortOrOfTheWrongKindRaise) {
    EXPECT_RAISES(Metrics("<< /W [ 1 2 ] >>"), "index<size()",
                  "Array::GetAt - Index is out of range");
    EXPECT_RAISES(Metrics("<< /W [ 1 ] >>"), "index<size()",
                  "Array::GetAt - Index is out of range");
    EXPECT_RAISES(Metrics("<< /W2 [ 1 2 3 4 ] >>"), "index<size()",
                  "Array::GetAt - Index is out of range");
    EXPECT_RAISES_MSG(Metrics("<< /W [ 1 [ /A ] ] >>"),
                      "GetNumber() can't be invoked on Obj of this type.");
}

TEST(CIDMetricsTest, VerticalMetricsFromW2OrTheDefaults) {
    const CIDMetrics plain = Metrics("<< >>");
    const CIDMetrics::Vertical v = plain.GetVertical(3);
    EXPECT_EQ(500, v.vx);
    EXPECT_EQ(880, v.vy);
    EXPECT_EQ(-1000, v.w1y);

    const CIDMetrics m = Metrics("<< /W [ 7 [ 333 ] ] /DW2 [900 -1100] "
                                 "/W2 [ 1 [-1000 500 880 -900 400 800 1] ] >>");
    EXPECT_EQ(-1000, m.GetVertical(1).w1y);
    EXPECT_EQ(500, m.GetVertical(1).vx);
    EXPECT_EQ(880, m.GetVertical(1).vy);
    EXPECT_EQ(-900, m.GetVertical(2).w1y);
    EXPECT_EQ(400, m.GetVertical(2).vx);
    EXPECT_EQ(800, m.GetVertical(2).vy);
    EXPECT_EQ(-1100, m.GetVertical(3).w1y) << "an incomplete triple is ignored";
    EXPECT_EQ(900, m.GetVertical(7).vy);
    // Without a /W2 entry, vx is half the width: 333 / 2 truncates to 166.
    EXPECT_EQ(166, m.GetVertical(7).vx);
    EXPECT_EQ(-1000, Metrics("<< /DW2 [900] >>").GetVertical(1).w1y)
        << "/DW2 counts only with two numbers";
}

} // namespace
} // namespace plx::PDF::Fnt
