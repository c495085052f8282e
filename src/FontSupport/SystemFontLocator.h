#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Common/UString.h"

namespace plx::FontSupport {

// The Chinese-Japanese-Korean collection a composite font's ordering selects, if any.
enum class CJKCase { e_none, e_japan, e_korea, e_cns1, e_gb1 };

// What the system-font search looks for: the family and style suffix that
// NormalizeFontName made of the PDF font's name, the name as the PDF gave it, and the
// font's traits. `charset` is a Windows character-set code (0 ANSI, 2 symbol, 128
// Shift-JIS, 129 Hangul, 134 GB2312, 136 Big5, 161 Greek, ...): the installed families are
// searched among those that cover its language.
struct SystemFontRequest {
    UString family;
    UString style;
    UString pdf_name;
    int weight = 400; // 100 to 900
    bool italic = false;
    bool fixed_pitch = false;
    bool serif = false;
    uint8_t charset = 0;
    CJKCase cjk = CJKCase::e_none;
    // For Japanese fonts: the family names a gothic (sans-serif) design.
    bool gothic = false;
};

// An installed font file that answers a request.
struct SystemFontFile {
    std::string path;
    int32_t index = 0;
    std::string family;          // the family the file belongs to (UTF-8)
    bool family_matched = false; // found among the installed families by name, not by the
                                 // system's own fall-back rules
};

// Finds installed fonts for system-font substitution. The system's implementation works
// over fontconfig (FcFontLocator); tests install their own. Locators are shared by every
// thread: Locate may be called concurrently.
class SystemFontLocator {
public:
    virtual ~SystemFontLocator();
    // False when no installed font can serve (the caller then falls back to a standard
    // font chosen from the font's flags).
    virtual bool Locate(const SystemFontRequest& request, SystemFontFile& file) = 0;
};

// A locator that finds nothing.
class NullFontLocator : public SystemFontLocator {
public:
    bool Locate(const SystemFontRequest&, SystemFontFile&) override { return false; }
};

// The process-wide locator: the one installed last, else a FcFontLocator over the system's
// fontconfig configuration behind the user's cache of its answers (CachedFontLocator),
// made on first use and kept to the end of the process (so that fontconfig is set up at
// most once, and only for a request that no earlier process asked).
std::shared_ptr<SystemFontLocator> GetSystemFontLocator();
// Installs `locator` for every later search; null goes back to the system's locator.
void SetSystemFontLocator(std::shared_ptr<SystemFontLocator> locator);

} // namespace plx::FontSupport
