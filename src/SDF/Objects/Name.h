#pragma once

#include <cstddef>

#include "SDF/Objects/Obj.h"

namespace plx::SDF {

// A PDF name (kind code 3). Its NUL-terminated text either points into NameTable (a
// predefined name, which allocates nothing) or is a copy the name owns. Names built from
// a predefined text always point into the table, so two predefined names are equal
// exactly when their pointers are.
class Name final : public Obj {
public:
    // The name of a table slot; implicit so that `dict->Find(e_Type)` reads naturally.
    Name(PredefinedName id);
    // From `length` bytes (a predefined text points into the table, anything else is
    // copied with a NUL added).
    Name(const char* text, size_t length);
    // From a NUL-terminated text.
    explicit Name(const char* text);
    ~Name() override;

    Type GetType() const override { return e_name; }
    void Accept(ObjVisitor& visitor) override;
    Obj* Clone() const override;
    // "/" and the text, with every byte that is not a regular character as "#XX".
    void Write(Filters::FilterWriter& writer) override;
    bool IsName() const override { return true; }
    using Obj::IsName;
    const char* GetName() const override { return mp_text; }
    void SetName(const char* text) override;
    uint32_t Hash() const override;

    // True when the text points into NameTable.
    bool IsPredefined() const;
    // The same text as another name.
    bool SameText(const Name& other) const;

private:
    void Assign(const char* text, size_t length);
    void ReleaseText();

    const char* mp_text;
};

} // namespace plx::SDF
