#pragma once

#include <cstdint>

#include "Common/Matrix2D.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class ColorSpace;
class Rect;

// The read-only interface of form views.
class IFormXObj {
public:
    virtual bool GetBBox(Rect& box) const = 0;
    virtual bool IsTransparencyGroup(bool& isolated, bool& knockout) const = 0;
    virtual ColorSpace GetGroupColorSpace() const = 0;
    virtual int32_t GetGroupColorSpaceKind(int32_t default_kind) const = 0;
    virtual Common::Matrix2D GetMatrix() const = 0;

protected:
    ~IFormXObj() = default;
};

// A view of a form XObject's dictionary (borrowed from the document; null while the view
// shows no form), as a form element hands it out.
class FormXObj final : public IFormXObj {
public:
    FormXObj() = default;
    explicit FormXObj(SDF::Obj* form) : mp_form(form) {}

    SDF::Obj* GetSDFObj() const { return mp_form; }
    void SetSDFObj(SDF::Obj* form) { mp_form = form; }

    // /BBox into `box` (zeros without one); true only for an array of exactly four
    // elements. A /BBox that is no array, or too short, raises the object model's error.
    bool GetBBox(Rect& box) const override;
    // True for a /Group whose /S is Transparency; boolean /I and /K are stored in
    // `isolated` and `knockout`, which keep their values otherwise.
    bool IsTransparencyGroup(bool& isolated, bool& knockout) const override;
    // The space of the group's /CS; DeviceCMYK without one.
    ColorSpace GetGroupColorSpace() const override;
    // 4 for a DeviceRGB group space, 5 for DeviceCMYK, `default_kind` otherwise.
    int32_t GetGroupColorSpaceKind(int32_t default_kind) const override;
    // /Matrix, the identity without one or with one that is no matrix (ReadMatrix).
    Common::Matrix2D GetMatrix() const override;
    // The /Matrix of `form` into `matrix`, the identity without one. A /Matrix that is no
    // array of six numbers is damage read as if there were none: false, with the identity.
    static bool ReadMatrix(const SDF::Obj* form, Common::Matrix2D& matrix);

private:
    SDF::Obj* GroupCS() const;

    SDF::Obj* mp_form = nullptr;
};

} // namespace plx::PDF
