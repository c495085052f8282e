/*
 * Stores the attribute values of a graphics state and records which of them were set. An
 * attribute's setter first puts its id on the change list through ListChange, then stores the
 * value; setting it again leaves its place in the list as it was. The list is threaded through
 * m_links, one byte per id, with m_head naming the newest. SetTransform and Concat also keep the
 * CTM in step with the transform.
 */
#include "PDF/Content/GStateImpl.h"

#include <cstring>

namespace plx::PDF {

GStateImpl::GStateImpl() {
    // Filling byte by byte works because a link is a single uint8_t. Zero would not do as the
    // filler, since it would read as a link to id 0.
    std::memset(m_links, kUnlisted, sizeof(m_links));
}

GStateImpl::~GStateImpl() = default;

// The change list and plain numbers such as the dash phase stay, so a cleared state is not a
// default one and must be overwritten by CopyFrom before it is used again.
void GStateImpl::Clear() {
    m_stroke_cs = ColorSpace();
    m_fill_cs = ColorSpace();
    mp_stroke_cs_obj.reset();
    mp_fill_cs_obj.reset();
    mp_dashes.reset();
    m_font = Font();
}

void GStateImpl::ClearChangeList() {
    std::memset(m_links, kUnlisted, sizeof(m_links));
    m_head = e_null;
    m_transform = Common::Matrix2D();
}

const Common::Matrix2D& GStateImpl::GetTransform() {
    if (!IsListed(e_transform)) m_transform = Common::Matrix2D();
    return m_transform;
}

void GStateImpl::SetTransform(double a, double b, double c, double d, double h, double v) {
    ListChange(e_transform);
    // Takes the old transform out of the CTM, so its inverse is needed before Set overwrites it.
    // With a CTM scaling by 10 and a transform scaling by 2, setting a scale of 3 takes the CTM
    // from 10 to 5 to 15.
    m_ctm.Concat(m_transform.Inverse());
    m_transform.Set(a, b, c, d, h, v);
    m_ctm.Concat(m_transform);
}

void GStateImpl::ResetTransform() {
    ListChange(e_transform);
    m_transform = Common::Matrix2D();
}

void GStateImpl::Concat(double a, double b, double c, double d, double h, double v) {
    ListChange(e_transform);
    m_ctm.Concat(a, b, c, d, h, v);
    m_transform.Concat(a, b, c, d, h, v);
}

void GStateImpl::SetStrokeColorSpaceImpl(ColorSpace cs, bool init) {
    ListChange(e_stroke_cs);
    m_stroke_cs = std::move(cs);
    if (!init) return;
    // The reset colour is a change of its own, listed after the space and therefore met before it
    // when walking the list.
    ListChange(e_stroke_color);
    m_stroke_cs.InitColor(m_stroke_color);
}

void GStateImpl::SetFillColorSpaceImpl(ColorSpace cs, bool init) {
    ListChange(e_fill_cs);
    m_fill_cs = std::move(cs);
    if (!init) return;
    ListChange(e_fill_color);
    m_fill_cs.InitColor(m_fill_color);
}

void GStateImpl::SetStrokeColorSpace(ColorSpace cs) {
    SetStrokeColorSpaceImpl(std::move(cs), true);
}

void GStateImpl::SetFillColorSpace(ColorSpace cs) {
    SetFillColorSpaceImpl(std::move(cs), true);
}

void GStateImpl::SetStrokeColor(const PatternColor& pattern, const ColorValue& color) {
    ListChange(e_stroke_color);
    m_stroke_pattern = pattern;
    m_stroke_color = color;
}

void GStateImpl::SetStrokeColor(const PatternColor& pattern) {
    ListChange(e_stroke_color);
    m_stroke_pattern = pattern;
}

void GStateImpl::SetStrokeColor(const ColorValue& color) {
    ListChange(e_stroke_color);
    m_stroke_color = color;
}

void GStateImpl::SetFillColor(const PatternColor& pattern, const ColorValue& color) {
    ListChange(e_fill_color);
    m_fill_pattern = pattern;
    m_fill_color = color;
}

void GStateImpl::SetFillColor(const PatternColor& pattern) {
    ListChange(e_fill_color);
    m_fill_pattern = pattern;
}

void GStateImpl::SetFillColor(const ColorValue& color) {
    ListChange(e_fill_color);
    m_fill_color = color;
}

void GStateImpl::GetDashes(std::vector<double>& dashes) const {
    if (mp_dashes)
        dashes = *mp_dashes;
    else
        dashes.clear();
}

void GStateImpl::SetDashPattern(const std::vector<double>& dashes, double phase) {
    ListChange(e_dash_pattern);
    // A new array replaces the old one, because copies of this state may still share the old.
    mp_dashes = std::make_shared<const std::vector<double>>(dashes);
    m_dash_phase = phase;
}

void GStateImpl::SetFont(Font font, double size) {
    ListChange(e_font);
    m_font = std::move(font);
    m_font_size = size;
}

const SoftMask* GStateImpl::GetSoftMask() const {
    return m_soft_mask.IsValid() ? &m_soft_mask : nullptr;
}

void GStateImpl::SetSoftMask(const SoftMask* mask) {
    ListChange(e_soft_mask);
    m_soft_mask = mask ? SoftMask(mask->GetSDFObj()) : SoftMask();
    // A matrix written through GetSoftMaskTransform before this call is lost.
    m_smask_transform.Set(0, 0, 0, 0, 0, 0);
}

} // namespace plx::PDF
