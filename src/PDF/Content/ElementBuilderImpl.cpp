/*
 * Keeps one reusable element for a content level and answers questions about what it currently
 * holds, such as a path, a text run, a shading or a marked-content mark. Reset starts a level;
 * ResetElement then runs between operators, clearing what the last element left or completing the
 * next one from a TJ array or quote operator. Elements are finished through Ready, which sets the
 * type and the ready flag. The getters read the same fields, so their answers change with the next
 * reset.
 */
#include "PDF/Content/ElementBuilderImpl.h"

#include <cstring>

#include "Common/Exception.h"
#include "PDF/Content/ElementGeometry.h"
#include "PDF/Font.h"
#include "PDF/Content/GStateImpl.h"
#include "PDF/Shading.h"
#include "PDF/StructElement.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

ElementBuilderImpl::ElementBuilderImpl() {
    m_inline_data.reserve(1024);
    m_path_types.reserve(256);
    m_points.reserve(1024);
}

ElementBuilderImpl::~ElementBuilderImpl() = default;

// `parent` is copied after this stack is cleared, so it must live outside it. One state is pushed
// either way, because State() dereferences the current one without a check.
void ElementBuilderImpl::Reset(const GStateImpl* parent) {
    m_gstates.Clear();
    if (parent) {
        m_gstates.Push(*parent);
    } else {
        const GStateImpl fresh;
        m_gstates.Push(fresh);
    }
    m_element_type = e_null;
    m_ready = false;
    m_visible = true;
    m_inline_data.clear();
    m_path_types.clear();
    m_points.clear();
    m_clip = m_stroke = m_fill = false;
    m_in_text = m_pending_show = false;
    m_pos_adjustment = 0;
    m_carried_adjustment = 0;
    SetObjectRun(nullptr);
    m_tj_count = m_tj_index = 0;
    m_code_lengths.clear();
    m_has_text_matrix = false;
    mp_props = nullptr;
    mp_struct_parents = nullptr;
    m_defaults.Reset();
    m_compat_depth = 0;
    m_unsaved_q = 0;
}

void ElementBuilderImpl::ResetElement() {
    State().ClearTransform();
    m_carried_adjustment = 0;
    switch (m_element_type) {
    case e_path:
        // A path not yet handed out keeps its segments and clip flag, since it is built up over
        // several operators.
        if (m_ready) {
            ClearPath();
            m_clip = false;
        }
        break;
    case e_text:
        m_has_text_matrix = false;
        ClearPath();
        m_code_lengths.clear();
        m_pos_adjustment = 0;
        // A true answer means another run of the array is ready, so the type and ready flag are
        // left set. Otherwise an adjustment may remain with no run to belong to: -50 in
        // m_pos_adjustment moves to m_carried_adjustment, which the next ResetElement zeroes.
        if (m_tj_index < m_tj_count) {
            if (NextTextArrayRun()) return;
            if (m_pos_adjustment != 0) {
                m_carried_adjustment = m_pos_adjustment;
                m_pos_adjustment = 0;
            }
        }
        break;
    case e_text_new_line:
        m_has_text_matrix = false;
        // A quote operator gives two elements, the new line and then its text. The flag is cleared
        // before the font check, so a string without a font is not tried again.
        if (m_pending_show) {
            m_pending_show = false;
            // Like a Tj, the string of a quote operator shows nothing without a font.
            if (!State().FontRef()) break;
            m_start_x = m_cur_x;
            m_start_y = m_cur_y;
            Ready(e_text);
            UpdateTextMetrics();
            return;
        }
        break;
    case e_inline_image:
        m_inline_data.clear();
        break;
    // A begin mark takes the default case instead, so its tag and properties stay readable for the
    // content that follows it.
    case e_marked_content_end:
    case e_marked_content_point:
        mp_props = nullptr;
        mp_owned_props.reset();
        mp_owned_tag.reset();
        mp_tag = nullptr;
        break;
    default:
        break;
    }
    m_element_type = e_null;
    m_ready = false;
}

void ElementBuilderImpl::ClearPath() {
    m_path_types.clear();
    m_points.clear();
}

GState* ElementBuilderImpl::GetGState() const {
    return m_gstates.GetCurrent();
}

const Common::Matrix2D& ElementBuilderImpl::GetCTM() const {
    return State().GetCTM();
}

int32_t ElementBuilderImpl::GetStructMCID() const {
    if (!mp_props || !mp_props->IsDict()) return -1;
    const SDF::Obj* mcid = mp_props->FindObj(SDF::e_MCID);
    if (!mcid || !mcid->IsNumber()) return -1;
    const double value = mcid->GetNumber();
    // Out of the integer range the /MCID names nothing.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return -1;
    return static_cast<int32_t>(value);
}

StructElement ElementBuilderImpl::GetParentStructElement() const {
    if (!mp_struct_parents || !mp_struct_parents->IsArray() || mp_struct_parents->Size() == 0)
        return StructElement();
    const int32_t mcid = GetStructMCID();
    // The -1 that stands for no usable /MCID must stop here, as the cast below would turn it into
    // a huge index.
    if (mcid < 0) return StructElement();
    SDF::Obj* entry = mp_struct_parents->GetAt(static_cast<size_t>(mcid));
    if (!entry || !(entry->IsDict() || entry->IsStream())) return StructElement();
    return StructElement(entry);
}

bool ElementBuilderImpl::IsStroked() const {
    if (m_element_type == e_path) return m_stroke;
    if (m_element_type != e_text) return false;
    const int32_t mode = State().GetTextRenderMode();
    return mode == 1 || mode == 2 || mode == 5 || mode == 6;
}

bool ElementBuilderImpl::IsFilled() const {
    if (m_element_type == e_path) return m_fill;
    if (m_element_type != e_text) return false;
    const int32_t mode = State().GetTextRenderMode();
    return mode == 0 || mode == 2 || mode == 4 || mode == 6;
}

const uint8_t* ElementBuilderImpl::GetPathTypes() const {
    return m_path_types.empty() ? nullptr : m_path_types.data();
}

int32_t ElementBuilderImpl::GetPathTypesCount() const {
    return static_cast<int32_t>(m_path_types.size());
}

const double* ElementBuilderImpl::GetPathPoints() const {
    return m_points.empty() ? nullptr : m_points.data();
}

int32_t ElementBuilderImpl::GetPathPointCount() const {
    // Counts coordinates, not points: one x, y pair counts as 2. SetPathPoints takes its count in
    // the same unit.
    return static_cast<int32_t>(m_points.size());
}

void ElementBuilderImpl::SetPathPoints(const double* points, int32_t count) {
    m_points.assign(points, points + (count > 0 ? count : 0));
}

void ElementBuilderImpl::SetPathTypes(const uint8_t* types, int32_t count) {
    m_path_types.assign(types, types + (count > 0 ? count : 0));
}

SDF::Obj* ElementBuilderImpl::GetXObject() const {
    switch (m_element_type) {
    case e_image:
    case e_shading:
    case e_form:
        return mp_xobject;
    default:
        return nullptr;
    }
}

FormXObj ElementBuilderImpl::GetFormXObj() const {
    PLX_VERIFY_AS(m_element_type == e_form, "m_element_type == e_form", "Not an e_form");
    return m_form;
}

Shading ElementBuilderImpl::GetShading() const {
    Shading shading(mp_xobject);
    if (shading && m_defaults.IsActive()) {
        // The handle, not the shared shading, shows the level's defaults.
        ColorSpace cs = shading.GetBaseColorSpace();
        if (cs) {
            m_defaults.Apply(cs);
            shading.SetBaseColorSpace(cs);
        }
    }
    return shading;
}

} // namespace plx::PDF

namespace plx::PDF {

bool ElementBuilderImpl::SetMarkedContent(Type type, SDF::OwnedObj tag, SDF::OwnedObj props,
                                          SDF::Obj* res_props) {
    mp_owned_tag = std::move(tag);
    mp_tag = mp_owned_tag.get();
    // mp_props is a plain view of either the borrowed or the owned dictionary. Resource properties
    // win: the previously owned ones are released and `props` goes unused.
    if (res_props) {
        mp_owned_props.reset();
        mp_props = res_props;
    } else {
        mp_owned_props = std::move(props);
        mp_props = mp_owned_props.get();
    }
    return Ready(type);
}

bool ElementBuilderImpl::SetMarkedContentBegin(SDF::OwnedObj tag, SDF::OwnedObj props,
                                               SDF::Obj* res_props) {
    return SetMarkedContent(e_marked_content_begin, std::move(tag), std::move(props), res_props);
}

bool ElementBuilderImpl::SetMarkedContentPoint(SDF::OwnedObj tag, SDF::OwnedObj props,
                                               SDF::Obj* res_props) {
    return SetMarkedContent(e_marked_content_point, std::move(tag), std::move(props), res_props);
}

bool ElementBuilderImpl::SetMarkedContentEnd() {
    mp_owned_tag.reset();
    mp_tag = nullptr;
    // Only the view is cleared here; an owned dictionary is kept until ResetElement moves past the
    // end mark.
    mp_props = nullptr;
    return Ready(e_marked_content_end);
}

} // namespace plx::PDF
