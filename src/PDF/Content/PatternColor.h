#pragma once

#include <cstdint>

#include "PDF/Content/IPatternColor.h"
#include "PDF/Shading.h"

namespace plx::PDF {

// The colour that stands for the stroke or fill colour while the colour space is Pattern:
// a pattern dictionary or stream (borrowed from its document; null for no pattern), its
// kind, fixed when it is made, the shading of a shading pattern (shared through the
// document's cache like every shading) and a tag that the owner attaches (the graphics
// state stores the content level there, -1 for none).
//
// A plain value: copies share the shading handle. The tiling getters raise
// "<Getter>() can't be applied to this type of pattern." on other kinds, and the object
// model's missing-key error when the tiling entry is absent.
class PatternColor final : public IPatternColor {
public:
    // Classifies `pattern`; for a shading pattern builds the shading of its required
    // /Shading. A tiling pattern without /PaintType or a shading pattern without /Shading
    // raises the object model's missing-key error, and a broken shading its own error.
    explicit PatternColor(SDF::Obj* pattern = nullptr, int32_t tag = -1);

    PatternType GetType() const override { return m_type; }
    SDF::Obj* GetSDFObj() const override { return mp_pattern; }
    // /Matrix, or the identity without it or without a pattern.
    Common::Matrix2D GetMatrix() const override;
    int32_t GetTag() const override { return m_tag; }
    void SetTag(int32_t tag) override { m_tag = tag; }
    // Shading patterns only.
    Shading GetShading() const override;
    // Shading patterns only: shows this pattern colour's shading (and its copies') through
    // `cs`, the default colour space of the content that selected it; the shared shading
    // keeps its own space.
    void SetShadingColorSpace(const ColorSpace& cs);
    // Tiling patterns only: /TilingType 3 gives 2, every other value 0.
    int32_t GetTilingType() const override;
    // Tiling patterns only: /BBox as read.
    Rect GetBBox() const override;
    // Tiling patterns only: /XStep and /YStep.
    double GetXStep() const override;
    double GetYStep() const override;
    bool IsValid() const override { return mp_pattern != nullptr; }

private:
    bool IsTiling() const;

    SDF::Obj* mp_pattern;
    PatternType m_type = e_null;
    Shading m_shading;
    int32_t m_tag;
};

} // namespace plx::PDF
