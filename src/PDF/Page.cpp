#include "PDF/Page.h"

#include <cmath>
#include <cstring>

#include "Common/Exception.h"
#include "PDF/InheritedEntries.h"
#include "PDF/PageNumberCache.h"
#include "PDF/ParentChain.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF {

namespace {

// The media box of kind 0: a box with no width or height gets a sliver of one, so that
// it stays usable as a clip and a divisor.
Rect NonEmptyMediaBox(SDF::Obj* page) {
    Rect box = IMPL_PLX_PageGetMediaBox(page);
    if (box.x2 - box.x1 == 0 || box.y2 - box.y1 == 0) {
        Rect widened(box.x1, box.y1, box.x2, box.y2);
        widened.Normalize();
        if (widened.x1 == widened.x2) widened.x2 += 0.0001;
        if (widened.y1 == widened.y2) widened.y2 += 0.0001;
        return widened;
    }
    return box;
}

bool HasArea(const Rect& r) {
    return r.x2 - r.x1 != 0 && r.y2 - r.y1 != 0;
}

// `coords` remembering `array`, the box it was worked out from.
Rect WithArray(const Rect& coords, SDF::Obj* array) {
    Rect r;
    r.Attach(array);
    r.x1 = coords.x1;
    r.y1 = coords.y1;
    r.x2 = coords.x2;
    r.y2 = coords.y2;
    return r;
}

} // namespace

bool Page::IsValid() const {
    return IMPL_PLX_PageIsValid(mp_page);
}

SDF::Obj* Page::GetContents() const {
    return IMPL_PLX_PageGetContents(mp_page);
}

SDF::Obj* Page::GetResourceDict() const {
    return IMPL_PLX_PageGetResourceDict(mp_page);
}

Rect Page::GetMediaBox() const {
    return IMPL_PLX_PageGetMediaBox(mp_page);
}

Rect Page::GetCropBox() const {
    return IMPL_PLX_PageGetCropBox(mp_page);
}

Rect Page::GetBox(uint32_t kind) const {
    return IMPL_PLX_PageGetBox(mp_page, kind);
}

Page::Rotate Page::GetRotation() const {
    return IMPL_PLX_PageGetRotation(IMPL_PLX_PageFindInheritedAttribute(mp_page, "Rotate"));
}

double Page::GetPageWidth() const {
    return IMPL_PLX_PageGetPageWidth(mp_page);
}

double Page::GetPageHeight() const {
    return IMPL_PLX_PageGetPageHeight(mp_page);
}

uint32_t Page::GetIndex() const {
    if (!mp_page) return 0;
    SDF::SDFDoc* doc = mp_page->GetDoc();
    if (!doc || !doc->GetImpl()) return 0;
    return PageNumberCache::Of(*doc->GetImpl()).GetIndex(mp_page);
}

Page::Rotate Page::DegreeToRotation(int32_t degrees) {
    int32_t angle = degrees % 360;
    if (angle < 0) angle += 360;
    switch (angle) {
    case 90:
        return e_90;
    case 180:
        return e_180;
    case 270:
        return e_270;
    default:
        return e_0;
    }
}

bool IMPL_PLX_PageIsValid(SDF::Obj* page) {
    if (!page) return false;
    if (page->IsIndirect() && page->IsFree()) return false;
    return page->IsDict();
}

SDF::Obj* IMPL_PLX_PageFindInheritedAttribute(SDF::Obj* page, const char* key) {
    if (!IMPL_PLX_PageIsValid(page)) return nullptr;
    const SDF::Name name(key);
    ParentChain chain(page);
    do {
        if (SDF::Obj* value = chain.Node()->FindObj(name)) return value;
        // Past the depth of ordinary trees, the nodes' answers are remembered.
        if (chain.Steps() == InheritedEntries::kLongChain) {
            if (InheritedEntries* entries = InheritedEntries::Of(*page))
                return entries->Find(chain, name);
        }
    } while (chain.Next());
    return nullptr;
}

SDF::Obj* IMPL_PLX_PageGetContents(SDF::Obj* page) {
    return IMPL_PLX_PageIsValid(page) ? page->FindObj(SDF::e_Contents) : nullptr;
}

SDF::Obj* IMPL_PLX_PageGetAnnots(SDF::Obj* page) {
    return IMPL_PLX_PageIsValid(page) ? page->FindObj(SDF::e_Annots) : nullptr;
}

SDF::Obj* IMPL_PLX_PageGetResourceDict(SDF::Obj* page) {
    SDF::Obj* o = IMPL_PLX_PageFindInheritedAttribute(page, "Resources");
    PLX_VERIFY_AS(o != 0, "o != 0", "Page resources not found.");
    return o;
}

Rect IMPL_PLX_PageGetMediaBox(SDF::Obj* page) {
    Rect box(0, 0, 612, 792);
    // A damaged media box (a name or a string among its numbers) counts as none, as a
    // damaged crop box does: one bad entry costs the page its size, not its text.
    SDF::Obj* array = IMPL_PLX_PageFindInheritedAttribute(page, "MediaBox");
    if (Rect::IsRectArray(array)) box.Attach(array);
    return box;
}

Rect IMPL_PLX_PageGetCropBox(SDF::Obj* page) {
    return IMPL_PLX_PageGetBox(page, Page::e_crop);
}

Rect IMPL_PLX_PageGetBox(SDF::Obj* page, uint32_t kind) {
    if (kind == Page::e_media) return NonEmptyMediaBox(page);

    const Rect media = IMPL_PLX_PageGetMediaBox(page);
    Rect fallback = media;
    SDF::Obj* crop_array = IMPL_PLX_PageFindInheritedAttribute(page, "CropBox");
    // A damaged crop box counts as none, so that one bad entry costs the page its crop and
    // not its page information or its text.
    if (Rect::IsRectArray(crop_array)) {
        Rect crop;
        crop.Attach(crop_array);
        Rect clipped;
        if (clipped.IntersectRect(crop, media)) {
            fallback = WithArray(clipped, crop_array);
        } else {
            // A crop box outside the media box is kept as the file gives it; only a
            // degenerate one falls back to the media box.
            if (!HasArea(crop)) return NonEmptyMediaBox(page);
            fallback = crop;
        }
    }
    if (kind == Page::e_crop) return fallback;

    if (kind == Page::e_user_crop) {
        SDF::Obj* user = IMPL_PLX_PageFindInheritedAttribute(page, "PLX_UserCrop");
        if (!user) return fallback;
        Rect box;
        box.Attach(user);
        Rect clipped;
        if (clipped.IntersectRect(box, fallback)) return WithArray(clipped, user);
        return fallback;
    }
    // Bleed, trim and art boxes (and unknown kinds, read as the art box) are clipped to
    // the media box; one that misses it is empty.
    SDF::Obj* array = IMPL_PLX_PageFindInheritedAttribute(page, IMPL_PLX_PageGetBoxName(kind));
    if (!array) return fallback;
    Rect box;
    box.Attach(array);
    Rect clipped;
    clipped.IntersectRect(box, media);
    return WithArray(clipped, array);
}

const char* IMPL_PLX_PageGetBoxName(uint32_t kind) {
    switch (kind) {
    case Page::e_media:
        return "MediaBox";
    case Page::e_crop:
        return "CropBox";
    case Page::e_bleed:
        return "BleedBox";
    case Page::e_trim:
        return "TrimBox";
    case Page::e_user_crop:
        return "PLX_UserCrop";
    default:
        return "ArtBox";
    }
}

Page::Rotate IMPL_PLX_PageGetRotation(SDF::Obj* rotate) {
    if (!rotate || !rotate->IsNumber()) return Page::e_0;
    return Page::DegreeToRotation(SDF::ToInt32(rotate->GetNumber()));
}

namespace {

// The normalised crop box, its sides exchanged on a page turned by a quarter.
Rect ViewedCropBox(SDF::Obj* page) {
    Rect box = IMPL_PLX_PageGetBox(page, Page::e_crop);
    box.Normalize();
    const Page::Rotate rotation =
        IMPL_PLX_PageGetRotation(IMPL_PLX_PageFindInheritedAttribute(page, "Rotate"));
    if (rotation == Page::e_90 || rotation == Page::e_270)
        return Rect(box.y1, box.x1, box.y2, box.x2);
    return box;
}

} // namespace

double IMPL_PLX_PageGetPageWidth(SDF::Obj* page) {
    const Rect box = ViewedCropBox(page);
    return std::fabs(box.x2 - box.x1);
}

double IMPL_PLX_PageGetPageHeight(SDF::Obj* page) {
    const Rect box = ViewedCropBox(page);
    return std::fabs(box.y2 - box.y1);
}

Common::Matrix2D IMPL_PLX_PageGetDefaultMatrix(SDF::Obj* page, const Rect& box) {
    switch (IMPL_PLX_PageGetRotation(IMPL_PLX_PageFindInheritedAttribute(page, "Rotate"))) {
    case Page::e_90:
        return Common::Matrix2D(0, -1, 1, 0, -box.y1, box.x2);
    case Page::e_180:
        return Common::Matrix2D(-1, 0, 0, -1, box.x2, box.y2);
    case Page::e_270:
        return Common::Matrix2D(0, 1, -1, 0, box.y2, -box.x1);
    default:
        return Common::Matrix2D(1, 0, 0, 1, -box.x1, -box.y1);
    }
}

} // namespace plx::PDF
