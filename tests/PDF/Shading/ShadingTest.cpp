/*
 * Writes shading dictionaries as PDF text into an ObjectFixture, wraps the resulting objects in
 * Shading handles and checks what the ShadingImpl behind them reports. Add and AddStream return an
 * object number, and Get turns that number back into the object a handle is built from. Handles
 * built from one object lead to one ShadingImpl, so comparing GetImpl pointers separates state
 * kept in a handle from state kept in the shared shading. Several tests take that pointer from a
 * temporary handle and go on using it, so the implementation has to outlive the handle. Most
 * failure checks name the failed condition's text as well as the message, so rewording either in
 * the library breaks them.
 */
#include "PDF/Shading.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PDF/ObjectFixture.h"
#include "PDF/Content/PatternColor.h"
#include "PDF/Shading/ShadingImpl.h"
#include "Support/Raises.h"

using plx::PDF::ColorSpace;
using plx::PDF::ColorValue;
using plx::PDF::Shading;
using plx::PDF::Shd::ShadingImpl;
using plx::test::ObjectFixture;

namespace {

// With /N 1 the function is linear between C0 and C1: at 0.25 it gives red 1 + 0.25 * (0 - 1) =
// 0.75, green 0 and blue 0.25.
const std::string kRedToBlue = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";

// The extra text lands inside the dictionary after the required entries, so a test can add
// optional keys without restating the rest.
std::string Axial(const std::string& extra = "") {
    return "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " + kRedToBlue +
           " " + extra + " >>";
}

} // namespace

TEST(ShadingTest, TypeIsTruncatedAndOnlyOneToSevenAreKnown) {
    ObjectFixture fx;
    // 2.9 has to be cut to 2, the axial type; rounding would give 3 and make it radial.
    const int axial = fx.Add("<< /ShadingType 2.9 /ColorSpace /DeviceRGB /Coords [0 0 1 1] "
                             "/Function " +
                             kRedToBlue + " >>");
    std::vector<int> unknown;
    // 0 and 8 sit just outside the known range, and 99999999999 does not fit in 32 bits, so it
    // must not wrap round into a known type. These dictionaries have no /Coords or /Function, yet
    // the type message is the one expected: the type is judged first.
    for (const char* type : {"0", "8", "-1", "99999999999"})
        unknown.push_back(
            fx.Add(std::string("<< /ShadingType ") + type + " /ColorSpace /DeviceRGB >>"));
    const int no_type = fx.Add("<< /ColorSpace /DeviceRGB >>");
    const int no_cs = fx.Add("<< /ShadingType 2 /Coords [0 0 1 1] /Function " + kRedToBlue + " >>");
    EXPECT_EQ(ShadingImpl::e_axial_shading, Shading(fx.Get(axial)).GetType());
    for (int num : unknown) EXPECT_RAISES(Shading s(fx.Get(num)), "false", "Unknown shading type.");
    EXPECT_RAISES(Shading s(fx.Get(no_type)), "false",
                  "The dictionary does not contain required key: ShadingType");
    // The colour space is asked for before any entry of the kind.
    EXPECT_RAISES(Shading s(fx.Get(no_cs)), "false",
                  "The dictionary does not contain required key: ColorSpace");
}

TEST(ShadingTest, EmptyHandleRaisesAndSharedHandlesShareOneShading) {
    // Building a handle from null does not raise; the handle tests false, and the error comes when
    // a getter is called on it.
    Shading empty(nullptr);
    EXPECT_FALSE(empty);
    EXPECT_RAISES(empty.GetType(), "mp_impl", "NULL Shading");
    EXPECT_RAISES(empty.GetBaseColorSpace(), "mp_impl", "NULL Shading");

    ObjectFixture fx;
    const int num = fx.Add(Axial());
    Shading a(fx.Get(num));
    // One handle is built from what Get returns and the other from its resolved object, so sharing
    // must not depend on which of the two a caller passes.
    Shading b(fx.Get(num)->Resolve());
    EXPECT_EQ(a.GetImpl(), b.GetImpl());
    EXPECT_EQ(ColorSpace::e_device_rgb, a.GetBaseColorSpace().GetType());
}

TEST(ShadingTest, DefaultColorSpaceOfOneHandleNeverReachesTheSharedShading) {
    ObjectFixture fx;
    const int num = fx.Add(Axial());
    Shading page_one(fx.Get(num));
    page_one.SetBaseColorSpace(ColorSpace::CreateDeviceCMYK());
    // The copy is made after the override is set and so carries it, while page_two is built from
    // the object again and must still see the dictionary's DeviceRGB.
    Shading copy = page_one;
    Shading page_two(fx.Get(num));
    EXPECT_EQ(page_one.GetImpl(), page_two.GetImpl());
    EXPECT_EQ(ColorSpace::e_device_cmyk, page_one.GetBaseColorSpace().GetType());
    EXPECT_EQ(ColorSpace::e_device_cmyk, copy.GetBaseColorSpace().GetType());
    EXPECT_EQ(ColorSpace::e_device_rgb, page_two.GetBaseColorSpace().GetType());
    EXPECT_EQ(ColorSpace::e_device_rgb, page_one.GetImpl()->GetBaseColorSpace().GetType());
    // An empty ColorSpace takes the override away, and the handle falls back to the shading's own
    // space.
    page_one.SetBaseColorSpace(ColorSpace());
    EXPECT_EQ(ColorSpace::e_device_rgb, page_one.GetBaseColorSpace().GetType());
}

TEST(ShadingTest, CommonEntriesAreReadAsGiven) {
    ObjectFixture fx;
    // The box has its corners in descending order (x 10 to 5, y 20 to 1) and the background has
    // components outside 0 to 1. Both must come back untouched, so code that uses them has to
    // order or clamp the values itself.
    const int full = fx.Add(Axial("/BBox [10 20 5 1] /Background [2 -1 0.5] /AntiAlias true"));
    const int bare = fx.Add(Axial());
    // Four components where DeviceRGB has three.
    const int bad_background = fx.Add(Axial("/Background [0 0 0 1]"));
    const ShadingImpl* s = Shading(fx.Get(full)).GetImpl();
    EXPECT_TRUE(s->HasBBox());
    const plx::PDF::Rect box = s->GetBBox();
    EXPECT_EQ(10, box.x1);
    EXPECT_EQ(20, box.y1);
    EXPECT_EQ(5, box.x2);
    EXPECT_EQ(1, box.y2);
    EXPECT_TRUE(s->HasBackground());
    const ColorValue bg = s->GetBackground();
    EXPECT_EQ(2, bg[0]);
    EXPECT_EQ(-1, bg[1]);
    EXPECT_EQ(0.5, bg[2]);
    EXPECT_TRUE(s->GetAntialias());

    const ShadingImpl* t = Shading(fx.Get(bare)).GetImpl();
    EXPECT_FALSE(t->HasBBox());
    // Without a /BBox the getter still returns a rectangle instead of raising, so only HasBBox
    // tells an absent box from a real one.
    EXPECT_EQ(0, t->GetBBox().x2);
    EXPECT_FALSE(t->HasBackground());
    EXPECT_FALSE(t->GetAntialias());

    // The component count is checked when the background is read, not when the shading is built:
    // construction succeeds and HasBackground is true even though GetBackground raises.
    const ShadingImpl* u = Shading(fx.Get(bad_background)).GetImpl();
    EXPECT_TRUE(u->HasBackground());
    EXPECT_RAISES(u->GetBackground(), "num_components == m_base_cs.GetComponentNum()",
                  "Invalid background color in shading dictionary");
}

TEST(ShadingTest, AxialAndRadialGiveTheirGeometryParametersAndColours) {
    ObjectFixture fx;
    const int axial = fx.Add(Axial());
    const int ranged = fx.Add(Axial("/Domain [0.2 0.8] /Extend [true false]"));
    // The function leaves out C0 and C1, whose defaults are 0 and 1, so the gray level equals the
    // input. The radial /Coords run x0 y0 r0 x1 y1 r1, and the negative start radius has to be
    // reported as -3, not rejected or made positive.
    const int radial = fx.Add("<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [1 2 -3 4 5 0] "
                              "/Function << /FunctionType 2 /Domain [0 1] /N 1 >> >>");
    // Neither /Domain nor /Extend is given, so this checks the defaults: parameters from 0 to 1
    // and no extension at either end.
    const ShadingImpl* a = Shading(fx.Get(axial)).GetImpl();
    EXPECT_EQ(0, a->GetParamStart());
    EXPECT_EQ(1, a->GetParamEnd());
    EXPECT_FALSE(a->IsExtendStart());
    EXPECT_FALSE(a->IsExtendEnd());
    double x0, y0, r0, x1, y1, r1;
    a->GetCoords(x0, y0, x1, y1);
    EXPECT_EQ(100, x1);
    ColorValue c;
    a->GetColor(0.25, c);
    EXPECT_EQ(0.75, c[0]);
    EXPECT_EQ(0, c[1]);
    EXPECT_EQ(0.25, c[2]);
    a->GetColor(3, c); // the function clips its input
    EXPECT_EQ(0, c[0]);
    EXPECT_EQ(1, c[2]);

    const ShadingImpl* b = Shading(fx.Get(ranged)).GetImpl();
    EXPECT_EQ(0.2, b->GetParamStart());
    EXPECT_EQ(0.8, b->GetParamEnd());
    EXPECT_TRUE(b->IsExtendStart());
    EXPECT_FALSE(b->IsExtendEnd());

    const ShadingImpl* r = Shading(fx.Get(radial)).GetImpl();
    EXPECT_EQ(ShadingImpl::e_radial_shading, r->GetType());
    r->GetCoords(x0, y0, r0, x1, y1, r1);
    EXPECT_EQ(-3, r0);
    EXPECT_EQ(0, r1);
    EXPECT_EQ(5, y1);
    r->GetColor(0.5, c);
    EXPECT_EQ(0.5, c[0]);
    // The overload with four arguments is the axial form without radii; a radial shading must
    // refuse it rather than drop its radii.
    EXPECT_RAISES(r->GetCoords(x0, y0, x1, y1), "false",
                  "GetCoords() can't be applied to this shading type");
}

TEST(ShadingTest, FunctionArrayAndFunctionBasedShadings) {
    ObjectFixture fx;
    // Each function yields a single component, so the array needs three of them to fill DeviceRGB.
    // One rises and the other falls, which shows the order is kept: at 0.25 the colour is 0.25,
    // 0.75, 0.25.
    const std::string one = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";
    const std::string two = "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>";
    const int array = fx.Add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] "
                             "/Function [" +
                             one + " " + two + " " + one + "] >>");
    const int calc = fx.AddStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{ mul }");
    // This /Domain is ordered xmin xmax ymin ymax, not as two corner points, so [1 2 3 4] means x
    // from 1 to 2 and y from 3 to 4.
    const int based2 = fx.Add("<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [1 2 3 4] "
                              "/Matrix [2 0 0 2 5 6] /Function " +
                              std::to_string(calc) + " 0 R >>");
    ColorValue c;
    Shading(fx.Get(array)).GetImpl()->GetColor(0.25, c);
    EXPECT_EQ(0.25, c[0]);
    EXPECT_EQ(0.75, c[1]);
    EXPECT_EQ(0.25, c[2]);

    const ShadingImpl* f = Shading(fx.Get(based2)).GetImpl();
    EXPECT_EQ(ShadingImpl::e_function_shading, f->GetType());
    // The point lies outside the shading's own /Domain, yet the result is the plain product 0.5 *
    // 0.25 = 0.125. GetColor does not clamp to that domain; keeping inside it is up to the caller.
    f->GetColor(0.5, 0.25, c);
    EXPECT_EQ(0.125, c[0]);
    double xmin, xmax, ymin, ymax;
    f->GetDomain(xmin, xmax, ymin, ymax);
    EXPECT_EQ(1, xmin);
    EXPECT_EQ(2, xmax);
    EXPECT_EQ(3, ymin);
    EXPECT_EQ(4, ymax);
    EXPECT_EQ(plx::Common::Matrix2D(2, 0, 0, 2, 5, 6), f->GetMatrix());
    EXPECT_RAISES(f->GetParamStart(), "false",
                  "GetParamStart() can't be applied to this shading type");
}

TEST(ShadingTest, FunctionCountsMustFitTheShadingAndItsColorSpace) {
    // One input and, with C0 and C1 left to their defaults, one output. Used alone or twice it
    // falls short of DeviceRGB's three components, and its single input does not suit a
    // function-based shading.
    const std::string gray = "<< /FunctionType 2 /Domain [0 1] /N 1 >>";
    struct Case {
        std::string body;
        const char* message;
    } cases[] = {
        // One output where the colour space reads three.
        {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function " + gray + " >>",
         "Bad Function entry in Type 2 shading"},
        {"<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [0 0 1 0 0 2] /Function [" + gray + " " +
             gray + "] >>",
         "Bad Function entry in Type 3 shading"},
        // A function-based shading passes two inputs.
        {"<< /ShadingType 1 /ColorSpace /DeviceGray /Function " + gray + " >>",
         "Bad Function entry in Type 1 shading"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ObjectFixture fx;
        const int num = fx.Add(c.body);
        EXPECT_RAISES_MSG(Shading s(fx.Get(num)), c.message);
    }
    ObjectFixture fx;
    // A function of two inputs where axial shadings pass one.
    const int two_in = fx.AddStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{ add }");
    const int axial = fx.Add("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] "
                             "/Function " +
                             std::to_string(two_in) + " 0 R >>");
    EXPECT_RAISES_MSG(Shading s(fx.Get(axial)), "Bad Function entry in Type 2 shading");
    const int no_function = fx.Add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] >>");
    // A missing function is reported as a missing key, not as a bad Function entry.
    EXPECT_RAISES(Shading s(fx.Get(no_function)), "false",
                  "The dictionary does not contain required key: Function");
}

TEST(ShadingTest, UnsupportedOperationsRaiseTheirFixedMessages) {
    ObjectFixture fx;
    const int num = fx.Add(Axial());
    ShadingImpl* s = Shading(fx.Get(num)).GetImpl();
    double d = 0;
    ColorValue c;
    std::vector<plx::PDF::Shd::GouraudMesh> meshes;
    // The lambdas capture by reference, so s, d, c and meshes must be declared before this table
    // and outlive it. One variable can stand in for every output argument because each call is
    // expected to raise. GetColor appears here in its form with two inputs; an axial shading
    // supports the form with one.
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"GetColor", [&] { s->GetColor(0.0, 0.0, c); }},
        {"GetCoords", [&] { s->GetCoords(d, d, d, d, d, d); }},
        {"GetDomain", [&] { s->GetDomain(d, d, d, d); }},
        {"GetMatrix", [&] { s->GetMatrix(); }},
        {"GetGouraudMesh", [&] { s->GetGouraudMesh(); }},
        {"GetGouraudMeshes",
         [&] { s->GetGouraudMeshes(meshes, plx::Common::Matrix2D(), plx::PDF::Rect(), 1, false); }},
    };
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        EXPECT_RAISES(op(), "false",
                      std::string(name) + "() can't be applied to this shading type");
    }
}

TEST(ShadingTest, ShadingPatternSharesItsShadingWithOtherHandles) {
    ObjectFixture fx;
    const int shading = fx.Add(Axial());
    // The pattern names the shading by indirect reference, so it and a handle built directly from
    // that object reach the same ShadingImpl.
    const int pattern = fx.Add("<< /PatternType 2 /Shading " + std::to_string(shading) +
                               " 0 R /Matrix [1 0 0 1 3 4] >>");
    const int no_shading = fx.Add("<< /PatternType 2 >>");
    plx::PDF::PatternColor p(fx.Get(pattern));
    EXPECT_EQ(plx::PDF::IPatternColor::e_shading, p.GetType());
    EXPECT_EQ(Shading(fx.Get(shading)).GetImpl(), p.GetShading().GetImpl());
    EXPECT_EQ(plx::Common::Matrix2D(1, 0, 0, 1, 3, 4), p.GetMatrix());
    // A page's default space reaches this pattern colour and its copies, not the shading.
    p.SetShadingColorSpace(ColorSpace::CreateDeviceCMYK());
    const plx::PDF::PatternColor copy = p;
    EXPECT_EQ(ColorSpace::e_device_cmyk, copy.GetShading().GetBaseColorSpace().GetType());
    EXPECT_EQ(ColorSpace::e_device_rgb, Shading(fx.Get(shading)).GetBaseColorSpace().GetType());
    EXPECT_RAISES(p.GetXStep(),
                  "m_type == e_colored_tiling_pattern || m_type == "
                  "e_uncolored_tiling_pattern",
                  "GetXStep() can't be applied to this type of pattern.");
    // A shading pattern without a /Shading entry fails while it is being constructed, not at the
    // first GetShading.
    EXPECT_RAISES(plx::PDF::PatternColor q(fx.Get(no_shading)), "false",
                  "The dictionary does not contain required key: Shading");
}
