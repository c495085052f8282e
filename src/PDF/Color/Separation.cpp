/*
 * Converts a single tint to grey, RGB or CMYK, either through the tint transform or, for the
 * colorant All, by direct arithmetic. The row overloads pass the matching one-colour overload to a
 * shared row helper. The process-colorant getters first run a one-time name lookup and then return
 * pointers into this object, so those pointers last only as long as the space.
 */
#include "PDF/Color/Separation.h"

#include <cstring>

#include "PDF/Color/ColorRows.h"
#include "PDF/ColorValue.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Color {

namespace {

constexpr const char* kProcessColorants[4] = {"Cyan", "Magenta", "Yellow", "Black"};

} // namespace

Separation::Separation(SDF::Obj* obj) : ColorSpaceImpl(obj) {
    m_tint.Build(*obj, 1, "Separation");
    m_name = obj->GetAt(1)->GetName();
    m_all = m_name == "All";
    m_none = m_name == "None";
}

void Separation::InitColor(ColorValue& color) const {
    color[0] = 0.0;
}

void Separation::Convert2Gray(const ColorValue& in, ColorValue& out) const {
    // All bypasses the tint transform: a tint of 0.25 gives grey 0.75.
    if (m_all)
        out[0] = 1.0 - in[0];
    else
        m_tint.Convert(LastColorCache::e_gray, in, out);
}

void Separation::Convert2RGB(const ColorValue& in, ColorValue& out) const {
    if (!m_all) {
        m_tint.Convert(LastColorCache::e_rgb, in, out);
        return;
    }
    // Computed before any write, because `out` may be `in` and writing out[0] would change in[0].
    const double v = 1.0 - in[0];
    out[0] = v;
    out[1] = v;
    out[2] = v;
}

void Separation::Convert2CMYK(const ColorValue& in, ColorValue& out) const {
    if (!m_all) {
        m_tint.Convert(LastColorCache::e_cmyk, in, out);
        return;
    }
    // Copied first for the same aliasing reason; a tint of 0.3 puts 0.3 in all four channels.
    const double t = in[0];
    for (int i = 0; i < 4; ++i) out[i] = t;
}

void Separation::Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    ConvertRowByColor<3>(*this, in, in_len, out, &ColorSpaceImpl::Convert2RGB);
}

void Separation::Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    ConvertRowByColor<4>(*this, in, in_len, out, &ColorSpaceImpl::Convert2CMYK);
}

void Separation::ComputeProcessColorants() const {
    // The getters are const and may race on the first request; call_once lets one thread fill the
    // fields and makes the others wait for the result.
    std::call_once(m_process_once, [this] {
        for (int32_t i = 0; i < 4; ++i) {
            // "Yellow" gives the flags 0, 0, 1, 0 and channel 2. A name that matches none leaves
            // the channel at -1, which both getters turn into null.
            if (m_name == kProcessColorants[i]) {
                m_process_flags[i] = 1;
                m_process_channel = i;
                break;
            }
        }
    });
}

const int32_t* Separation::GetProcessColorantIndices() const {
    ComputeProcessColorants();
    return m_process_channel < 0 ? nullptr : m_process_flags.data();
}

const int32_t* Separation::GetColorantProcessChannels() const {
    ComputeProcessColorants();
    return m_process_channel < 0 ? nullptr : &m_process_channel;
}

} // namespace plx::PDF::Color
