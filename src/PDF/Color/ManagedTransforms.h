#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "PDF/Color/ColorManagementModule.h"
#include "PDF/Color/ColorProfile.h"
#include "PDF/Color/ColorTransform.h"
#include "PDF/Resource.h"

namespace plx::PDF::Color {

// The colour-management transforms of one space (Lab, ICCBased) to grey, RGB and CMYK.
// Each is attempted once, on its first need, under the space's own lock: only when a
// module is installed at that moment does the space make its source profile and ask for
// the transform to the module's target profile. The result, null included, is kept for the
// space's lifetime. Without a module (always, in this system) every Get answers null.
class ManagedTransforms {
public:
    enum Target { e_gray, e_rgb, e_cmyk, e_count };

    // The transform for `target`, or null. `make_source(cmm)` is called under the lock to
    // give the source profile (owned by the space) or null; `channels_ok(source)` says
    // whether a transform may be made from it.
    template <class MakeSource, class ChannelsOk>
    ColorTransform* Get(Target target, MakeSource make_source, ChannelsOk channels_ok) {
        if (m_attempted[target].load(std::memory_order_acquire)) return m_transforms[target].get();
        std::lock_guard guard(m_lock);
        if (!m_attempted[target].load(std::memory_order_relaxed)) {
            if (ColorManagementModule* cmm = Resource::GetColorManagementModule()) {
                ColorProfile* source = make_source(*cmm);
                ColorProfile* dest = target == e_gray  ? cmm->GetGrayProfile()
                                     : target == e_rgb ? cmm->GetRGBProfile()
                                                       : cmm->GetCMYKProfile();
                if (source && dest && channels_ok(*source))
                    m_transforms[target] = cmm->CreateTransform(*source, *dest);
            }
            m_attempted[target].store(true, std::memory_order_release);
        }
        return m_transforms[target].get();
    }

    // The lock of the space's profile and transforms.
    std::mutex& GetLock() { return m_lock; }

private:
    std::mutex m_lock;
    std::atomic<bool> m_attempted[e_count] = {false, false, false};
    std::unique_ptr<ColorTransform> m_transforms[e_count];
};

} // namespace plx::PDF::Color
