#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "Common/UString.h"

namespace plx::Common {
class Matrix2D;
}
namespace plx::SDF {
class Obj;
class SDFDoc;
} // namespace plx::SDF

namespace plx::PDF {

class Element;
class ElementBuilder;
class ElementBuilderImpl;
class ElementWriterImpl;
class Font;
class GState;
class Rect;

// A form field: a value over one field dictionary of a document, which may be a
// non-terminal field (it has /Kids), a terminal field, a terminal field merged with its
// widget, or a widget kid without /T of its own. Inheritable attributes are read up the
// /Parent chain (acroforms::FindInheritableAttribute). The dictionary is borrowed from the
// document; the element builder that ParseDefaultAppearance makes is owned by the value and
// released with it.
class Field {
public:
    // Field types of GetType (named in FieldTypeNames()).
    enum Type : int32_t {
        e_button = 0,
        e_check = 1,
        e_radio = 2,
        e_text = 3,
        e_choice = 4,
        e_signature = 5,
        e_null = 6, // any other /FT
    };
    // Bits of /Ff that the library tests.
    enum Flag : uint32_t {
        e_multiline = 1u << 12,
        e_password = 1u << 13,
        e_radio_flag = 1u << 15,
        e_pushbutton = 1u << 16,
        e_combo = 1u << 17,
        e_multiselect = 1u << 21, // also: a value is shown as it is, not as its option text
        e_comb = 1u << 24,
    };

    explicit Field(SDF::Obj* dict = nullptr);
    Field(Field&& other) noexcept;
    Field& operator=(Field&& other) noexcept;
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;
    ~Field();

    SDF::Obj* GetSDFObj() const { return mp_dict; }
    // The dictionary is set, not a free object, and a dictionary.
    bool IsValid() const;
    // The dictionary is usable as a field: valid, and /FT is found up its /Parent chain.
    bool HasFieldType() const;

    // By the inherited /FT and /Ff. Raises "Required field attribute (/FT) not found"
    // (condition "o != NULL") without /FT, and the object model's error when /FT is no name.
    Type GetType() const;
    // The inherited /Ff, its low 32 bits; 0 without one.
    uint32_t GetFlags() const;

    // /Opt (when an array) of the nearest dictionary from the field up that has /T; null
    // when there is none. Borrowed from the document.
    SDF::Obj* GetOptArray() const;
    // The display texts of /Opt: string entries, and the element 1 of pairs; others skipped.
    std::vector<UString> GetOptDisplayTexts() const;
    // The export value of the first entry shown as `display`: empty for a string entry,
    // element 0 of a pair; empty when none matches.
    UString GetOptExportValue(const UString& display) const;
    // The index of the first /Opt entry that is the string `value` (byte for byte) or a
    // pair whose element 1 is; -1 when none is, or `value` is no string, or `opt` no array.
    static int32_t FindOptIndex(const SDF::Obj* value, const SDF::Obj* opt);
    // The /Opt indices of the inherited /V (else /DV): one for a string, one per element of
    // an array (-1 where none matches); empty without /Opt, /FT or a value of those kinds.
    std::vector<int32_t> GetSelectedIndices() const;

    // The partial names (/T) from the root down, joined with "."; empty without any /T.
    // A /Parent chain that loops back ends the name at the first dictionary met twice.
    UString GetFullName() const;
    // The widget dictionaries of the field: itself when merged with its widget (it has /T
    // and /Subtype), and the /Kids with the same full name (compared without letter case);
    // for a widget without /T, its parent's kids with its own full name. Empty unless the
    // field has /FT.
    std::vector<SDF::Obj*> GetWidgets() const;
    // Erases /AP of every widget of GetWidgets.
    void EraseAppearances();

    // The default-appearance string: the inherited /DA, else the form's /DA; null when the
    // one found is no string.
    SDF::Obj* GetDefaultAppearanceString() const;
    // The graphics state the field's /DA sets up (its font, or none; its size, 0 meaning
    // automatic; its colours). Parsed on the first call for this value only; the state is
    // owned by the value. Exceptions of the parse pass on; the state then holds what the
    // parse reached.
    GState& ParseDefaultAppearance();

    // The rotation of the widget's own MK dictionary: /R when it is 90, 180 or 270, else 0.
    // An /R that is no number raises the object model's error.
    static double GetMKRotation(const SDF::Obj* dict);

    // Variable text: writes the field's value (or a list box's rows) through `writer`,
    // inside the text object the caller has begun, laid out in the field's rectangle
    // `rect` (as read from /Rect) with a border of width `border_width` (already doubled
    // for beveled and inset borders). Automatic font sizes are bounded searches. A value of
    // a kind other than string, stream or array writes nothing; a font that cannot be made
    // raises "Bad font".
    void LayoutText(const Rect& rect, double border_width, ElementWriterImpl& writer);
    // Breaks `text` into lines no wider than `width` at CR, LF and after spaces (a word too
    // wide alone is cut where it fits; when not one unit fits, the rest is not shown).
    // Writes each line aligned by `q` (0 left, 1 centred, 2 right) at `mtx` when `writer` is
    // given, moving `mtx` down by `leading` per line; answers the number of lines. A count
    // without writer stops at `max_lines` (the callers' question is then answered).
    static int32_t LayoutLines(const UString& text, const Font& font, double width, int32_t q,
                               Common::Matrix2D& mtx, double leading, ElementBuilder& builder,
                               ElementWriterImpl* writer, int32_t max_lines = INT32_MAX);
    // One run per character cell of the inherited /MaxLen cells across `box`; nothing
    // without a positive /MaxLen. Centred and right alignment fill the last cells.
    void LayoutComb(const UString& text, const Common::Matrix2D& mtx, const Font& font, int32_t q,
                    const Rect& box, ElementBuilder& builder, ElementWriterImpl& writer) const;
    // At least as many units in right-to-left ranges as outside them (true when empty).
    static bool IsRightToLeft(const UString& text);

    // Draws what comes before the variable text of a fresh appearance: the MK background,
    // the MK border (`border_style` coded 0 solid, 1 dashed, 2 beveled, 3 inset, 4
    // underline; `border_width` as the border record gives it) with the bands of beveled
    // and inset borders, and the clip of the text. Nothing without /Rect or MK.
    void DrawFrame(ElementWriterImpl& writer, int32_t border_style, double border_width) const;

    // Appearance regeneration, in memory: the field-level step of a widget's refresh (the
    // form loses /XFA; text and choice fields get a new appearance, check boxes and radio
    // buttons an /AS that follows their value).
    void RefreshAppearance();
    // The normal appearance of a text or choice field: the old appearance's content around
    // its variable-text block kept (a fresh one with the frame when the old one does not fit
    // /Rect), the block laid out anew. Nothing without a /Rect of four entries.
    void GenerateTextAppearance();
    // /AS of a check box or radio button from its value (see the .cpp for the rules).
    void RefreshButtonState();
    // Whether the appearance lacks or does not fit `rect` (BBox extents within 0.01, turned
    // by MK /R 90 or 270).
    static bool NeedsNewAppearance(const SDF::Obj* dict, const Rect& rect);
    // A fresh normal appearance: the frame and an empty variable-text block; replaces /AP.
    // Answers the new stream (left unattached without a /Rect of four entries).
    SDF::Obj* ResetTextAppearance();
    // Matrix, FormType, Type, Subtype and BBox of an appearance of `w` by `h`, turned by the
    // MK /R of `dict`.
    static void SetupAppearanceForm(SDF::Obj* stream, double w, double h, const SDF::Obj* dict);

    // Bytes of a string or stream /V that are shown; the rest of such a value is left out.
    static constexpr size_t kMaxValueBytes = size_t(1) << 20;

    // The field's document (null for a dictionary of none).
    SDF::SDFDoc* GetDoc() const;
    // The form of the field's document, or null.
    SDF::Obj* GetAcroForm() const;

private:
    // The text shown for the inherited /V (else /DV); false for a value of a kind that is
    // not laid out.
    bool GetValueText(UString& text) const;
    void LayoutListBox(const Rect& box, double border_width, ElementBuilder& builder, Element& run,
                       const Font& font, ElementWriterImpl& writer) const;
    static void WriteAlignedLine(Element& run, double width, int32_t q, const Common::Matrix2D& mtx,
                                 ElementWriterImpl* writer);

    SDF::Obj* mp_dict;
    std::unique_ptr<ElementBuilderImpl> mp_builder;
};

} // namespace plx::PDF
