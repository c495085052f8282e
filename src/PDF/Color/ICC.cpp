/*
 * Converts ICCBased colours through a colour-management transform when one can be made, and
 * through an alternate space otherwise. The constructor reads N, settles the alternate and the
 * component ranges, and so leaves a fallback ready before any conversion runs. Each conversion
 * first asks GetTransform, which opens the profile on demand through OpenProfile and gives null
 * when no usable transform results. The profile, the Lab flag and the transforms are mutable state
 * shared by const methods and filled in under the lock that m_transforms owns.
 */
#include "PDF/Color/ICC.h"

#include <algorithm>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "PDF/Color/ColorProfile.h"
#include "PDF/Color/ColorRows.h"
#include "PDF/Color/PredefinedColorSpaces.h"
#include "PDF/ColorValue.h"
#include "SDF/DocBase.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Color {

namespace {

// Issue codes of ICC profiles.
constexpr int32_t kIssueProfileUnusable = 232;
constexpr int32_t kIssueProfileChannels = 233;

// An object that belongs to no document counts as level 0, so a nonzero level also proves that
// GetDocBase is not null. RecordIssue relies on this when it dereferences the document.
int32_t IssueLevel(const SDF::Obj* obj) {
    const SDF::DocBase* doc = obj->GetDocBase();
    return doc ? doc->GetIssueLevel() : 0;
}

void RecordIssue(const SDF::Obj* obj, int32_t code) {
    if (IssueLevel(obj) != 0) obj->GetDocBase()->GetIssueRecorder().AddObjIssue(code, obj);
}

} // namespace

ICC::ICC(SDF::Obj* obj) : ColorSpaceImpl(obj) {
    const SDF::Obj* stream = GetProfileStream();
    m_n = SDF::ToInt32(stream->Get(SDF::e_N).Value()->GetNumber());
    // This check must come before N sizes m_ranges: a negative N cast to size_t would ask for an
    // enormous vector.
    PLX_VERIFY_AS(m_n >= 1 && m_n <= kMaxComponents, "m_n>=1 && m_n<=kMaxComponents",
                  "N in ICC is out of range");
    if (SDF::Obj* alternate = stream->FindObj(SDF::e_Alternate))
        m_alternate = ColorSpace(alternate);
    // Conversions hand the N components to the alternate as they are: one that reads
    // more would read past them, so the predefined space for N stands in.
    if (!m_alternate || m_alternate.GetComponentNum() > m_n) SetAltCSFromCompNum();
    // One that reads fewer converts colours well, but would cut rows into the wrong pixels.
    m_rows_by_alternate = m_alternate.GetComponentNum() == m_n;

    // Low and high lie side by side, so component i uses entries 2i and 2i + 1: for N of 3 there
    // are six entries, and the last component has entries 4 and 5.
    m_ranges.resize(2 * static_cast<size_t>(m_n));
    const SDF::Obj* range = stream->FindObj(SDF::e_Range);
    for (size_t i = 0; i < static_cast<size_t>(m_n); ++i) {
        m_ranges[2 * i] = range ? range->GetAt(2 * i)->GetNumber() : 0.0;
        m_ranges[2 * i + 1] = range ? range->GetAt(2 * i + 1)->GetNumber() : 1.0;
    }
    // A bad profile is reported when the space is built.
    if (IssueLevel(obj) != 0) GetProfile();
}

ICC::~ICC() = default;

SDF::Obj* ICC::GetProfileStream() const {
    SDF::Obj* obj = GetSDFObj();
    return obj->IsArray() ? obj->GetAt(1) : obj;
}

// Reached only when /Alternate is absent or reads too many components. An N of 2 with a
// one-component alternate therefore builds normally, while the same N without an alternate raises
// here.
void ICC::SetAltCSFromCompNum() {
    PredefinedColorSpaces::Space space;
    switch (m_n) {
    case 1:
        space = PredefinedColorSpaces::e_device_gray;
        break;
    case 3:
        space = PredefinedColorSpaces::e_device_rgb;
        break;
    case 4:
        space = PredefinedColorSpaces::e_device_cmyk;
        break;
    default:
        PLX_RAISE("N in ICC must be 1, 3, or 4");
    }
    m_alternate = PredefinedColorSpaces::Get().GetColorSpace(space);
}

void ICC::InitColor(ColorValue& color) const {
    const uint32_t n = std::min(static_cast<uint32_t>(m_n), color.Size());
    for (uint32_t i = 0; i < n; ++i) color[i] = 0.0;
}

void ICC::InitComponentRanges(std::vector<double>& low, std::vector<double>& range) const {
    low.resize(static_cast<size_t>(m_n));
    range.resize(static_cast<size_t>(m_n));
    for (size_t i = 0; i < low.size(); ++i) {
        low[i] = m_ranges[2 * i];
        // The second vector holds a width, not an upper bound: a pair of -128 and 127 gives low
        // -128 and width 255.
        range[i] = m_ranges[2 * i + 1] - m_ranges[2 * i];
    }
}

// Takes the lock that OpenProfile expects to be held already. Code running inside
// ManagedTransforms::Get must call OpenProfile instead, because that lock is a plain std::mutex
// and locking it twice on one thread is undefined.
ColorProfile* ICC::GetProfile() const {
    std::lock_guard guard(m_transforms.GetLock());
    return OpenProfile();
}

ColorProfile* ICC::OpenProfile() const {
    // Only success is remembered. After a failure m_profile stays null, so a later call tries
    // again and may record the issue again.
    if (m_profile) return m_profile.get();
    ColorManagementModule* cmm = Resource::GetColorManagementModule();
    if (!cmm) return nullptr;
    const SDF::Obj* stream = GetProfileStream();
    if (!stream->IsStream()) return nullptr;
    // The hint is one and a half times the raw stream length: 1000 raw bytes give 1500.
    const uint32_t size_hint = static_cast<uint32_t>(
        SDF::ToUInt64(1.5 * static_cast<double>(stream->GetRawStreamLength())));
    m_profile = cmm->OpenProfile(stream->GetDecodedStream(), size_hint);
    if (m_profile && m_profile->IsValid() && m_profile->GetSpaceCode() < 4 &&
        m_profile->GetClassCode() < 4) {
        // A differing channel count is recorded but the profile is still returned. The check in
        // GetTransform is what keeps such a profile from converting colours.
        if (m_profile->GetChannelCount() != m_n) RecordIssue(GetSDFObj(), kIssueProfileChannels);
        if (IssueLevel(GetSDFObj()) < 3) {
            int32_t problems = 0;
            m_profile->Validate(problems);
            if (problems > 2) RecordIssue(GetSDFObj(), kIssueProfileUnusable);
        }
        // ConvertManaged reads this flag without the lock. That works because a non-null transform
        // implies the profile was opened earlier, and the flag is not written again once m_profile
        // is set.
        m_lab_input = m_profile->GetSpaceCode() == 3;
        return m_profile.get();
    }
    RecordIssue(GetSDFObj(), kIssueProfileUnusable);
    m_profile.reset();
    return nullptr;
}

ColorTransform* ICC::GetTransform(ManagedTransforms::Target target) const {
    // Both callbacks run with the lock held, hence OpenProfile rather than GetProfile. The second
    // one refuses a profile whose channel count is not N, since its transform would read a
    // different number of components than the colour or row supplies.
    return m_transforms.Get(
        target, [&](ColorManagementModule&) { return OpenProfile(); },
        [&](const ColorProfile& source) { return source.GetChannelCount() == m_n; });
}

void ICC::ConvertManaged(const ColorTransform& t, const ColorValue& in, ColorValue& out) const {
    if (!m_lab_input) {
        t.Convert(in.Data(), out.Data());
        return;
    }
    // L is divided by 100, while a and b are shifted from -128..127 to 0..1, whatever /Range says.
    // For example, L 50, a -128 and b 127 become 0.5, 0 and 1.
    const double lab[3] = {in[0] / 100.0, (in[1] + 128.0) / 255.0, (in[2] + 128.0) / 255.0};
    t.Convert(lab, out.Data());
}

void ICC::Convert2Gray(const ColorValue& in, ColorValue& out) const {
    if (const ColorTransform* t = GetTransform(ManagedTransforms::e_gray))
        ConvertManaged(*t, in, out);
    else
        m_alternate.Convert2Gray(in, out);
}

void ICC::Convert2RGB(const ColorValue& in, ColorValue& out) const {
    if (const ColorTransform* t = GetTransform(ManagedTransforms::e_rgb))
        ConvertManaged(*t, in, out);
    else
        m_alternate.Convert2RGB(in, out);
}

void ICC::Convert2CMYK(const ColorValue& in, ColorValue& out) const {
    if (const ColorTransform* t = GetTransform(ManagedTransforms::e_cmyk))
        ConvertManaged(*t, in, out);
    else
        m_alternate.Convert2CMYK(in, out);
}

// A row has three routes: the transform, the alternate's own row conversion, or one colour at a
// time. The last serves an alternate with fewer components than N: with N of 4 and a
// three-component alternate, handing over the row would make the second pixel start at byte 3
// instead of byte 4. The member pointer is virtual, so called on this object it reaches the
// single-colour override above.
void ICC::Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    if (const ColorTransform* t = GetTransform(ManagedTransforms::e_rgb))
        t->ConvertRow(in, in_len, out);
    else if (m_rows_by_alternate)
        m_alternate.Convert2RGB(in, in_len, out);
    else
        ConvertRowByColor<3>(*this, in, in_len, out, &ColorSpaceImpl::Convert2RGB);
}

void ICC::Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    if (const ColorTransform* t = GetTransform(ManagedTransforms::e_cmyk))
        t->ConvertRow(in, in_len, out);
    else if (m_rows_by_alternate)
        m_alternate.Convert2CMYK(in, in_len, out);
    else
        ConvertRowByColor<4>(*this, in, in_len, out, &ColorSpaceImpl::Convert2CMYK);
}

} // namespace plx::PDF::Color
