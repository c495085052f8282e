#pragma once

#include <cstdint>

#include "Common/Matrix2D.h"
#include "PDF/Rect.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class Shading;

// What a pattern colour answers: the pattern's kind, its object and matrix, the owner's
// tag, and the parameters of a tiling pattern or the shading of a shading pattern.
// Implementations are plain values; the interface is never used to delete one.
class IPatternColor {
public:
    enum PatternType : int32_t {
        e_uncolored_tiling_pattern = 0, // /PatternType 1, /PaintType 2
        e_colored_tiling_pattern = 1,   // /PatternType 1, /PaintType 1
        e_shading = 2,                  // /PatternType 2
        e_null = 3,                     // no pattern object, or anything else
    };

    virtual PatternType GetType() const = 0;
    virtual SDF::Obj* GetSDFObj() const = 0;
    virtual Common::Matrix2D GetMatrix() const = 0;
    virtual int32_t GetTag() const = 0;
    virtual void SetTag(int32_t tag) = 0;
    virtual Shading GetShading() const = 0;
    virtual int32_t GetTilingType() const = 0;
    virtual Rect GetBBox() const = 0;
    virtual double GetXStep() const = 0;
    virtual double GetYStep() const = 0;
    virtual bool IsValid() const = 0;

protected:
    ~IPatternColor() = default;
};

} // namespace plx::PDF
