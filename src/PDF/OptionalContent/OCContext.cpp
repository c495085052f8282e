/*
 * Keeps group states and the nesting of marked content, and derives from them the visibility that
 * elements get. Entering a level may change the running visibility and the in-effect flag, and
 * leaving one works both out again from the levels that remain, so pushes and pops have to be
 * paired. OCMD and OCG interpret the properties objects, OCMD reading group states back through
 * GetState.
 */
#include "PDF/OptionalContent/OCContext.h"

#include "PDF/OptionalContent/OCG.h"
#include "PDF/OptionalContent/OCMD.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

const SDF::Obj* OCContext::Key(const SDF::Obj* ocg) {
    if (!ocg) return nullptr;
    const SDF::Obj* value = ocg->Resolve();
    return value ? value : ocg;
}

void OCContext::SetState(const SDF::Obj* ocg, bool on) {
    m_states[Key(ocg)] = on;
}

bool OCContext::GetState(const SDF::Obj* ocg) const {
    auto it = m_states.find(Key(ocg));
    return it != m_states.end() && it->second;
}

SDF::Obj* OCContext::IsVisible(SDF::Obj* props, uint8_t* visible) const {
    if (!props) return nullptr;
    if (OCMD::IsOCMD(props)) {
        *visible = OCMD(props).IsVisible(*this) ? 1 : 0;
        return props;
    }
    if (OCG::IsValid(props)) {
        *visible = GetState(props) ? 1 : 0;
        return props;
    }
    return nullptr;
}

void OCContext::PushMarkedContent(SDF::Obj* props) {
    if (m_stack.size() >= kMaxMarkedContentDepth) {
        ++m_overflow;
        return;
    }
    SDF::Obj* level_props = nullptr;
    if (props) {
        // Inside hidden content the groups are not evaluated: the properties are only kept, so the
        // level counts as in effect but cannot turn visibility back on.
        level_props = m_visible || m_stack.empty() ? IsVisible(props, &m_visible) : props;
        m_in_effect = level_props != nullptr;
    }
    m_stack.push_back({level_props, m_visible});
}

void OCContext::PopMarkedContent() {
    // Levels past the cap were entered last and so end first: with 4098 entered, the first two
    // pops only bring m_overflow back to 0.
    if (m_overflow != 0) {
        --m_overflow;
        return;
    }
    if (!m_stack.empty()) m_stack.pop_back();
    if (m_stack.empty()) {
        m_in_effect = 0;
        m_visible = m_default_visible;
        return;
    }
    m_in_effect = 0;
    for (const Level& level : m_stack) {
        if (level.props) {
            m_in_effect = 1;
            break;
        }
    }
    // Only a hidden state can need restoring. Hidden content never becomes visible further in, so
    // a visible level has only visible ones around it.
    if (!m_visible) m_visible = m_stack.back().visible;
}

void OCContext::ResetMarkedContent() {
    m_stack.clear();
    m_overflow = 0;
    m_in_effect = 0;
    m_visible = m_default_visible;
}

bool OCContext::GetElementVisibility() const {
    if (!m_in_effect) return m_default_visible != 0;
    switch (m_draw_mode) {
    case e_visible_oc:
        return m_visible != 0;
    case e_all_on:
        return true;
    default:
        return false;
    }
}

} // namespace plx::PDF
