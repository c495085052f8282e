#include "FontSupport/SystemFontLocator.h"

#include <mutex>

#include "FontSupport/FcFontLocator.h"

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

} // namespace

SystemFontLocator::~SystemFontLocator() = default;

std::shared_ptr<SystemFontLocator> GetSystemFontLocator() {
    Installed& installed = GetInstalled();
    std::lock_guard guard(installed.lock);
    if (!installed.locator) installed.locator = std::make_shared<FcFontLocator>();
    return installed.locator;
}

void SetSystemFontLocator(std::shared_ptr<SystemFontLocator> locator) {
    Installed& installed = GetInstalled();
    std::lock_guard guard(installed.lock);
    installed.locator = std::move(locator);
}

} // namespace plx::FontSupport
