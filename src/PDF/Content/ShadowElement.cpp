#include "PDF/Content/ShadowElement.h"

#include "Filters/Filter.h"
#include "PDF/ColorSpace.h"
#include "PDF/Content/ElementGeometry.h"
#include "PDF/Font.h"
#include "PDF/Content/FormXObj.h"
#include "PDF/Shading.h"
#include "PDF/StructElement.h"

namespace plx::PDF {

ShadowElement::~ShadowElement() = default;

void ShadowElement::Attach(Element* source) {
    mp_source = source;
    if (m_own.metrics) {
        m_positions.clear();
        m_code_lengths.clear();
    }
    if (m_own.text) m_text.clear();
    if (m_own.types) m_types.clear();
    if (m_own.points) m_points.clear();
    m_own = Own();
    mp_xobject = nullptr;
    m_gstate.Attach(source->GetGState(), &source->GetCTM());
}

// Always the source's.
std::unique_ptr<Filters::Filter> ShadowElement::GetImageData() const {
    return mp_source->GetImageData();
}
uint32_t ShadowElement::GetImageDataSize() const {
    return mp_source->GetImageDataSize();
}
ColorSpace ShadowElement::GetImageColorSpace() const {
    return mp_source->GetImageColorSpace();
}
bool ShadowElement::HasImageColorSpace() const {
    return mp_source->HasImageColorSpace();
}
int32_t ShadowElement::GetImageWidth() const {
    return mp_source->GetImageWidth();
}
int32_t ShadowElement::GetImageHeight() const {
    return mp_source->GetImageHeight();
}
SDF::Obj* ShadowElement::GetDecodeArray() const {
    return mp_source->GetDecodeArray();
}
int32_t ShadowElement::GetBitsPerComponent() const {
    return mp_source->GetBitsPerComponent();
}
int32_t ShadowElement::GetComponentNum() const {
    return mp_source->GetComponentNum();
}
bool ShadowElement::IsImageMask() const {
    return mp_source->IsImageMask();
}
bool ShadowElement::IsImageInterpolate() const {
    return mp_source->IsImageInterpolate();
}
SDF::Obj* ShadowElement::GetMask() const {
    return mp_source->GetMask();
}
int32_t ShadowElement::GetImageRenderingIntent() const {
    return mp_source->GetImageRenderingIntent();
}
Element::Type ShadowElement::GetType() const {
    return mp_source->GetType();
}
StructElement ShadowElement::GetParentStructElement() const {
    return mp_source->GetParentStructElement();
}
int32_t ShadowElement::GetStructMCID() const {
    return mp_source->GetStructMCID();
}
bool ShadowElement::IsOCVisible() const {
    return mp_source->IsOCVisible();
}
void ShadowElement::GetTextStartPoint(double& x, double& y) const {
    mp_source->GetTextStartPoint(x, y);
}
CharIterator ShadowElement::GetCharIteratorEnd() const {
    return mp_source->GetCharIteratorEnd();
}
Shading ShadowElement::GetShading() const {
    return mp_source->GetShading();
}
SDF::Obj* ShadowElement::GetMCPropertyDict() const {
    return mp_source->GetMCPropertyDict();
}
SDF::Obj* ShadowElement::GetMCTag() const {
    return mp_source->GetMCTag();
}
FormXObj ShadowElement::GetFormXObj() const {
    return mp_source->GetFormXObj();
}

GState* ShadowElement::GetGState() const {
    return &m_gstate;
}

const Common::Matrix2D& ShadowElement::GetCTM() const {
    return m_gstate.HasOwnCTM() ? m_gstate.GetCTM() : mp_source->GetCTM();
}

// Own copies where set.
bool ShadowElement::IsClippingPath() const {
    return m_own.clip ? m_clip : mp_source->IsClippingPath();
}
bool ShadowElement::IsStroked() const {
    return m_own.stroke ? m_stroke : mp_source->IsStroked();
}
bool ShadowElement::IsFilled() const {
    return m_own.fill ? m_fill : mp_source->IsFilled();
}
bool ShadowElement::IsWindingFill() const {
    return m_own.winding ? m_winding : mp_source->IsWindingFill();
}
bool ShadowElement::IsClipWindingFill() const {
    return m_own.clip_winding ? m_clip_winding : mp_source->IsClipWindingFill();
}
void ShadowElement::SetPathClip(bool clip) {
    m_own.clip = true;
    m_clip = clip;
}
void ShadowElement::SetPathStroke(bool stroke) {
    m_own.stroke = true;
    m_stroke = stroke;
}
void ShadowElement::SetPathFill(bool fill) {
    m_own.fill = true;
    m_fill = fill;
}
void ShadowElement::SetWindingFill(bool winding) {
    m_own.winding = true;
    m_winding = winding;
}
void ShadowElement::SetClipWindingFill(bool winding) {
    m_own.clip_winding = true;
    m_clip_winding = winding;
}

const uint8_t* ShadowElement::GetPathTypes() const {
    if (!m_own.types) return mp_source->GetPathTypes();
    return m_types.empty() ? nullptr : m_types.data();
}
int32_t ShadowElement::GetPathTypesCount() const {
    return m_own.types ? static_cast<int32_t>(m_types.size()) : mp_source->GetPathTypesCount();
}
const double* ShadowElement::GetPathPoints() const {
    if (!m_own.points) return mp_source->GetPathPoints();
    return m_points.empty() ? nullptr : m_points.data();
}
int32_t ShadowElement::GetPathPointCount() const {
    return m_own.points ? static_cast<int32_t>(m_points.size()) : mp_source->GetPathPointCount();
}
void ShadowElement::SetPathPoints(const double* points, int32_t count) {
    m_own.points = true;
    m_points.assign(points, points + (count > 0 ? count : 0));
}
void ShadowElement::SetPathTypes(const uint8_t* types, int32_t count) {
    m_own.types = true;
    m_types.assign(types, types + (count > 0 ? count : 0));
}

SDF::Obj* ShadowElement::GetXObject() const {
    return mp_xobject ? mp_xobject : mp_source->GetXObject();
}

const uint8_t* ShadowElement::GetTextData() const {
    if (!m_own.text) return mp_source->GetTextData();
    return m_text.empty() ? nullptr : m_text.data();
}
uint32_t ShadowElement::GetTextDataSize() const {
    return m_own.text ? static_cast<uint32_t>(m_text.size()) : mp_source->GetTextDataSize();
}
void ShadowElement::SetTextData(const uint8_t* data, uint32_t size) {
    m_own.text = true;
    m_text.assign(data, data + size);
}

const Common::Matrix2D& ShadowElement::GetTextMatrix() const {
    return m_own.text_matrix ? m_text_matrix : mp_source->GetTextMatrix();
}
bool ShadowElement::HasTextMatrix() const {
    return m_own.text_matrix || mp_source->HasTextMatrix();
}
void ShadowElement::SetTextMatrix(double a, double b, double c, double d, double h, double v) {
    m_own.text_matrix = true;
    m_text_matrix.Set(a, b, c, d, h, v);
}

double ShadowElement::GetPosAdjustment() const {
    return m_own.adjustment ? m_adjustment : mp_source->GetPosAdjustment();
}
void ShadowElement::SetPosAdjustment(double adjustment) {
    m_own.adjustment = true;
    m_adjustment = adjustment;
}

void ShadowElement::GetNewTextLineOffset(double& x, double& y) const {
    if (!m_own.new_line) return mp_source->GetNewTextLineOffset(x, y);
    x = m_new_line_x;
    y = m_new_line_y;
}
void ShadowElement::SetNewTextLineOffset(double x, double y) {
    m_own.new_line = true;
    m_new_line_x = x;
    m_new_line_y = y;
}

void ShadowElement::GetTextEndPoint(double& x, double& y) const {
    if (!m_own.metrics) return mp_source->GetTextEndPoint(x, y);
    x = m_end_x;
    y = m_end_y;
}
double ShadowElement::GetTextLength() const {
    return m_own.metrics ? m_text_length : mp_source->GetTextLength();
}

CharIterator ShadowElement::GetCharIterator() const {
    if (!m_own.metrics) return mp_source->GetCharIterator();
    return MakeCharIterator(m_positions, m_code_lengths, GetTextData(), GetTextDataSize());
}

void ShadowElement::UpdateTextMetrics() {
    double start_x = 0;
    double start_y = 0;
    GetTextStartPoint(start_x, start_y);
    const Font font = GetGState()->GetFont();
    m_text_length = CalcTextRunMetrics(*this, font, m_positions, m_code_lengths, m_end_x, m_end_y,
                                       start_x, start_y);
    m_own.metrics = true;
}

} // namespace plx::PDF
