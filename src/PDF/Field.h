#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Common/UString.h"

namespace plx::SDF {
class Obj;
class SDFDoc;
} // namespace plx::SDF

namespace plx::PDF {

class ElementBuilderImpl;
class GState;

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

    // The field's document (null for a dictionary of none).
    SDF::SDFDoc* GetDoc() const;
    // The form of the field's document, or null.
    SDF::Obj* GetAcroForm() const;

private:
    SDF::Obj* mp_dict;
    std::unique_ptr<ElementBuilderImpl> mp_builder;
};

} // namespace plx::PDF
