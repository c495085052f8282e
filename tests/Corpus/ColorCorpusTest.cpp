// Every colour space, pattern and shading in the resources of every page of the corpus
// (and of the forms those pages use) builds or raises a clean error, and every built one
// converts a colour, evaluates its functions and reads its mesh without a crash or a hang.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/Content/PatternColor.h"
#include "PDF/Shading.h"
#include "PDF/Shading/PatchShading.h"
#include "PDF/Shading/ShadingImpl.h"
#include "SDF/Objects/DictIterator.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "Support/Corpus.h"

namespace {

using plx::PDF::ColorSpace;
using plx::PDF::ColorValue;
using plx::PDF::Shading;

// What the walk met: resources built, and clean refusals by message.
struct Tally {
    // Counts the Try calls that ran to their end, so a resource that builds but raises while being
    // exercised goes to refused instead.
    int built = 0;
    std::map<std::string, int> kinds; // built resources by kind
    std::map<std::string, int> refused;
};

// Forms nested deeper than this are not followed (real files nest a few levels).
constexpr int kColorMaxFormDepth = 8;

std::string KindOf(const ColorSpace& cs) {
    return "colour space " + std::to_string(cs.GetType());
}

std::string KindOf(const Shading& sh) {
    // GetType() is taken as counting from 0 while PDF numbers shading types from 1, so a value of
    // 1 prints as "shading type 2".
    return "shading type " + std::to_string(sh.GetType() + 1);
}

// The converted values are not compared with anything; the conversions only have to return or
// raise a Common::Exception.
void Exercise(const ColorSpace& cs) {
    ColorValue color, out;
    // Gives at least four slots whatever the space has: one component still gets 4, eight get 8.
    color.Resize(static_cast<uint32_t>(std::max(cs.GetComponentNum(), 4)));
    cs.InitColor(color);
    cs.Convert2RGB(color, out);
    cs.Convert2Gray(color, out);
    // The first two conversions see the initial colour, the CMYK one sees 0.5 in each of the
    // space's own components.
    for (uint32_t i = 0; i < static_cast<uint32_t>(cs.GetComponentNum()); ++i) color[i] = 0.5;
    cs.Convert2CMYK(color, out);
}

// Picks the calls by shading type, because each family is read differently: functions and
// gradients are evaluated at points, meshes are parsed as a whole.
void Exercise(const Shading& sh) {
    plx::PDF::Shd::ShadingImpl& s = *sh.GetImpl();
    ColorValue c;
    switch (s.GetType()) {
    case plx::PDF::Shd::ShadingImpl::e_function_shading: {
        double x0, x1, y0, y1;
        s.GetDomain(x0, x1, y0, y1);
        // One corner of the domain is enough to run the function.
        s.GetColor(x0, y0, c);
        break;
    }
    case plx::PDF::Shd::ShadingImpl::e_axial_shading:
    case plx::PDF::Shd::ShadingImpl::e_radial_shading:
        // Both ends of the parameter range are evaluated, so a gradient stitched from several
        // functions is entered at its first and its last part.
        s.GetColor(s.GetParamStart(), c);
        s.GetColor(s.GetParamEnd(), c);
        break;
    case plx::PDF::Shd::ShadingImpl::e_free_form_gouraud_shading:
    case plx::PDF::Shd::ShadingImpl::e_lattice_form_gouraud_shading:
        s.GetGouraudMesh();
        break;
    // Every type not named above is taken for a patch mesh. The static_cast does not check this,
    // so a new kind of shading needs its own case.
    default:
        static_cast<plx::PDF::Shd::PatchShading&>(s).Parse();
        break;
    }
    if (s.HasBackground()) s.GetBackground();
}

// Runs one build and books the outcome. Only Common::Exception counts as a refusal; an exception
// of another type passes through and fails the test.
template <class Build> void Try(Tally& tally, Build build) {
    try {
        build();
        ++tally.built;
    } catch (const plx::Common::Exception& e) {
        ++tally.refused[e.GetMessage()];
    }
}

void WalkResources(plx::SDF::Obj* resources, Tally& tally, std::set<const plx::SDF::Obj*>& seen,
                   int depth) {
    // Pages start at depth 0, so levels 0 to 8 are walked and the ninth nested level is not.
    if (!resources || !resources->IsDict() || depth > kColorMaxFormDepth) return;
    // The dictionary is marked before its contents are visited, which stops a form that reaches
    // its own resources again. It also means resources shared by many pages are walked once per
    // file.
    if (!seen.insert(resources->Resolve()).second) return;
    // Calls visit for each value of one resource category; an absent category, or one that is not
    // a dictionary, is skipped. Only whole resource dictionaries are remembered in seen, so a
    // colour space listed in two of them is built twice.
    const auto each = [&](plx::SDF::PredefinedName key, auto visit) {
        plx::SDF::Obj* dict = resources->FindObj(key);
        if (!dict || !dict->IsDict()) return;
        for (plx::SDF::DictIterator it = dict->DictBegin(); !it.IsEnd(); ++it) visit(it.Value());
    };
    each(plx::SDF::e_ColorSpace, [&](plx::SDF::Obj* obj) {
        Try(tally, [&] {
            const ColorSpace cs(obj);
            Exercise(cs);
            // Counted last, so kinds holds only what was also exercised without raising.
            ++tally.kinds[KindOf(cs)];
        });
    });
    each(plx::SDF::e_Shading, [&](plx::SDF::Obj* obj) {
        Try(tally, [&] {
            const Shading sh(obj);
            Exercise(sh);
            ++tally.kinds[KindOf(sh)];
        });
    });
    each(plx::SDF::e_Pattern, [&](plx::SDF::Obj* obj) {
        Try(tally, [&] {
            const plx::PDF::PatternColor pattern(obj);
            // A shading pattern adds two entries to kinds, its shading and the pattern, but one to
            // built, so the kinds can add up to more than built.
            if (pattern.GetType() == plx::PDF::IPatternColor::e_shading) {
                Exercise(pattern.GetShading());
                ++tally.kinds[KindOf(pattern.GetShading())];
            }
            ++tally.kinds["pattern " + std::to_string(pattern.GetType())];
        });
        // A pattern that is a stream draws its own content and may bring its own resources, so
        // these are walked one level deeper.
        if (obj->IsStream())
            WalkResources(obj->FindObj(plx::SDF::e_Resources), tally, seen, depth + 1);
    });
    each(plx::SDF::e_XObject, [&](plx::SDF::Obj* obj) {
        if (!obj->IsStream()) return;
        const plx::SDF::Obj* subtype = obj->FindObj(plx::SDF::e_Subtype);
        // Only form XObjects are entered, since they carry content with resources of their own.
        if (subtype && subtype->IsName() && std::string(subtype->GetName()) == "Form")
            WalkResources(obj->FindObj(plx::SDF::e_Resources), tally, seen, depth + 1);
    });
}

// Opens the file and walks every page; what the document itself refuses is not counted.
void WalkFile(const plx::test::ManifestRow& row, Tally& tally) {
    // Two levels of catch: a page whose resources raise is skipped, while an error elsewhere ends
    // this file. What was tallied before that stays counted.
    try {
        plx::PDF::PDFDoc doc{plx::UString(row.path)};
        if (plx::test::IsEncrypted(row) &&
            !doc.GetDocImpl().InitStdSecurityHandler(
                plx::UString(plx::test::ManifestPassword(row))))
            return;
        // Holds pointers into this document, so it must not outlive it: a later document could
        // reuse the same addresses and have its resources skipped.
        std::set<const plx::SDF::Obj*> seen;
        for (plx::PDF::PageIterator it = doc.PageBegin(); it != doc.PageEnd(); ++it) {
            const plx::PDF::Page page = *it;
            plx::SDF::Obj* resources = nullptr;
            try {
                resources = page.GetResourceDict();
            } catch (const plx::Common::Exception&) {
                continue;
            }
            WalkResources(resources, tally, seen, 0);
        }
    } catch (const plx::Common::Exception&) {
    }
}

TEST(ColorCorpusTest, EveryColorSpacePatternAndShadingBuildsOrRaisesCleanly) {
    const std::string dir = plx::test::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no corpus folder";
    const bool full = plx::test::IsFullCorpusRun();
    const std::vector<plx::test::ManifestRow> rows = plx::test::ReadManifest(dir);
    ASSERT_FALSE(rows.empty());
    Tally tally;
    int files = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // A fixed sample of every third file unless the whole corpus is asked for.
        if (!full && i % 3 != 0) continue;
        if (!plx::test::InCorpusPart(rows[i].file)) continue;
        WalkFile(rows[i], tally);
        ++files;
    }
    // A part may get no file of the sample and is then skipped; in a run without parts the same
    // case goes on and fails at the last check.
    if (files == 0 && plx::test::IsCorpusPartRun()) GTEST_SKIP() << "no file in this part";
    std::cout << files << " files: " << tally.built << " resources built\n";
    for (const auto& [kind, count] : tally.kinds) std::cout << "  " << kind << ": " << count << "\n";
    for (const auto& [message, count] : tally.refused)
        std::cout << "  refused " << count << "x: " << message << "\n";
    // Refusals are only printed. This check keeps the test from passing when nothing was built at
    // all.
    EXPECT_GT(tally.built, 0);
}

} // namespace
