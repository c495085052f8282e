#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "PDF/ColorValue.h"
#include "PDF/Rect.h"

namespace plx {
class UString;
}

// The first statement of the family's operations: raises "Operation on invalid object"
// (condition "this->IsValid()"), named after the calling operation, unless IsValid.
#define PLX_ANNOT_VERIFY_VALID()                                                                   \
    PLX_VERIFY_AS(this->IsValid(), "this->IsValid()", "Operation on invalid object")

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class ColorSpace;

// A handle over one annotation dictionary of a document, and the base of the typed classes
// of plx::PDF::Annots (one per subtype; Create makes the right one). It reads and writes
// the entries every annotation has (Subtype, Rect, C, BS and Border, Contents, P, the
// rotation) and the normal appearance (AP/N, selected by AS).
//
// The dictionary is borrowed from its document and never owned: a handle is valid while
// the document is and the dictionary is not replaced. Copying copies the pointer. Typed
// classes differ only in their virtual operations and are deleted through this base.
//
// Every operation except Create, HasPage, GetPageRotation, AddDefaultApp and
// RefreshAppearance first tests IsValid and otherwise raises "Operation on invalid object"
// (condition "this->IsValid()"). A number expected in C, BS, Border or the rotation that
// is another kind of object raises the object model's error.
class Annot {
public:
    // Subtype codes; each has its PDF name in AnnotTypeNames().
    enum Type : int32_t {
        e_Text = 0,
        e_Link = 1,
        e_FreeText = 2,
        e_Line = 3,
        e_Square = 4,
        e_Circle = 5,
        e_Polygon = 6,
        e_Polyline = 7,
        e_Highlight = 8,
        e_Underline = 9,
        e_Squiggly = 10,
        e_StrikeOut = 11,
        e_Stamp = 12,
        e_Caret = 13,
        e_Ink = 14,
        e_Popup = 15,
        e_FileAttachment = 16,
        e_Sound = 17,
        e_Movie = 18,
        e_Widget = 19,
        e_Screen = 20,
        e_PrinterMark = 21,
        e_TrapNet = 22,
        e_Watermark = 23,
        e_3D = 24,
        e_Redact = 25,
        e_Projection = 26,
        e_RichMedia = 27,
        e_Unknown = 28,
    };

    // The border of BS (or the older Border array).
    struct BorderStyle {
        enum Style : int32_t {
            e_solid = 0,     // S
            e_dashed = 1,    // D
            e_beveled = 2,   // B
            e_inset = 3,     // I
            e_underline = 4, // U
        };
        int32_t style = e_solid;
        double horz_radius = 0;
        double vert_radius = 0;
        double width = 1;
        std::vector<double> dash; // empty: no dash
    };

    explicit Annot(SDF::Obj* dict = nullptr) : mp_dict(dict) {}
    Annot(const Annot&) = default;
    Annot& operator=(const Annot&) = default;
    virtual ~Annot();

    // A new object of the class the subtype names; codes without a class of their own (and
    // codes outside 0 to 27) give a plain Annot. The caller owns the result.
    static std::unique_ptr<Annot> Create(int32_t type, SDF::Obj* dict);
    // The same for a Subtype name (an unknown name gives e_Unknown).
    static std::unique_ptr<Annot> Create(const char* subtype, SDF::Obj* dict);

    // Set, not a free object, and a dictionary.
    bool IsValid() const;
    SDF::Obj* GetSDFObj() const { return mp_dict; }

    // The Subtype's code; without Subtype e_Link when the dictionary has URI, else
    // e_Unknown.
    int32_t GetType() const;

    // Rect normalised, with its array attached; all four coordinates -1 (and no array)
    // when Rect is not an array of exactly four entries.
    Rect GetRect() const;
    // Puts a new Rect array of the normalised rectangle.
    void SetRect(const Rect& rect);

    // The number of entries of C (0 when C is missing or not an array).
    int32_t GetColorCompNum() const;
    // The numbers of C in order; 0, 0, 0, 1 when C is missing, not an array or empty.
    ColorValue GetColor() const;
    // C converted to RGB through the device space of its count; four zeros without C.
    ColorValue GetColorAsRGB() const;

    // Defaults: solid, radii 0, width 1, no dash. BS wins over Border when it is a
    // dictionary.
    BorderStyle GetBorderStyle() const;
    // Writes both Border and BS, replacing what was there.
    void SetBorderStyle(const BorderStyle& bs);

    // The Contents text; a Popup with a valid Parent gives its parent's (a Parent chain
    // that loops ends the walk where the loop closes).
    UString GetContents() const;
    // Widgets and screens: MK/R (MK is created empty when missing); others: Rotate. In
    // degrees, truncated; 0 when missing.
    int32_t GetRotation() const;
    // P is present and a dictionary. No validity test.
    bool HasPage() const;
    // The rotation code (0 to 3) of the page P refers to; 0 without P. No validity test.
    int32_t GetPageRotation() const;

    // The normal appearance: AP/N when it is a stream, else N's entry named by AS, or (no
    // AS) N's first entry in key order; null when there is none. Borrowed.
    SDF::Obj* GetAppearance() const;
    // Puts `stream` under AP/N, or into the state dictionary AP/N under `state` when one is
    // given and N is a dictionary. Creates AP and N as needed; AS is not touched.
    void SetAppearance(SDF::Obj* stream, const char* state = nullptr);
    // The AS name, or none.
    std::optional<std::string> GetActiveAppearanceState() const;
    // Stamps `stream` as a form XObject (Subtype, FormType 1, Type, BBox of `rect` as given,
    // not normalised) and answers it. Raises for a null stream.
    static SDF::Obj* AddDefaultApp(SDF::Obj* stream, const Rect& rect);
    // Regenerates the normal appearance through the class the Subtype names, whatever the
    // class of this handle. An invalid handle does nothing; a dictionary without Subtype
    // raises the object model's required-key error.
    void RefreshAppearance(bool current_state_only = false);

    // Virtual operations of the family.
    // Restricts a refresh to the current state (widgets only).
    virtual void SetRefreshCurrentStateOnly();
    // Regenerates the normal appearance.
    virtual void RefreshAppearanceImpl();
    // Changes the rectangle and carries subtype geometry along.
    virtual void ChangeRectImpl(const Rect& rect);
    // Grows Rect to include `rect` (used as given); writes only when Rect changes.
    virtual void ExpandRect(const Rect& rect);
    // Grows Rect to include the point; always rewrites Rect.
    virtual void ExpandRectToPoint(double x, double y);

protected:
    SDF::Obj* mp_dict;
};

} // namespace plx::PDF
