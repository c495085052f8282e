/*
 * Checks when optional content counts as visible: which dictionaries are accepted as groups, how
 * membership dictionaries combine group states, and how a context follows nested marked content. A
 * test calls Open to build a document with fixed object numbers, sets group states on m_ctx, then
 * evaluates a membership dictionary or pushes and pops marked content and asks the context. Open
 * has to come before any use of Obj, g1, g2 or g3, since m_file is empty until then.
 */
#include "PDF/OptionalContent/OCContext.h"

#include <gtest/gtest.h>

#include <string>

#include "PDF/OptionalContent/OCG.h"
#include "PDF/OptionalContent/OCMD.h"
#include "PDF/PdfFile.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "Support/PdfBuilder.h"

namespace {

using plx::PDF::OCContext;
using plx::PDF::OCG;
using plx::PDF::OCMD;
using plx::test::PdfBuilder;
using plx::test::PdfFile;

// Groups 3, 4 and 5 are listed in the catalog; 6 is a dictionary that is not. Objects from 7
// on are the `extra` bodies, in order.
class OCContextTest : public ::testing::Test {
protected:
    // The references written as numbers rest on the order of these calls: catalog 1, page tree 2,
    // groups 3 to 5, the stray one 6. A body added ahead of them would shift the numbers the tests
    // use.
    void Open(const std::vector<std::string>& extra) {
        PdfBuilder b;
        b.Add("<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [3 0 R 4 0 R 5 0 R] >> >>");
        b.Add("<< /Type /Pages /Kids [] /Count 0 >>");
        for (int i = 0; i < 3; ++i)
            b.Add("<< /Type /OCG /Name (g" + std::to_string(i + 1) + ") >>");
        b.Add("<< /Type /OCG /Name (stray) >>");
        for (const std::string& body : extra) b.Add(body);
        m_file = std::make_unique<PdfFile>(b.Build("/Root 1 0 R"));
    }
    plx::SDF::Obj* Obj(uint32_t num) { return m_file->Doc().GetSDFDoc().GetObj(num); }
    plx::SDF::Obj* g1() { return Obj(3); }
    plx::SDF::Obj* g2() { return Obj(4); }
    plx::SDF::Obj* g3() { return Obj(5); }

    std::unique_ptr<PdfFile> m_file;
    OCContext m_ctx;
};

TEST_F(OCContextTest, GroupsAreTheDictionariesTheCatalogLists) {
    Open({});
    EXPECT_TRUE(OCG::IsValid(g1()));
    EXPECT_TRUE(OCG::IsValid(g1()->Resolve()));
    EXPECT_FALSE(OCG::IsValid(Obj(6)));
    EXPECT_FALSE(OCG::IsValid(nullptr));
    EXPECT_FALSE(OCG::IsValid(Obj(1)));
}

TEST_F(OCContextTest, MembershipPoliciesAndExpressions) {
    // g1 ON, g2 OFF, g3 absent from the map (OFF).
    struct Case {
        const char* ocmd;
        bool visible;
    };
    // A usable /VE takes precedence over /OCGs: [/Not 5 0 R] with /OCGs 5 0 R is visible because
    // g3 is off, where /OCGs alone would hide it. An expression that cannot be used leaves the
    // decision to /OCGs and /P.
    const Case cases[] = {
        {"<< /Type /OCMD /OCGs [3 0 R 5 0 R] /P /AllOn >>", false},
        {"<< /Type /OCMD /OCGs [3 0 R 5 0 R] /P /AnyOn >>", true},
        {"<< /Type /OCMD /OCGs [3 0 R 5 0 R] >>", true}, // AnyOn by default
        {"<< /Type /OCMD /OCGs [4 0 R 5 0 R] /P /AnyOn >>", false},
        {"<< /Type /OCMD /OCGs [3 0 R 4 0 R] /P /AnyOff >>", true},
        {"<< /Type /OCMD /OCGs [3 0 R] /P /AnyOff >>", false},
        {"<< /Type /OCMD /OCGs [4 0 R 5 0 R] /P /AllOff >>", true},
        {"<< /Type /OCMD /OCGs 4 0 R /P /AllOff >>", true},
        {"<< /Type /OCMD /OCGs 4 0 R >>", false},
        {"<< /Type /OCMD /OCGs 6 0 R >>", true},             // not a group: visible
        {"<< /Type /OCMD /OCGs [6 0 R] /P /AllOn >>", true}, // no valid group
        {"<< /Type /OCMD >>", true},
        {"<< /Type /OCMD /VE [/Not 5 0 R] /OCGs 5 0 R >>", true},
        {"<< /Type /OCMD /VE [/And] /OCGs 4 0 R >>", false}, // malformed: /OCGs decides
        {"<< /Type /OCMD /VE [/Or 4 0 R [/And 3 0 R 3 0 R]] >>", true},
        {"<< /Type /OCMD /VE [/And 3 0 R 4 0 R] >>", false},
        {"<< /Type /OCMD /VE [/Xor 3 0 R] /OCGs 4 0 R >>", false},
        {"<< /Type /OCMD /VE [/Or 6 0 R] /OCGs 4 0 R >>", false}, // a non-group operand
    };
    std::vector<std::string> bodies;
    for (const Case& c : cases) bodies.push_back(c.ocmd);
    Open(bodies);
    m_ctx.SetState(g1(), true);
    m_ctx.SetState(g2(), false);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].ocmd);
        // Body i became object 7 + i: the first case is object 7, the eighteenth object 24.
        plx::SDF::Obj* ocmd = Obj(static_cast<uint32_t>(7 + i));
        ASSERT_TRUE(OCMD::IsOCMD(ocmd));
        EXPECT_EQ(cases[i].visible, OCMD(ocmd).IsVisible(m_ctx));
    }
}

TEST_F(OCContextTest, DeeplyNestedExpressionIsMalformedNotARecursion) {
    // A /VE that contains itself: the evaluation stops at its depth limit and /OCGs decides.
    Open({"<< /Type /OCMD /VE 8 0 R /OCGs 4 0 R >>", "[/Or 4 0 R 8 0 R]"});
    m_ctx.SetState(g1(), true);
    EXPECT_FALSE(OCMD(Obj(7)).IsVisible(m_ctx));
    // The answer would go to result; the false return reports that the expression could not be
    // evaluated.
    bool result = true;
    EXPECT_FALSE(OCMD::EvalVisibilityExpression(Obj(8), m_ctx, result));
}

TEST_F(OCContextTest, NestedMarkedContentInsideHiddenContentStaysHidden) {
    Open({});
    m_ctx.SetState(g1(), false);
    m_ctx.SetState(g2(), true);
    EXPECT_TRUE(m_ctx.GetElementVisibility());
    m_ctx.PushMarkedContent(g1());
    EXPECT_TRUE(m_ctx.IsInEffect());
    EXPECT_FALSE(m_ctx.GetElementVisibility());
    // g2 is on, but a level inside a hidden one does not show again. Once g2 is popped, g1 still
    // hides the content.
    m_ctx.PushMarkedContent(g2());
    EXPECT_FALSE(m_ctx.GetElementVisibility());
    m_ctx.PopMarkedContent();
    EXPECT_FALSE(m_ctx.GetElementVisibility());
    m_ctx.PopMarkedContent();
    EXPECT_FALSE(m_ctx.IsInEffect());
    EXPECT_TRUE(m_ctx.GetElementVisibility());
    // An unbalanced pop only restores the default.
    m_ctx.PopMarkedContent();
    EXPECT_TRUE(m_ctx.GetElementVisibility());
}

TEST_F(OCContextTest, PropertiesThatAreNoGroupTurnOptionalContentOff) {
    Open({});
    m_ctx.SetState(g1(), false);
    m_ctx.PushMarkedContent(g1());
    EXPECT_FALSE(m_ctx.IsCurrentlyVisible());
    m_ctx.PopMarkedContent();
    // Object 6 is no valid group, so pushing it leaves optional content out of effect and the
    // content shows.
    m_ctx.PushMarkedContent(Obj(6));
    EXPECT_FALSE(m_ctx.IsInEffect());
    EXPECT_TRUE(m_ctx.IsCurrentlyVisible());
}

TEST_F(OCContextTest, DrawModesDecideUnderOptionalContent) {
    Open({});
    m_ctx.SetState(g1(), false);
    m_ctx.SetState(g2(), true);
    // The modes are tried against the opposite state: e_all_on shows g1, which is off, and e_no_oc
    // hides g2, which is on. The reset in between drops g1's level, so the second check concerns
    // g2 alone.
    m_ctx.SetDrawMode(OCContext::e_all_on);
    m_ctx.PushMarkedContent(g1());
    EXPECT_TRUE(m_ctx.GetElementVisibility());
    m_ctx.ResetMarkedContent();
    m_ctx.SetDrawMode(OCContext::e_no_oc);
    m_ctx.PushMarkedContent(g2());
    EXPECT_FALSE(m_ctx.GetElementVisibility());
}

TEST_F(OCContextTest, MarkedContentDepthIsBoundedAndStaysBalanced) {
    Open({});
    m_ctx.SetState(g1(), false);
    m_ctx.PushMarkedContent(g1());
    const size_t extra = OCContext::kMaxMarkedContentDepth + 10;
    // Pushes past the limit still count, 11 of them here with g1's level included. Were they
    // dropped without a count, the pops below would use up g1's level and the content would show
    // too early.
    for (size_t i = 0; i < extra; ++i) m_ctx.PushMarkedContent(nullptr);
    EXPECT_EQ(extra + 1, m_ctx.GetMarkedContentDepth());
    for (size_t i = 0; i < extra; ++i) m_ctx.PopMarkedContent();
    // Still inside the first level.
    EXPECT_FALSE(m_ctx.GetElementVisibility());
    m_ctx.PopMarkedContent();
    EXPECT_TRUE(m_ctx.GetElementVisibility());
}

} // namespace
