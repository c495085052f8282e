#pragma once

#include <cstdint>

#include "Common/Matrix2D.h"
#include "PDF/Rect.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// A light handle on one page dictionary of a document's page tree. The dictionary (usually
// an Indirect) belongs to the document and is borrowed: the handle is valid while the
// document is. Copying copies the pointer. A handle over null, a free object or anything
// that is not a dictionary is invalid, and its queries answer null or their defaults.
class Page {
public:
    // Box kinds of GetBox; any other code reads ArtBox.
    enum Box : uint32_t {
        e_media = 0,
        e_crop = 1,
        e_bleed = 2,
        e_trim = 3,
        e_art = 4,
        e_user_crop = 5, // the private key "PLX_UserCrop"
    };
    // Rotation codes: quarter turns clockwise.
    enum Rotate : int32_t {
        e_0 = 0,
        e_90 = 1,
        e_180 = 2,
        e_270 = 3,
    };

    explicit Page(SDF::Obj* page_dict = nullptr) : mp_page(page_dict) {}

    bool IsValid() const;
    SDF::Obj* GetSDFObj() const { return mp_page; }
    // The page's own /Contents (a stream or an array of streams), or null.
    SDF::Obj* GetContents() const;
    // The inherited /Resources; raises "Page resources not found." when there is none.
    SDF::Obj* GetResourceDict() const;
    Rect GetMediaBox() const;
    Rect GetCropBox() const;
    Rect GetBox(uint32_t kind) const;
    // Rotation code of the inherited /Rotate.
    Rotate GetRotation() const;
    double GetPageWidth() const;
    double GetPageHeight() const;
    // The 1-based number of the page in its document's page tree, 0 when the tree does not
    // hold it (or the page has no document). Numbering is cached per document; raises when
    // the document has no catalog or /Pages.
    uint32_t GetIndex() const;

    // The rotation code of an angle in degrees: 90, 180, 270 modulo 360 give 1, 2, 3, every
    // other angle 0.
    static Rotate DegreeToRotation(int32_t degrees);

private:
    SDF::Obj* mp_page;
};

// The page operations over a page dictionary, shared by the handle and the content layer.
// Every one answers null or its default for an invalid page.
bool IMPL_PLX_PageIsValid(SDF::Obj* page);
// The value of `key` in the page or, when absent there, in the nearest ancestor reached
// through /Parent; null when nobody has it. A /Parent chain that loops ends the search.
SDF::Obj* IMPL_PLX_PageFindInheritedAttribute(SDF::Obj* page, const char* key);
SDF::Obj* IMPL_PLX_PageGetContents(SDF::Obj* page);
SDF::Obj* IMPL_PLX_PageGetAnnots(SDF::Obj* page);
SDF::Obj* IMPL_PLX_PageGetResourceDict(SDF::Obj* page);
// The inherited /MediaBox as stored when it has at least four numbers, else 0 0 612 792.
Rect IMPL_PLX_PageGetMediaBox(SDF::Obj* page);
Rect IMPL_PLX_PageGetCropBox(SDF::Obj* page);
// The box of `kind` with its fall-backs: a degenerate media box is widened by 0.0001, a
// crop box is clipped to the media box (kept as stored when they do not overlap), bleed,
// trim and art boxes are clipped to the media box, and the user crop to the crop box.
Rect IMPL_PLX_PageGetBox(SDF::Obj* page, uint32_t kind);
const char* IMPL_PLX_PageGetBoxName(uint32_t kind);
// The rotation code of a /Rotate value (null or not a number gives 0).
Page::Rotate IMPL_PLX_PageGetRotation(SDF::Obj* rotate);
double IMPL_PLX_PageGetPageWidth(SDF::Obj* page);
double IMPL_PLX_PageGetPageHeight(SDF::Obj* page);
// The matrix that moves the corner of `box` to the origin and undoes the page's rotation.
Common::Matrix2D IMPL_PLX_PageGetDefaultMatrix(SDF::Obj* page, const Rect& box);

} // namespace plx::PDF
