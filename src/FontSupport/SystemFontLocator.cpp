#include "FontSupport/SystemFontLocator.h"

#include <exception>
#include <mutex>

#include "FontSupport/CachedFontLocator.h"
#include "FontSupport/FcFontLocator.h"
#include "Platform/PrivateFiles.h"

namespace plx::FontSupport {

namespace {

struct Installed {
    std::mutex lock;
    std::shared_ptr<SystemFontLocator> locator;
};

Installed& GetInstalled() {
    static Installed installed;
    return installed;
}

// fontconfig behind the user's cache of its answers, so that it starts only for a request
// no earlier process asked; fontconfig alone when the user has no cache folder.
std::shared_ptr<SystemFontLocator> MakeSystemLocator() {
    try {
        return std::make_shared<CachedFontLocator>(Platform::MakeUserCacheFolder("quillo"), [] {
            return std::make_shared<FcFontLocator>();
        });
    } catch (const std::exception&) {
        return std::make_shared<FcFontLocator>();
    }
}

} // namespace

SystemFontLocator::~SystemFontLocator() = default;

std::shared_ptr<SystemFontLocator> GetSystemFontLocator() {
    Installed& installed = GetInstalled();
    std::lock_guard guard(installed.lock);
    if (!installed.locator) installed.locator = MakeSystemLocator();
    return installed.locator;
}

void SetSystemFontLocator(std::shared_ptr<SystemFontLocator> locator) {
    Installed& installed = GetInstalled();
    std::lock_guard guard(installed.lock);
    installed.locator = std::move(locator);
}

} // namespace plx::FontSupport
