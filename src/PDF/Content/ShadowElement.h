#pragma once

#include <cstdint>
#include <vector>

#include "Common/Matrix2D.h"
#include "PDF/Element.h"
#include "PDF/Content/GStateShadow.h"
#include "PDF/Content/Overlay.h"

namespace plx::PDF {

// An element that lies over another (its source), as GStateShadow lies over a graphics
// state: it answers with the source until a value is set on it, keeps its own copy of each
// value set, and never changes the source. Its graphics state is an embedded GStateShadow
// over the source's state. Attach forgets every own value. The shadow does not own its
// source and must not be used after the source has gone.
class ShadowElement final : public Element {
public:
    ShadowElement() = default;
    ~ShadowElement() override;

    void Attach(Element* source);

    std::unique_ptr<Filters::Filter> GetImageData() const override;
    uint32_t GetImageDataSize() const override;
    ColorSpace GetImageColorSpace() const override;
    bool HasImageColorSpace() const override;
    int32_t GetImageWidth() const override;
    int32_t GetImageHeight() const override;
    SDF::Obj* GetDecodeArray() const override;
    int32_t GetBitsPerComponent() const override;
    int32_t GetComponentNum() const override;
    bool IsImageMask() const override;
    bool IsImageInterpolate() const override;
    SDF::Obj* GetMask() const override;
    int32_t GetImageRenderingIntent() const override;

    Type GetType() const override;
    GState* GetGState() const override;
    const Common::Matrix2D& GetCTM() const override;
    StructElement GetParentStructElement() const override;
    int32_t GetStructMCID() const override;
    bool IsOCVisible() const override;

    bool IsClippingPath() const override;
    bool IsStroked() const override;
    bool IsFilled() const override;
    bool IsWindingFill() const override;
    bool IsClipWindingFill() const override;
    const uint8_t* GetPathTypes() const override;
    int32_t GetPathTypesCount() const override;
    const double* GetPathPoints() const override;
    int32_t GetPathPointCount() const override;
    void SetPathClip(bool clip) override;
    void SetPathStroke(bool stroke) override;
    void SetPathFill(bool fill) override;
    void SetWindingFill(bool winding) override;
    void SetClipWindingFill(bool winding) override;
    void SetPathPoints(const double* points, int32_t count) override;
    void SetPathTypes(const uint8_t* types, int32_t count) override;

    // The own XObject when one was set (setting null falls back to the source's).
    SDF::Obj* GetXObject() const override;
    void SetXObject(SDF::Obj* xobject) override { mp_xobject = xobject; }
    // The source's bitmap: an own XObject set here is not drawn.
    std::unique_ptr<Img::Bitmap>
    GetBitmap(const std::atomic<bool>* cancel = nullptr) const override {
        return mp_source->GetBitmap(cancel);
    }

    const uint8_t* GetTextData() const override;
    uint32_t GetTextDataSize() const override;
    const Common::Matrix2D& GetTextMatrix() const override;
    CharIterator GetCharIterator() const override;
    CharIterator GetCharIteratorEnd() const override;
    double GetTextLength() const override;
    double GetPosAdjustment() const override;
    void GetNewTextLineOffset(double& x, double& y) const override;
    bool HasTextMatrix() const override;
    void SetTextData(const uint8_t* data, uint32_t size) override;
    using Element::SetTextMatrix;
    void SetTextMatrix(double a, double b, double c, double d, double h, double v) override;
    void SetPosAdjustment(double adjustment) override;
    void GetTextEndPoint(double& x, double& y) const override;
    void GetTextStartPoint(double& x, double& y) const override;
    // Recomputes the metrics from the shadow's own values where set; until it runs the
    // metrics are the source's.
    void UpdateTextMetrics() override;
    void SetNewTextLineOffset(double x, double y) override;

    Shading GetShading() const override;
    SDF::Obj* GetMCPropertyDict() const override;
    SDF::Obj* GetMCTag() const override;
    FormXObj GetFormXObj() const override;

private:
    // What UpdateTextMetrics computes, answered together.
    struct Metrics {
        double end_x = 0, end_y = 0;
        double text_length = 0;
        std::vector<double> positions;
        std::vector<uint32_t> code_lengths;
    };
    // The own copies, each answered once set; Attach forgets them all.
    struct Own {
        Overlay<Common::Matrix2D> text_matrix;
        Overlay<bool> clip, stroke, fill, winding, clip_winding;
        Overlay<std::vector<double>> points;
        Overlay<std::vector<uint8_t>> types, text;
        Overlay<double> adjustment, new_line_x, new_line_y;
        Overlay<Metrics> metrics;
    };

    Element* mp_source = nullptr;
    mutable GStateShadow m_gstate;
    Own m_own;
    SDF::Obj* mp_xobject = nullptr;
};

} // namespace plx::PDF
