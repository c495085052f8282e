#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "FontSupport/SystemFontLocator.h"

struct _FcConfig;
struct _FcPattern;

namespace plx::FontSupport {

// The system-font locator over fontconfig. A request is answered in this order:
// 1. the installed scalable TrueType and CFF families that cover the request's language
//    (one entry per family name, sorted by name) are matched by name: the first family
//    whose letters and digits begin with the sought family is kept, and one whose name
//    also carries the style suffix, or whose regular style is the suffix, is taken at once;
// 2. for a composite font of a CJK collection, a few families known to serve it (Noto CJK,
//    Droid Sans Fallback), then any font that fontconfig says covers the language;
// 3. a family named ArialUnicodeMS;
// 4. fontconfig's own choice (FcFontMatch after the configuration's substitutions) for
//    the family, the name as the PDF gave it and a generic family by the fixed-pitch and
//    serif flags, so that the configuration's metric aliases serve (Arial: Liberation
//    Sans). Within a family found by name, fontconfig picks the face by weight and slant.
//
// PDF names reach fontconfig only as family string values: nothing of a name is ever
// parsed as a pattern, so ":" or "=" in a /BaseFont cannot add pattern elements.
//
// Answers are cached per request for the life of the locator; one lock serialises the
// searches (a font asks once, when it chooses its substitute).
class FcFontLocator : public SystemFontLocator {
public:
    // Over `config` (a reference is taken and dropped with the locator); null loads the
    // system's configuration, which the locator then owns. Raises "Cannot load the font
    // configuration" when fontconfig gives none.
    explicit FcFontLocator(_FcConfig* config = nullptr);
    ~FcFontLocator() override;
    FcFontLocator(const FcFontLocator&) = delete;
    FcFontLocator& operator=(const FcFontLocator&) = delete;

    bool Locate(const SystemFontRequest& request, SystemFontFile& file) override;

private:
    struct Family {
        std::u16string stripped;       // letters and digits of the name's first 31 units
        std::u16string stripped_style; // of the family's regular (or first) face
        std::string name;              // as fontconfig has it (UTF-8)
    };

    bool Search(const SystemFontRequest& request, SystemFontFile& file);
    // The families that cover `lang` (every family for an empty one); built once per
    // language.
    const std::vector<Family>& Families(const std::string& lang);
    // The family that the name rules choose for (family, style), or null.
    static const Family* MatchFamily(const std::vector<Family>& families,
                                     const std::u16string& family, const std::u16string& style);
    // fontconfig's best face for `pattern` (taken over), or false.
    bool MatchPattern(_FcPattern* pattern, const SystemFontRequest& request, SystemFontFile& file,
                      const char* required_lang = nullptr);
    bool FaceOfFamily(const Family& family, const SystemFontRequest& request, SystemFontFile& file);

    _FcConfig* mp_config;
    std::mutex m_mutex;
    std::map<std::string, std::vector<Family>> m_families;
    std::map<std::string, std::optional<SystemFontFile>> m_answers;
};

} // namespace plx::FontSupport
