/*
 * Converts colours of n named tints by one of two routes settled at construction: when
 * ReadColorants has filled m_colorants, Mix combines the colorants' own Separation colours, and
 * while that list is empty m_tint does the work. RGB and CMYK rows go through ConvertRow, which
 * calls back into the one-colour conversions and so follows the same route. The process-colorant
 * tables play no part in conversion; they are filled on demand, under a once flag, from the names
 * in the space's object.
 */
#include "PDF/Color/DeviceN.h"

#include <algorithm>
#include <cstring>

#include "Common/Exception.h"
#include "PDF/Color/Separation.h"
#include "PDF/ColorValue.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Color {

namespace {

// The position in this table is the process channel number that ComputeProcessColorants stores, so
// the order matters.
constexpr const char* kProcessColorants[4] = {"Cyan", "Magenta", "Yellow", "Black"};

} // namespace

DeviceN::DeviceN(SDF::Obj* obj) : ColorSpaceImpl(obj) {
    const SDF::Obj* names = obj->GetAt(1);
    const size_t count = names->Size();
    // The count is capped before the narrowing cast, so a huge array cannot wrap to an acceptable
    // number: 40 names become 33 and fail the check below.
    m_component_num = count <= kMaxComponents ? static_cast<int32_t>(count) : kMaxComponents + 1;
    PLX_VERIFY(m_component_num <= 32, "Corrupt DeviceN ColorSpace - too many channels");
    PLX_VERIFY_AS(m_component_num > 0, "m_component_num > 0",
                  "Corrupt DeviceN ColorSpace - no channels");
    m_tint.Build(*obj, m_component_num, "DeviceN");

    // One name other than None is enough to clear the flag.
    m_all_none = true;
    for (size_t i = 0; i < count; ++i) {
        const SDF::Obj* name = names->GetAt(i);
        if (name->IsName() && !name->IsName(SDF::e_None)) m_all_none = false;
    }
    // The attributes are the optional fifth element; without them m_colorants stays empty and
    // colours go through the tint transform.
    if (obj->Size() >= 5) {
        const SDF::Obj* attributes = obj->GetAt(4);
        if (attributes->IsDict()) ReadColorants(*names, *attributes);
    }
}

// Defined here, where Separation is a complete type; the header only forward-declares it, and
// destroying the unique_ptr in Colorant needs the full definition.
DeviceN::~DeviceN() = default;

// Works on a local list that is moved into m_colorants only after the last name succeeds, so an
// early return leaves the member empty. A filled list therefore holds exactly one entry per
// component, in name order, which lets Mix pair entry i with tint i.
void DeviceN::ReadColorants(const SDF::Obj& names, const SDF::Obj& attributes) {
    const SDF::Obj* colorants = attributes.FindObj(SDF::e_Colorants);
    if (!colorants || !colorants->IsDict()) return;
    const SDF::Obj* solidities = nullptr;
    const SDF::Obj* hints = attributes.FindObj(SDF::Name("MixingHints"));
    if (hints && hints->IsDict()) solidities = hints->FindObj(SDF::Name("Solidities"));

    std::vector<Colorant> list;
    list.reserve(static_cast<size_t>(m_component_num));
    for (int32_t i = 0; i < m_component_num; ++i) {
        const char* text = names.GetAt(static_cast<size_t>(i))->GetName();
        const SDF::Name key(text);
        SDF::Obj* value = text[0] ? colorants->FindObj(key) : nullptr;
        // Mixing needs every colorant: one missing sends every colour through the tint
        // transform.
        if (!value) return;
        Colorant& c = list.emplace_back();
        // Built on its own, not shared: it belongs to this space.
        c.cs = std::make_unique<Separation>(value);
        const SDF::Obj* solidity =
            solidities && solidities->IsDict() ? solidities->FindObj(key) : nullptr;
        // With no numeric solidity the colorant keeps its full weight of 1 in Mix.
        c.solidity = solidity && solidity->IsNumber() ? solidity->GetNumber() : 0.0;
    }
    m_colorants = std::move(list);
}

void DeviceN::InitColor(ColorValue& color) const {
    color[0] = 0.0;
}

// Gray and RGB start at 1 and multiply, CMYK starts at 0 and adds, capped at 1. With solidity 0,
// two colorants whose red is 0.5 and 0.8 give 0.4, while cyan 0.7 and 0.6 gives 1. The result
// gathers in `mixed` and is copied out last, because ConvertRow passes the same object as `in` and
// `out`.
void DeviceN::Mix(LastColorCache::Target target, const ColorValue& in, ColorValue& out) const {
    const uint32_t k = LastColorCache::OutputCount(target);
    double mixed[4];
    const double start = target == LastColorCache::e_cmyk ? 0.0 : 1.0;
    std::fill_n(mixed, 4, start);
    ColorValue tint, colour;
    for (size_t i = 0; i < m_colorants.size(); ++i) {
        // Tints the colour does not hold read 0, as in the tint transform.
        tint[0] = i < in.Size() ? in[i] : 0.0;
        const Separation& cs = *m_colorants[i].cs;
        const double s = 1.0 - m_colorants[i].solidity;
        if (target == LastColorCache::e_gray)
            cs.Convert2Gray(tint, colour);
        else if (target == LastColorCache::e_rgb)
            cs.Convert2RGB(tint, colour);
        else
            cs.Convert2CMYK(tint, colour);
        for (uint32_t c = 0; c < k; ++c)
            mixed[c] = target == LastColorCache::e_cmyk ? std::min(1.0, s * colour[c] + mixed[c])
                                                        : std::min(1.0, s * colour[c] * mixed[c]);
    }
    std::copy_n(mixed, k, out.Data());
}

void DeviceN::Convert2Gray(const ColorValue& in, ColorValue& out) const {
    if (m_colorants.empty())
        m_tint.Convert(LastColorCache::e_gray, in, out);
    else
        Mix(LastColorCache::e_gray, in, out);
}

void DeviceN::Convert2RGB(const ColorValue& in, ColorValue& out) const {
    if (m_colorants.empty())
        m_tint.Convert(LastColorCache::e_rgb, in, out);
    else
        Mix(LastColorCache::e_rgb, in, out);
}

void DeviceN::Convert2CMYK(const ColorValue& in, ColorValue& out) const {
    if (m_colorants.empty())
        m_tint.Convert(LastColorCache::e_cmyk, in, out);
    else
        Mix(LastColorCache::e_cmyk, in, out);
}

template <uint32_t kOut>
void DeviceN::ConvertRow(const uint8_t* in, uint32_t in_len, uint8_t* out,
                         OneColorConversion convert) const {
    // Spot-colour images hold long runs of one colour: a pixel equal to the one before
    // repeats its output. Both are kept aside, since `out` may be `in`.
    const uint32_t n = static_cast<uint32_t>(m_component_num);
    uint8_t previous_in[kMaxComponents];
    uint8_t previous_out[kOut];
    bool have_previous = false;
    ColorValue color;
    // The one value serves as input and output, so it needs room for the larger: a one-colorant
    // space still writes 3 or 4 results into it.
    color.Resize(std::max(n, kOut));
    constexpr double kInv255 = 1.0 / 255.0;
    // The end is rounded down to whole pixels, since the loop stops only on equality: 23 bytes at
    // n = 5 stop after 20. The constructor guarantees n is at least 1.
    for (const uint8_t* end = in + in_len / n * n; in != end; in += n, out += kOut) {
        if (!have_previous || std::memcmp(previous_in, in, n) != 0) {
            std::memcpy(previous_in, in, n);
            double* comps = color.Data();
            // All n tints are refilled for each converted pixel because the previous conversion
            // overwrote the front of the array with its results.
            for (uint32_t i = 0; i < n; ++i) comps[i] = in[i] * kInv255;
            (this->*convert)(color, color);
            for (uint32_t i = 0; i < kOut; ++i) previous_out[i] = ComponentToByte(color[i]);
            have_previous = true;
        }
        std::memcpy(out, previous_out, kOut);
    }
}

void DeviceN::Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    ConvertRow<3>(in, in_len, out, &ColorSpaceImpl::Convert2RGB);
}

void DeviceN::Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    ConvertRow<4>(in, in_len, out, &ColorSpaceImpl::Convert2CMYK);
}

// For the names Spot, Black, Cyan the indices become {3, 0, 0, 2} and the channels {-1, 3, 0}. The
// members are assigned after all names are read; if reading one throws, call_once leaves the flag
// unset and the next request tries again.
void DeviceN::ComputeProcessColorants() const {
    std::call_once(m_process_once, [this] {
        const SDF::Obj* names = GetSDFObj()->GetAt(1);
        std::array<int32_t, 4> indices = {0, 0, 0, 0};
        std::vector<int32_t> channels(static_cast<size_t>(m_component_num), -1);
        int32_t found = 0;
        for (int32_t i = 0; i < m_component_num; ++i) {
            const char* text = names->GetAt(static_cast<size_t>(i))->GetName();
            for (int32_t p = 0; p < 4; ++p) {
                // An index of 0 means not found yet, so the first of two equal names takes the
                // channel and the later one keeps -1.
                if (indices[p] == 0 && std::strcmp(text, kProcessColorants[p]) == 0) {
                    indices[p] = i + 1;
                    channels[static_cast<size_t>(i)] = p;
                    ++found;
                }
            }
        }
        m_process_indices = indices;
        m_process_channels = std::move(channels);
        m_process_count = found;
    });
}

const int32_t* DeviceN::GetProcessColorantIndices() const {
    ComputeProcessColorants();
    return m_process_count == 0 ? nullptr : m_process_indices.data();
}

const int32_t* DeviceN::GetColorantProcessChannels() const {
    ComputeProcessColorants();
    return m_process_count == 0 ? nullptr : m_process_channels.data();
}

} // namespace plx::PDF::Color
