/*
 * Checks the colour space handle and the factory behind it: how PDF objects are classified, which
 * space each one builds, and what a handle does when it is empty, copied or shared. Most tests
 * build a small name or array, wrap it in a handle and compare type, component count and converted
 * values. Objects added to a TestDoc go through that document's shared resource cache, so handles
 * on one object share one space, while a free-standing object gives each new handle its own.
 * Device spaces made without an object come from a table of predefined spaces that can be
 * destroyed and rebuilt.
 */
#include "PDF/ColorSpace.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PDF/Color/ColorSpaceImpl.h"
#include "PDF/Color/PredefinedColorSpaces.h"
#include "PDF/ColorValue.h"
#include "PDF/Color/RenderingIntent.h"
#include "SDF/Objects/Array.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Number.h"
#include "SDF/SharedResource.h"
#include "SDF/SharedResourceCache.h"
#include "Support/Raises.h"
#include "Support/TestDoc.h"

using plx::PDF::ColorSpace;
using plx::PDF::ColorValue;
using plx::PDF::Color::ColorSpaceImpl;
using plx::PDF::Color::PredefinedColorSpaces;
using plx::test::TestDoc;
using namespace plx::SDF;

namespace {

// The first name is the family and later ones are its operands, so {"Pattern", "DeviceRGB"}
// describes a pattern space over RGB.
std::unique_ptr<Array> MakeArray(std::initializer_list<const char*> names) {
    auto array = std::make_unique<Array>();
    for (const char* name : names) array->PushBackName(name);
    return array;
}

} // namespace

TEST(ColorSpaceTest, EmptyHandleRaisesOnEveryOperation) {
    // The cast fixes the argument type, so this is the constructor for objects given a null one,
    // and it must not raise.
    ColorSpace empty(static_cast<Obj*>(nullptr));
    EXPECT_FALSE(empty);
    ColorSpace copy = empty;
    EXPECT_FALSE(copy);
    ColorValue color;
    std::vector<double> low, range;
    uint8_t row[4] = {};
    // The lambdas capture by reference, so color, low, range and row have to outlive the loop that
    // runs them.
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"GetType", [&] { empty.GetType(); }},
        {"GetComponentNum", [&] { empty.GetComponentNum(); }},
        {"InitColor", [&] { empty.InitColor(color); }},
        {"InitComponentRanges", [&] { empty.InitComponentRanges(low, range); }},
        {"Convert2Gray", [&] { empty.Convert2Gray(color, color); }},
        {"Convert2RGB", [&] { empty.Convert2RGB(color, color); }},
        {"Convert2CMYK row", [&] { empty.Convert2CMYK(row, 4, row); }},
        {"GetBaseColorSpace", [&] { empty.GetBaseColorSpace(); }},
        {"SetAlternateColorSpace", [&] { empty.SetAlternateColorSpace(ColorSpace()); }},
        {"GetHighVal", [&] { empty.GetHighVal(); }},
    };
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        // All of these fail on the same check of the handle, whatever arguments they were given.
        EXPECT_RAISES(op(), "mp_impl", "NULL ColorSpace");
    }
}

// Names are classified exactly as written (the families themselves are checked through
// the spaces the factory builds from them, below); dictionaries by /Type, and profile
// streams as ICC-based.
TEST(ColorSpaceTest, ClassifiesNamesArraysDictionariesAndProfileStreams) {
    // One wrong letter case or a trailing blank makes a name unknown. In the array only the first
    // element decides the family, so the valid "DeviceRGB" behind it does not help.
    for (const char* text : {"Foo", "devicergb", "DeviceRGB "}) {
        SCOPED_TRACE(text);
        Name name(text);
        EXPECT_EQ(ColorSpace::e_null, ColorSpaceImpl::GetTypeFromObj(&name));
        auto array = MakeArray({text, "DeviceRGB"});
        EXPECT_EQ(ColorSpace::e_null, ColorSpaceImpl::GetTypeFromObj(array.get()));
    }
    // A null object is classified as e_null and does not raise.
    EXPECT_EQ(ColorSpace::e_null, ColorSpaceImpl::GetTypeFromObj(nullptr));

    // The /N entry says nothing about the kind: the first dictionary is Lab by its /Type although
    // it has /N 3, and the second, with /N alone, is e_null.
    Dict dict;
    dict.PutNumber(e_N, 3);
    dict.PutName(e_Type, "Lab");
    EXPECT_EQ(ColorSpace::e_lab, ColorSpaceImpl::GetTypeFromObj(&dict));
    Dict no_names;
    no_names.PutNumber(e_N, 3);
    EXPECT_EQ(ColorSpace::e_null, ColorSpaceImpl::GetTypeFromObj(&no_names));

    TestDoc doc;
    // The same /N 3 that gave e_null in a plain dictionary now gives ICC, because it belongs to a
    // stream. The stream is passed as an indirect object, so the classifier has to look through
    // the reference.
    auto profile = std::make_unique<Dict>();
    profile->PutNumber(e_N, 3);
    Indirect* stream = doc.Add(1, new FileStream(std::move(profile), 0, 1, 0, false));
    EXPECT_EQ(ColorSpace::e_icc, ColorSpaceImpl::GetTypeFromObj(stream));

    // An array that starts with something other than a name does not come back as e_null. Reading
    // the name raises, so callers have to expect an exception as well as the null type.
    Array numbered;
    numbered.PushBackNumber(1);
    EXPECT_RAISES(ColorSpaceImpl::GetTypeFromObj(&numbered), "false",
                  "GetName() can't be invoked on Obj of this type.");
}

// Every spelling of a device family, as a name or as an array, gives a space that
// converts as that family does: a quarter gray, pure red and full black.
TEST(ColorSpaceTest, FactoryBuildsDeviceAndPatternSpacesFromNamesAndArrays) {
    // Only the first comps entries of color count; the rest are zero. A gray of 0.25 gives black 1
    // - 0.25 = 0.75, pure red gives its weight 0.299 as gray, and full black ink gives gray 0.
    struct Case {
        const char* family;
        ColorSpace::Type type;
        int32_t comps;
        double color[4];
        double gray;       // Convert2Gray of `color`
        double cmyk_black; // the black component of Convert2CMYK of `color`
    } cases[] = {
        {"DeviceGray", ColorSpace::e_device_gray, 1, {0.25}, 0.25, 0.75},
        {"G", ColorSpace::e_device_gray, 1, {0.25}, 0.25, 0.75},
        {"DeviceRGB", ColorSpace::e_device_rgb, 3, {1, 0, 0}, 0.299, 0},
        {"RGB", ColorSpace::e_device_rgb, 3, {1, 0, 0}, 0.299, 0},
        {"DeviceCMYK", ColorSpace::e_device_cmyk, 4, {0, 0, 0, 1}, 0, 1},
        {"CMYK", ColorSpace::e_device_cmyk, 4, {0, 0, 0, 1}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        Name name(c.family);
        auto array = MakeArray({c.family});
        // The name and the one-element array must behave alike, so both run through the same
        // checks.
        for (Obj* obj : {static_cast<Obj*>(&name), static_cast<Obj*>(array.get())}) {
            EXPECT_EQ(c.type, ColorSpaceImpl::GetTypeFromObj(obj));
            ColorSpace cs(obj);
            EXPECT_EQ(c.type, cs.GetType());
            EXPECT_EQ(c.comps, cs.GetComponentNum());
            // The space keeps a pointer to the object it was built from, not a copy, so name and
            // array are declared before cs and outlive it.
            EXPECT_EQ(obj, cs.GetImpl()->GetSDFObj());
            ColorValue in, out;
            for (size_t i = 0; i < 4; ++i) in[i] = c.color[i];
            cs.Convert2Gray(in, out);
            EXPECT_NEAR(c.gray, out[0], 1e-9);
            cs.Convert2CMYK(in, out);
            EXPECT_NEAR(c.cmyk_black, out[3], 1e-9);
        }
    }
    Name pattern("Pattern");
    ColorSpace cs(&pattern);
    EXPECT_EQ(ColorSpace::e_pattern, cs.GetType());
    // Zero is a valid count here, so code that divides a row length by the component count must
    // handle pattern spaces apart.
    EXPECT_EQ(0, cs.GetComponentNum());
}

TEST(ColorSpaceTest, FactoryRaisesForUnknownKinds) {
    for (const char* family : {"Foo", "devicergb"}) {
        SCOPED_TRACE(family);
        auto array = MakeArray({family, "DeviceRGB"});
        // The classifier answers e_null for these names without complaint; it is the building step
        // that turns an unknown kind into an exception, both in the factory and in the handle's
        // constructor.
        EXPECT_RAISES(ColorSpaceImpl::Create(array.get()), "false", "Unknown color space.");
        EXPECT_RAISES(ColorSpace cs(array.get()), "false", "Unknown color space.");
    }
    // An empty array fails earlier, when its first element is fetched, so the array's own range
    // message appears and not "Unknown color space.".
    Array empty;
    EXPECT_RAISES(ColorSpace cs(&empty), "index<size()", "Array::GetAt - Index is out of range");
}

TEST(ColorSpaceTest, UnsupportedOperationsRaiseTheirOwnMessage) {
    Name rgb_name("DeviceRGB");
    std::unique_ptr<ColorSpaceImpl> rgb = ColorSpaceImpl::Create(&rgb_name);
    ColorValue color;
    // Each label is also used to build the expected message, so it must be spelled exactly like
    // the method: "IsAll" becomes "IsAll() can't be applied to this type of color space.".
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"GetHighVal", [&] { rgb->GetHighVal(); }},
        {"GetLookupTable", [&] { rgb->GetLookupTable(); }},
        {"GetBaseColor", [&] { rgb->GetBaseColor(0, color); }},
        {"GetBaseCompNum", [&] { rgb->GetBaseCompNum(); }},
        {"GetTintFunction", [&] { rgb->GetTintFunction(); }},
        {"IsAll", [&] { rgb->IsAll(); }},
        {"IsNone", [&] { rgb->IsNone(); }},
    };
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        EXPECT_RAISES(op(), "false",
                      std::string(name) + "() can't be applied to this type of color space.");
    }
}

TEST(ColorSpaceTest, DeviceSpacesKeepTheBaseDefaults) {
    ColorSpace gray = ColorSpace::CreateDeviceGray();
    // A device space has no alternate and no base. Both setters accept a value without raising and
    // drop it, so the getters still return an empty handle.
    EXPECT_FALSE(gray.GetAlternateColorSpace());
    gray.SetAlternateColorSpace(ColorSpace::CreateDeviceRGB());
    EXPECT_FALSE(gray.GetAlternateColorSpace());
    gray.SetBaseColorSpace(ColorSpace::CreateDeviceRGB());
    EXPECT_FALSE(gray.GetBaseColorSpace());
    // Null is a normal answer here, so callers must test the pointer before they index it.
    EXPECT_EQ(nullptr, gray.GetImpl()->GetProcessColorantIndices());
    EXPECT_EQ(nullptr, gray.GetImpl()->GetColorantProcessChannels());
}

TEST(ColorSpaceTest, PatternSpaceHoldsItsUnderlyingSpaceAndConvertsNothing) {
    auto array = MakeArray({"Pattern", "DeviceRGB"});
    ColorSpace pattern(array.get());
    EXPECT_EQ(ColorSpace::e_pattern, pattern.GetType());
    EXPECT_EQ(0, pattern.GetComponentNum());
    ASSERT_TRUE(pattern.GetBaseColorSpace());
    EXPECT_EQ(ColorSpace::e_device_rgb, pattern.GetBaseColorSpace().GetType());

    ColorValue color;
    for (size_t i = 0; i < 4; ++i) color[i] = 0.25 * i;
    // out starts as 0, 0.25, 0.5, 0.75 and must still hold that after InitColor and three
    // conversions. A device InitColor would have changed it: gray sets the first component, RGB
    // the first three.
    ColorValue out = color;
    pattern.InitColor(out);
    pattern.Convert2Gray(color, out);
    pattern.Convert2RGB(color, out);
    pattern.Convert2CMYK(color, out);
    // The byte rows are converted in place, so a pattern space that wrote anything would change
    // the values 1 to 4.
    uint8_t row[4] = {1, 2, 3, 4};
    pattern.Convert2RGB(row, 4, row);
    pattern.Convert2CMYK(row, 4, row);
    pattern.GetImpl()->Convert2Gray(row, 4, row);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(0.25 * i, out[i]);
    EXPECT_EQ(1, row[0]);
    EXPECT_EQ(4, row[3]);

    // Unlike a device space, a pattern space does take a new base: CMYK replaces the RGB it was
    // built with.
    pattern.SetBaseColorSpace(ColorSpace::CreateDeviceCMYK());
    EXPECT_EQ(ColorSpace::e_device_cmyk, pattern.GetBaseColorSpace().GetType());
    Name bare("Pattern");
    EXPECT_FALSE(ColorSpace(&bare).GetBaseColorSpace());

    // The underlying space is built together with the pattern, so an unknown name inside it fails
    // at construction and not at the first GetBaseColorSpace.
    auto bad = MakeArray({"Pattern", "Foo"});
    EXPECT_RAISES(ColorSpace cs(bad.get()), "false", "Unknown color space.");
}

TEST(ColorSpaceTest, HandlesOfOneDocumentObjectShareOneSpace) {
    TestDoc doc;
    Indirect* obj = doc.Add(1, MakeArray({"Pattern", "DeviceGray"}).release());
    ColorSpace a(obj);
    ColorSpace b(obj);
    // One handle comes through the indirect object and one through the array it resolves to. Both
    // must find the same cached space, or one document object would end up with two.
    ColorSpace c(obj->Resolve());
    EXPECT_EQ(a.GetImpl(), b.GetImpl());
    EXPECT_EQ(a.GetImpl(), c.GetImpl());
    EXPECT_EQ(ColorSpace::e_device_gray, a.GetBaseColorSpace().GetType());
}

TEST(ColorSpaceTest, SpaceWithoutDocumentBelongsToItsHandles) {
    Name name("DeviceCMYK");
    // The first handle lives on the heap so that it can be destroyed before the others.
    auto first = std::make_unique<ColorSpace>(&name);
    ColorSpace second(&name);
    EXPECT_NE(first->GetImpl(), second.GetImpl());
    // The copy must be taken before the reset, since from then on it is the only handle that keeps
    // the first space alive.
    ColorSpace copy = *first;
    first.reset();
    EXPECT_EQ(4, copy.GetComponentNum()); // still alive through the copy
}

namespace {

// A shared resource that is no colour space, used to fill the cache entry of an object that reads
// as one. GetSDFObj is its only link to that object, as the insertion below is given nothing but
// the resource.
class NotAColorSpace : public SharedResource {
public:
    explicit NotAColorSpace(Obj* obj) : mp_obj(obj) {}
    Obj* GetSDFObj() const override { return mp_obj; }

private:
    Obj* mp_obj;
};

} // namespace

TEST(ColorSpaceTest, CachedResourceOfAnotherKindIsCorrupt) {
    TestDoc doc;
    Indirect* obj = doc.Add(1, new Name("DeviceRGB"));
    SharedResourcePtr other;
    // The entry has to be in place before the handle is built. The constructor then finds a
    // resource of the wrong kind for its object and must raise instead of casting it to a colour
    // space.
    ASSERT_TRUE(SharedResourceCache::Insert(other, new NotAColorSpace(obj)));
    EXPECT_RAISES_MSG(ColorSpace cs(obj), "Corrupt CS");
}

TEST(ColorSpaceTest, SelfReferencingSpaceRaisesInsteadOfRecursing) {
    TestDoc doc;
    // The object is added empty because the array needs a reference to it. Setting the array as
    // its content closes the loop: object 1 becomes a pattern over object 1.
    Indirect* obj = doc.Add(1, nullptr);
    auto array = MakeArray({"Pattern"});
    array->PushBack(obj);
    obj->SetObj(array.release(), true);
    // Building the underlying space leads back to object 1 each time, so only the nesting limit
    // ends the recursion before the stack runs out.
    EXPECT_RAISES(ColorSpace cs(obj), "nesting<kMaxNesting", "Color spaces are nested too deeply.");
    // Nothing half-built was left in the cache.
    EXPECT_EQ(0u, doc.GetSharedResourceCache()->Size());
}

TEST(ColorSpaceTest, PredefinedSpacesAreBorrowedAndShared) {
    PredefinedColorSpaces::CreateIfMissing();
    // types and makers are parallel: entry i of one is the type expected from entry i of the
    // other.
    ColorSpace::Type types[] = {ColorSpace::e_device_gray, ColorSpace::e_device_rgb,
                                ColorSpace::e_device_cmyk};
    ColorSpace (*makers[])() = {&ColorSpace::CreateDeviceGray, &ColorSpace::CreateDeviceRGB,
                                &ColorSpace::CreateDeviceCMYK};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Kept after the handles are gone, but only compared and never dereferenced.
        ColorSpaceImpl* impl = nullptr;
        {
            ColorSpace first = makers[i]();
            ColorSpace second = makers[i]();
            // Default construction followed by assignment exercises the assignment operator and
            // not the copy constructor.
            ColorSpace copy;
            copy = first;
            EXPECT_EQ(first.GetImpl(), second.GetImpl());
            EXPECT_EQ(first.GetImpl(), copy.GetImpl());
            EXPECT_EQ(types[i], first.GetType());
            impl = first.GetImpl();
        }
        // Dropping every handle deleted nothing: the same space is handed out again.
        ColorSpace again = makers[i]();
        EXPECT_EQ(impl, again.GetImpl());
        EXPECT_EQ(types[i], again.GetType());
    }
    // The predefined pattern space is fetched from the table by index and is bare, with no
    // underlying space.
    ColorSpace pattern =
        PredefinedColorSpaces::Get().GetColorSpace(PredefinedColorSpaces::e_pattern);
    EXPECT_EQ(ColorSpace::e_pattern, pattern.GetType());
    EXPECT_FALSE(pattern.GetBaseColorSpace());
}

TEST(ColorSpaceTest, PredefinedTableIsRebuiltOnRequestAfterRelease) {
    // No handle on a predefined space may be in use across this call, because handles only borrow
    // those spaces. The handles made below are temporaries and end with their statements.
    PredefinedColorSpaces::Destroy();
    PredefinedColorSpaces::Destroy(); // without a table nothing happens
    // The creating function rebuilds the missing table by itself.
    EXPECT_EQ(ColorSpace::e_device_rgb, ColorSpace::CreateDeviceRGB().GetType());
    PredefinedColorSpaces::CreateIfMissing(); // already there: kept
    EXPECT_EQ(ColorSpace::e_device_gray, ColorSpace::CreateDeviceGray().GetType());
}

TEST(RenderingIntentTest, NamesMapToCodesExactly) {
    // The four exact names give 0 to 3. A wrong case, a trailing blank, an empty name and null all
    // give 4 and do not raise.
    struct Case {
        const char* name;
        int32_t code;
    } cases[] = {
        {"AbsoluteColorimetric", 0}, {"RelativeColorimetric", 1},
        {"Saturation", 2},           {"Perceptual", 3},
        {"perceptual", 4},           {"", 4},
        {"Perceptual ", 4},          {nullptr, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(c.code, plx::PDF::RenderingIntentFromName(c.name));
    }
}
