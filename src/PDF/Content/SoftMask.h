#pragma once

#include "Common/Matrix2D.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class ColorSpace;
class ColorValue;
class Rect;

// The read-only interface of a soft mask as the graphics state holds it.
class ISoftMask {
public:
    virtual SDF::Obj* GetSDFObj() const = 0;
    virtual ColorSpace GetColorSpace() const = 0;
    virtual bool GetBBox(Rect& box) const = 0;
    virtual Common::Matrix2D GetMatrix() const = 0;
    virtual SDF::Obj* GetTransferFunct() const = 0;
    virtual bool IsAlpha() const = 0;
    virtual bool IsValid() const = 0;
    virtual bool GetBackdropColor(ColorValue& color) const = 0;

protected:
    ~ISoftMask() = default;
};

// A view of an ExtGState soft-mask dictionary (/SMask): its subtype /S, its group XObject /G
// and the group's /Group attributes. The view is valid when /S is a name, /G a stream and
// its /Group a dictionary; an invalid view (also the one made from null) answers no
// dictionary. Every object is borrowed from the document. A plain value: copies share
// nothing of their own.
class SoftMask final : public ISoftMask {
public:
    SoftMask() = default;
    explicit SoftMask(SDF::Obj* smask_dict);

    // The soft-mask dictionary; null when invalid.
    SDF::Obj* GetSDFObj() const override { return mp_dict; }
    SDF::Obj* GetGroup() const { return mp_group; }
    // The space of the group's /CS (empty without one).
    ColorSpace GetColorSpace() const override;
    // The group's /BBox; false without one.
    bool GetBBox(Rect& box) const override;
    // The group's /Matrix, the identity without one.
    Common::Matrix2D GetMatrix() const override;
    // /TR of the soft-mask dictionary, or null.
    SDF::Obj* GetTransferFunct() const override;
    // /S is Alpha (anything else is a luminosity mask).
    bool IsAlpha() const override;
    bool IsValid() const override { return mp_dict != nullptr; }
    // /BC as a colour of the group space: its numbers when their count matches the space,
    // zeros otherwise. False when /BC is absent or no array; raises "NULL ColorSpace" when
    // the group has no colour space.
    bool GetBackdropColor(ColorValue& color) const override;

private:
    SDF::Obj* mp_dict = nullptr;
    SDF::Obj* mp_group = nullptr;   // /G
    SDF::Obj* mp_attrs = nullptr;   // /Group of /G
    SDF::Obj* mp_subtype = nullptr; // /S
};

} // namespace plx::PDF
