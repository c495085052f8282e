/*
 * Answers for an element either from own copies or by asking the source. Attach must come first,
 * because the getters that fall back dereference the source. Image, structure, marked-content,
 * shading and form values are plain forwards, while path and text values mostly consult an own
 * copy before the source. Setters store copies and leave the source alone, but the text
 * measurements do not follow them: new text or a new font changes the length, end point and
 * character positions only once UpdateTextMetrics has run.
 */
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

// The source must not be null, since its state and matrix are fetched at once. Replacing the whole
// Own drops the stored arrays too, so pointers answered from them earlier are no longer valid. The
// XObject is kept outside Own and needs its own reset.
void ShadowElement::Attach(Element* source) {
    mp_source = source;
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
// Stays the source's even after SetTextMatrix; UpdateTextMetrics measures from this point.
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

// The state is mutable so that this const getter can hand out a pointer for writing; what the
// caller sets through it lands in the embedded shadow, not in the source's state.
GState* ShadowElement::GetGState() const {
    return &m_gstate;
}

const Common::Matrix2D& ShadowElement::GetCTM() const {
    // A matrix set on the embedded state becomes the element's matrix as well, so the two agree.
    return m_gstate.HasOwnCTM() ? m_gstate.GetCTM() : mp_source->GetCTM();
}

namespace {

// An empty vector may answer a non-null data pointer, so emptiness is turned into null here. An
// own array that was set empty thus reads as null with count 0 and does not fall back to the
// source.
template <typename T> const T* DataOrNull(const std::vector<T>& values) {
    return values.empty() ? nullptr : values.data();
}

} // namespace

// Own copies where set, one row each: the getter, the setter and the own copy they share.
#define PLX_SHADOWED(...) PLX_OVERLAID(ShadowElement, Element, __VA_ARGS__)

// The source's getter is called through a member pointer, which still dispatches virtually, so a
// source that is itself a shadow answers with its own values.
PLX_SHADOWED(bool, IsClippingPath, SetPathClip, clip)
PLX_SHADOWED(bool, IsStroked, SetPathStroke, stroke)
PLX_SHADOWED(bool, IsFilled, SetPathFill, fill)
PLX_SHADOWED(bool, IsWindingFill, SetWindingFill, winding)
PLX_SHADOWED(bool, IsClipWindingFill, SetClipWindingFill, clip_winding)
PLX_SHADOWED(double, GetPosAdjustment, SetPosAdjustment, adjustment)

#undef PLX_SHADOWED

const uint8_t* ShadowElement::GetPathTypes() const {
    // Types and points are separate overlays: setting only one leaves the other the source's, so
    // replacing a path takes both setters.
    return m_own.types.IsSet() ? DataOrNull(m_own.types.Get()) : mp_source->GetPathTypes();
}
int32_t ShadowElement::GetPathTypesCount() const {
    return m_own.types.IsSet() ? static_cast<int32_t>(m_own.types.Get().size())
                               : mp_source->GetPathTypesCount();
}
const double* ShadowElement::GetPathPoints() const {
    return m_own.points.IsSet() ? DataOrNull(m_own.points.Get()) : mp_source->GetPathPoints();
}
// Counts the stored doubles, the same unit SetPathPoints takes: after a call with count 4 this
// answers 4.
int32_t ShadowElement::GetPathPointCount() const {
    return m_own.points.IsSet() ? static_cast<int32_t>(m_own.points.Get().size())
                                : mp_source->GetPathPointCount();
}
void ShadowElement::SetPathPoints(const double* points, int32_t count) {
    // A negative count is taken as 0 and still stores an own, empty array, which hides the
    // source's points.
    m_own.points.Set(std::vector<double>(points, points + (count > 0 ? count : 0)));
}
void ShadowElement::SetPathTypes(const uint8_t* types, int32_t count) {
    m_own.types.Set(std::vector<uint8_t>(types, types + (count > 0 ? count : 0)));
}

SDF::Obj* ShadowElement::GetXObject() const {
    return mp_xobject ? mp_xobject : mp_source->GetXObject();
}

const uint8_t* ShadowElement::GetTextData() const {
    return m_own.text.IsSet() ? DataOrNull(m_own.text.Get()) : mp_source->GetTextData();
}
uint32_t ShadowElement::GetTextDataSize() const {
    return m_own.text.IsSet() ? static_cast<uint32_t>(m_own.text.Get().size())
                              : mp_source->GetTextDataSize();
}
void ShadowElement::SetTextData(const uint8_t* data, uint32_t size) {
    // The new vector is filled before the old one is replaced, so data may point into the text
    // this shadow already holds. Pointers from an earlier GetTextData are not valid afterwards if
    // they led to own text.
    m_own.text.Set(std::vector<uint8_t>(data, data + size));
}

const Common::Matrix2D& ShadowElement::GetTextMatrix() const {
    return m_own.text_matrix.Or(mp_source, &Element::GetTextMatrix);
}
bool ShadowElement::HasTextMatrix() const {
    // An own matrix counts even when the source has none.
    return m_own.text_matrix.IsSet() || mp_source->HasTextMatrix();
}
void ShadowElement::SetTextMatrix(double a, double b, double c, double d, double h, double v) {
    m_own.text_matrix.Set(Common::Matrix2D(a, b, c, d, h, v));
}

void ShadowElement::GetNewTextLineOffset(double& x, double& y) const {
    // Both offsets are set together, so testing x alone is enough.
    if (!m_own.new_line_x.IsSet()) return mp_source->GetNewTextLineOffset(x, y);
    x = m_own.new_line_x.Get();
    y = m_own.new_line_y.Get();
}
void ShadowElement::SetNewTextLineOffset(double x, double y) {
    m_own.new_line_x.Set(x);
    m_own.new_line_y.Set(y);
}

void ShadowElement::GetTextEndPoint(double& x, double& y) const {
    if (!m_own.metrics.IsSet()) return mp_source->GetTextEndPoint(x, y);
    x = m_own.metrics.Get().end_x;
    y = m_own.metrics.Get().end_y;
}
double ShadowElement::GetTextLength() const {
    return m_own.metrics.IsSet() ? m_own.metrics.Get().text_length : mp_source->GetTextLength();
}

// Until the first UpdateTextMetrics this walks the source's text, even if GetTextData already
// answers own bytes. After it, the stored positions and code lengths are paired with the current
// text, so each later SetTextData needs another update to keep them matched.
CharIterator ShadowElement::GetCharIterator() const {
    if (!m_own.metrics.IsSet()) return mp_source->GetCharIterator();
    const Metrics& metrics = m_own.metrics.Get();
    return MakeCharIterator(metrics.positions, metrics.code_lengths, GetTextData(),
                            GetTextDataSize());
}

void ShadowElement::UpdateTextMetrics() {
    double start_x = 0;
    double start_y = 0;
    GetTextStartPoint(start_x, start_y);
    // Read through the shadow state, so a font set there is the one measured with.
    const Font font = GetGState()->GetFont();
    // The buffers of an earlier update are reused.
    Metrics metrics = std::move(m_own.metrics.Get());
    // A run past the bound of codes is measured as far as the reader measured it.
    bool cut = false;
    // Passing the shadow itself makes the measurement see own values where set. The call fills the
    // positions, code lengths and end point in place and returns the length.
    metrics.text_length = CalcTextRunMetrics(*this, font, metrics.positions, metrics.code_lengths,
                                             metrics.end_x, metrics.end_y, start_x, start_y, cut);
    // Storing all results in one overlay switches length, end point and iterator from the source's
    // values to the own ones together.
    m_own.metrics.Set(std::move(metrics));
}

} // namespace plx::PDF
