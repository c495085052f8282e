/*
 * Tests GStateShadow, a state that answers from an attached source until a value is set on it, and
 * then answers that value itself without touching the source. Attach chooses the source and drops
 * what was set before. The first test walks through a few values by hand, the second drives a
 * table of setters and getters against one another, and the last follows the transformation, which
 * starts from the source's matrices.
 */
#include "PDF/Content/GStateShadow.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/ContentDoc.h"
#include "PDF/Font.h"
#include "PDF/Content/GStateImpl.h"
#include "PDF/Content/PatternColor.h"
#include "PDF/Content/SoftMask.h"
#include "SDF/Objects/Number.h"

namespace {

using plx::Common::Matrix2D;
using plx::PDF::ColorSpace;
using plx::PDF::ColorValue;
using plx::PDF::GState;
using plx::PDF::GStateImpl;
using plx::PDF::GStateShadow;
using plx::PDF::PatternColor;

std::string Text(const ColorValue& color) {
    std::ostringstream out;
    for (uint32_t i = 0; i < color.Size(); ++i) out << color[i] << ' ';
    return out.str();
}

std::string Text(const Matrix2D& m) {
    std::ostringstream out;
    out << m.m_a << ' ' << m.m_b << ' ' << m.m_c << ' ' << m.m_d << ' ' << m.m_h << ' ' << m.m_v;
    return out.str();
}

// One shadowed value: how to set it (to the source's value, or to the shadow's other one)
// and how to read it back as text.
struct Shadowed {
    const char* name;
    // False sets the source's value, true the shadow's; the two must read back as different text.
    std::function<void(GState&, bool shadows)> set;
    // Takes the base type, so one reader serves the source, the shadow and a lone state.
    std::function<std::string(GState&)> read;
};

// Serves numbers, flags and pointers; the overloads above win for colours and matrices because a
// plain function beats a template on an equal match. Streams print six significant digits by
// default, so the values in the table have to differ within those.
template <typename T> std::string Text(T value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

TEST(GStateShadowTest, OwnValuesHideTheSourceUntilTheNextAttach) {
    GStateImpl source;
    source.SetLineWidth(2.5);
    source.SetFont(plx::PDF::Font(), 9);
    source.SetStrokeColor(plx::PDF::ColorValue());
    GStateShadow shadow;
    shadow.Attach(&source);
    EXPECT_EQ(2.5, shadow.GetLineWidth());
    shadow.SetLineWidth(4);
    EXPECT_EQ(4, shadow.GetLineWidth());
    EXPECT_EQ(2.5, source.GetLineWidth());
    shadow.SetFont(plx::PDF::Font(), 12);
    EXPECT_EQ(12, shadow.GetFontSize());
    // A colour space set on the shadow does not reset the source's colour.
    shadow.SetStrokeColorSpace(ColorSpace::CreateDeviceRGB());
    // Comparing addresses shows that the shadow hands out the source's own colour and not a copy.
    EXPECT_EQ(&source.GetStrokeColor(), &shadow.GetStrokeColor());
    shadow.SetDashPattern({3, 2}, 1);
    std::vector<double> dashes;
    shadow.GetDashes(dashes);
    EXPECT_EQ((std::vector<double>{3, 2}), dashes);
    EXPECT_EQ(1, shadow.GetPhase());
    shadow.SetSoftMask(nullptr);
    // A null mask set on the shadow brings no transform of its own, so the source's is still
    // handed out.
    EXPECT_EQ(&source.GetSoftMaskTransform(), &shadow.GetSoftMaskTransform());

    GStateImpl other;
    shadow.Attach(&other);
    // The width of 4 and the dashes belonged to the old attachment, so the defaults of the new
    // source show.
    EXPECT_EQ(1, shadow.GetLineWidth());
    shadow.GetDashes(dashes);
    EXPECT_TRUE(dashes.empty());
}

// Every value that a shadow keeps: set on the shadow, it is answered by the shadow and by
// no other getter, and the source keeps its own; after the next Attach the source's is
// answered again.
TEST(GStateShadowTest, EachValueIsKeptApartFromTheSourceAndTheOthers) {
    plx::test::ContentDoc doc;
    // The group form is named by the literal number 6, which has to be the number the next stream
    // receives; an object added in between would shift it.
    const int mask_num = doc.Add("<< /S /Alpha /G 6 0 R >>");
    doc.AddStream("/Subtype /Form /Group << /S /Transparency >>", "");
    doc.Open("");
    const plx::PDF::SoftMask mask(doc.Obj(mask_num));
    ASSERT_TRUE(mask.IsValid());
    using plx::SDF::Number;
    // Four pairs, one for each object-valued row. The states are given plain pointers to them, so
    // the array has to outlive the states declared further down.
    Number objects[8] = {Number(1), Number(2), Number(3), Number(4),
                         Number(5), Number(6), Number(7), Number(8)};

    // Builds the setter and reader of one row from two member pointers. The inner lambdas capture
    // by copy because the parameters are gone once the builder returns. The calls go through
    // GState, so the same pair works on a state and on a shadow.
    const auto number = [](void (GState::*set)(double), double (GState::*get)() const,
                           double source, double shadow) {
        return std::make_pair(
            [=](GState& gs, bool shadows) { (gs.*set)(shadows ? shadow : source); },
            [=](GState& gs) { return Text((gs.*get)()); });
    };
    const auto integer = [](void (GState::*set)(int32_t), int32_t (GState::*get)() const,
                            int32_t source, int32_t shadow) {
        return std::make_pair(
            [=](GState& gs, bool shadows) { (gs.*set)(shadows ? shadow : source); },
            [=](GState& gs) { return Text((gs.*get)()); });
    };
    // Needs no values: the source gets false and the shadow true, which tells them apart whatever
    // the flag's default.
    const auto flag = [](void (GState::*set)(bool), bool (GState::*get)() const) {
        return std::make_pair([=](GState& gs, bool shadows) { (gs.*set)(shadows); },
                              [=](GState& gs) { return Text((gs.*get)()); });
    };
    const auto object = [&objects](void (GState::*set)(plx::SDF::Obj*),
                                   plx::SDF::Obj* (GState::*get)() const, int index) {
        // The index picks a pair: 0 uses objects 0 and 1, 3 uses 6 and 7. Since no two rows share
        // an object, an answer from the wrong field shows.
        plx::SDF::Obj* source = &objects[2 * index];
        plx::SDF::Obj* shadow = &objects[2 * index + 1];
        return std::make_pair(
            [=](GState& gs, bool shadows) { (gs.*set)(shadows ? shadow : source); },
            [=](GState& gs) { return Text(static_cast<const void*>((gs.*get)())); });
    };
    // Joins the name to the pair, storing both lambdas as std::function so that rows of different
    // kinds fit one vector.
    const auto row = [](const char* name, auto set_read) {
        return Shadowed{name, set_read.first, set_read.second};
    };
    const auto space = [](bool shadows) {
        return shadows ? ColorSpace::CreateDeviceCMYK() : ColorSpace::CreateDeviceRGB();
    };
    const auto color = [](bool shadows) {
        ColorValue value;
        value.Resize(shadows ? 2 : 1);
        value[0] = shadows ? 0.5 : 0.25;
        if (shadows) value[1] = 0.75;
        return value;
    };

    // The colour spaces come before the colours: a state's space resets its colour.
    const std::vector<Shadowed> rows = {
        {"transform", [](GState& gs, bool shadows) { gs.SetTransform(1, 0, 0, 1, shadows, 2); },
         [](GState& gs) { return Text(gs.GetTransform()); }},
        {"stroke colour space",
         [&](GState& gs, bool shadows) { gs.SetStrokeColorSpace(space(shadows)); },
         [](GState& gs) { return Text(gs.GetStrokeColorSpace().GetType()); }},
        {"fill colour space",
         [&](GState& gs, bool shadows) { gs.SetFillColorSpace(space(shadows)); },
         [](GState& gs) { return Text(gs.GetFillColorSpace().GetType()); }},
        {"stroke colour", [&](GState& gs, bool shadows) { gs.SetStrokeColor(color(shadows)); },
         [](GState& gs) { return Text(gs.GetStrokeColor()); }},
        {"fill colour", [&](GState& gs, bool shadows) { gs.SetFillColor(color(shadows)); },
         [](GState& gs) { return Text(gs.GetFillColor()); }},
        {"stroke pattern",
         [](GState& gs, bool shadows) { gs.SetStrokeColor(PatternColor(nullptr, 3 + shadows)); },
         [](GState& gs) { return Text(gs.GetStrokePattern().GetTag()); }},
        {"fill pattern",
         [](GState& gs, bool shadows) { gs.SetFillColor(PatternColor(nullptr, 5 + shadows)); },
         [](GState& gs) { return Text(gs.GetFillPattern().GetTag()); }},
        row("flatness", number(&GState::SetFlatness, &GState::GetFlatness, 2, 3)),
        row("line cap", integer(&GState::SetLineCap, &GState::GetLineCap, 1, 2)),
        row("line join", integer(&GState::SetLineJoin, &GState::GetLineJoin, 1, 2)),
        row("line width", number(&GState::SetLineWidth, &GState::GetLineWidth, 2.5, 4)),
        row("miter limit", number(&GState::SetMiterLimit, &GState::GetMiterLimit, 5, 6)),
        {"dash pattern",
         [](GState& gs, bool shadows) {
             gs.SetDashPattern(shadows ? std::vector<double>{3, 2} : std::vector<double>{1},
                               shadows ? 1 : 0.5);
         },
         [](GState& gs) {
             std::vector<double> dashes;
             gs.GetDashes(dashes);
             // Folds size, first dash and phase into one text: the source reads 1 1 0.5 and the
             // shadow 2 3 1.
             return Text(dashes.size()) + " " + Text(dashes.empty() ? 0 : dashes[0]) + " " +
                    Text(gs.GetPhase());
         }},
        row("char spacing", number(&GState::SetCharSpacing, &GState::GetCharSpacing, 1, 2)),
        row("word spacing", number(&GState::SetWordSpacing, &GState::GetWordSpacing, 3, 4)),
        row("horizontal scale",
            number(&GState::SetHorizontalScale, &GState::GetHorizontalScale, 50, 80)),
        row("leading", number(&GState::SetLeading, &GState::GetLeading, 11, 12)),
        {"font", [](GState& gs, bool shadows) { gs.SetFont(plx::PDF::Font(), shadows ? 12 : 9); },
         [](GState& gs) { return Text(gs.GetFontSize()); }},
        row("text render mode",
            integer(&GState::SetTextRenderMode, &GState::GetTextRenderMode, 3, 7)),
        row("text rise", number(&GState::SetTextRise, &GState::GetTextRise, 1.5, -2)),
        row("text knockout", flag(&GState::SetTextKnockout, &GState::IsTextKnockout)),
        row("rendering intent",
            integer(&GState::SetRenderingIntent, &GState::GetRenderingIntent, 2, 3)),
        row("blend mode", integer(&GState::SetBlendMode, &GState::GetBlendMode, 4, 5)),
        row("fill opacity", number(&GState::SetFillOpacity, &GState::GetFillOpacity, 0.3, 0.4)),
        row("stroke opacity",
            number(&GState::SetStrokeOpacity, &GState::GetStrokeOpacity, 0.6, 0.7)),
        row("alpha is shape", flag(&GState::SetAISFlag, &GState::GetAISFlag)),
        {"soft mask", [&](GState& gs, bool shadows) { gs.SetSoftMask(shadows ? nullptr : &mask); },
         [](GState& gs) {
             // The mask is recognised by its SDF object, so it does not matter whether the state
             // stores a SoftMask of its own.
             const plx::PDF::SoftMask* own = gs.GetSoftMask();
             return Text(static_cast<const void*>(own ? own->GetSDFObj() : nullptr));
         }},
        row("stroke overprint", flag(&GState::SetStrokeOverprint, &GState::GetStrokeOverprint)),
        row("fill overprint", flag(&GState::SetFillOverprint, &GState::GetFillOverprint)),
        row("overprint mode", integer(&GState::SetOverprintMode, &GState::GetOverprintMode, 0, 1)),
        row("auto stroke adjust", flag(&GState::SetAutoStrokeAdjust, &GState::GetAutoStrokeAdjust)),
        row("smoothness",
            number(&GState::SetSmoothnessTolerance, &GState::GetSmoothnessTolerance, 0.2, 0.3)),
        row("transfer", object(&GState::SetTransferFunct, &GState::GetTransferFunct, 0)),
        row("black generation", object(&GState::SetBlackGenFunct, &GState::GetBlackGenFunct, 1)),
        row("undercolour removal", object(&GState::SetUCRFunct, &GState::GetUCRFunct, 2)),
        row("halftone", object(&GState::SetHalftone, &GState::GetHalftone, 3)),
    };

    GStateImpl source;
    for (const Shadowed& value : rows) value.set(source, false);
    // Read only after all rows are set, because one setter can change another's value, as a colour
    // space does with its colour.
    std::vector<std::string> answers;
    for (const Shadowed& value : rows) answers.push_back(value.read(source));
    GStateShadow shadow;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // A fresh state shows what the second value reads as, which keeps the expected text
        // independent of the shadow.
        GStateImpl alone;
        rows[i].set(alone, true);
        const std::string own = rows[i].read(alone);
        // With equal texts the checks below would pass even if the shadow ignored the setter.
        ASSERT_NE(answers[i], own);

        // Attaching again drops the value of the row before, so the shadow holds one row's value
        // at a time.
        shadow.Attach(&source);
        rows[i].set(shadow, true);
        // Every reader runs after each set. With the stroke colour space set on the shadow, for
        // example, that row must read the new type while the stroke colour still gives the
        // source's answer.
        for (size_t j = 0; j < rows.size(); ++j) {
            SCOPED_TRACE(rows[j].name);
            EXPECT_EQ(j == i ? own : answers[j], rows[j].read(shadow));
            EXPECT_EQ(answers[j], rows[j].read(source));
        }
        // Attaching the same source once more has to be enough to bring its answer back.
        shadow.Attach(&source);
        EXPECT_EQ(answers[i], rows[i].read(shadow));
    }
}

TEST(GStateShadowTest, TransformationStartsFromTheSources) {
    GStateImpl source;
    source.Concat(2, 0, 0, 2, 0, 0);
    GStateShadow shadow;
    // The second argument gives the shadow its starting CTM, here the scale by 2; setting the
    // identity then undoes the source's transform and leaves the identity.
    shadow.Attach(&source, &source.GetCTM());
    shadow.SetTransform(1, 0, 0, 1, 0, 0);
    EXPECT_TRUE(shadow.GetCTM() == Matrix2D());
    // Resetting goes back to the source's transform, not to the identity as in GStateImpl.
    shadow.ResetTransform();
    EXPECT_TRUE(shadow.GetTransform() == source.GetTransform());

    // Nothing of an earlier attachment carries over into the next one.
    GStateImpl next;
    next.Concat(1, 0, 0, 1, 3, 4);
    shadow.Attach(&next, &next.GetCTM());
    shadow.Concat(1, 0, 0, 1, 1, 1);
    // The shift by (1, 1) is added to the (3, 4) given at Attach, making (4, 5); the earlier scale
    // by 2 plays no part.
    EXPECT_TRUE(shadow.GetCTM() == Matrix2D(1, 0, 0, 1, 4, 5));
    EXPECT_TRUE(next.GetCTM() == Matrix2D(1, 0, 0, 1, 3, 4));
}

} // namespace
