/*
 * Turns a font request into a file path and face index by asking fontconfig. Locate looks in the
 * answer cache under a lock and calls Search on a miss; Search tries its steps from the most
 * specific to the most general and ends in MatchPattern, which runs the actual fontconfig match.
 * Name matching works on stripped names held in per-language family lists, which Families builds
 * on first use. Those lists and the answers are guarded by the one lock that Locate holds, so the
 * private methods must run under it.
 */
#include "FontSupport/FcFontLocator.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <cstring>

#include "Common/Exception.h"
#include "FontSupport/SystemFontNames.h"

namespace plx::FontSupport {

namespace {

// Answers kept per locator; beyond this many distinct requests the cache starts afresh.
constexpr size_t kMaxAnswers = 4096;

// The fontconfig language of a Windows character set, or null.
const char* LanguageOf(uint8_t charset) {
    static constexpr struct {
        uint8_t charset;
        const char* lang;
    } kLanguages[] = {{128, "ja"}, {129, "ko"}, {134, "zh-cn"}, {136, "zh-tw"}, {161, "el"},
                      {162, "tr"}, {163, "vi"}, {177, "he"},    {178, "ar"},    {186, "lt"},
                      {204, "ru"}, {222, "th"}, {238, "cs"}};
    // Character set 128 gives "ja"; one that is not listed, such as 0, gives null, and Search then
    // considers the families of every language.
    for (const auto& entry : kLanguages) {
        if (entry.charset == charset) return entry.lang;
    }
    return nullptr;
}

// Installed families that serve a CJK collection, by stripped name, best first. Japanese
// gothic (sans-serif) designs are tried before mincho ones when the PDF family says gothic.
const std::vector<const char16_t*>& CJKCandidates(CJKCase cjk, bool gothic) {
    // The lists are static because the function returns references to them, which the caller
    // iterates after the call.
    static const std::vector<const char16_t*> kJapanGothic = {
        u"NotoSansCJKJP", u"NotoSansJP", u"NotoSerifCJKJP", u"DroidSansFallback"};
    static const std::vector<const char16_t*> kJapanMincho = {
        u"NotoSerifCJKJP", u"NotoSerifJP", u"NotoSansCJKJP", u"DroidSansFallback"};
    static const std::vector<const char16_t*> kKorea = {u"NotoSerifCJKKR", u"NotoSansCJKKR",
                                                        u"DroidSansFallback"};
    static const std::vector<const char16_t*> kCNS1 = {u"NotoSerifCJKTC", u"NotoSansCJKTC",
                                                       u"DroidSansFallback"};
    static const std::vector<const char16_t*> kGB1 = {u"NotoSerifCJKSC", u"NotoSansCJKSC",
                                                      u"DroidSansFallback"};
    static const std::vector<const char16_t*> kNone;
    switch (cjk) {
    case CJKCase::e_japan:
        return gothic ? kJapanGothic : kJapanMincho;
    case CJKCase::e_korea:
        return kKorea;
    case CJKCase::e_cns1:
        return kCNS1;
    case CJKCase::e_gb1:
        return kGB1;
    case CJKCase::e_none:
        break;
    }
    return kNone;
}

// The tag serves twice in Search: as the language asked of fontconfig and as the one the matched
// font must prove to cover.
const char* CJKLanguage(CJKCase cjk) {
    switch (cjk) {
    case CJKCase::e_japan:
        return "ja";
    case CJKCase::e_korea:
        return "ko";
    case CJKCase::e_cns1:
        return "zh-tw";
    case CJKCase::e_gb1:
        return "zh-cn";
    case CJKCase::e_none:
        break;
    }
    return nullptr;
}

std::u16string Stripped(const UString& name) {
    char16_t buf[32];
    // The returned count sets the length, so the text does not depend on a terminator in the
    // buffer.
    const size_t n = StripToAlnum(buf, name);
    return std::u16string(buf, n);
}

// An empty result is harmless to name matching: MatchFamily looks for a non-empty prefix, which an
// empty stripped name cannot begin with.
std::u16string StrippedUtf8(const char* utf8) {
    try {
        return Stripped(UString(utf8, -1, UString::e_utf8));
    } catch (const Common::Exception&) {
        return std::u16string(); // a name fontconfig took from a damaged font file
    }
}

// UTF-8 of a name; a name that does not convert (a lone surrogate) is dropped.
std::string Utf8(const UString& name) {
    try {
        return name.ToUtf8();
    } catch (const Common::Exception&) {
        return std::string();
    }
}

bool StartsWith(const std::u16string& text, const std::u16string& prefix) {
    // compare() clamps to the length of `text`, so a text shorter than the prefix compares unequal
    // instead of reading past its end: "Arial" does not start with "ArialBold".
    return text.compare(0, prefix.size(), prefix) == 0;
}

void AddTraits(FcPattern* pattern, const SystemFontRequest& request) {
    // Requests carry OpenType weights while fontconfig has its own scale, so the value must be
    // converted: 400 becomes 80 and 700 becomes 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(request.weight));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
}

// Destroys its pattern at scope exit, which covers the early returns. Null is allowed because a
// match may yield no pattern.
struct PatternHolder {
    FcPattern* p;
    ~PatternHolder() {
        if (p) FcPatternDestroy(p);
    }
};

} // namespace

// Both branches leave the locator with one reference of its own, so the destructor can drop one
// without knowing where the configuration came from.
FcFontLocator::FcFontLocator(FcConfig* config)
    : mp_config(config ? FcConfigReference(config) : FcInitLoadConfigAndFonts()) {
    PLX_VERIFY(mp_config, "Cannot load the font configuration");
}

FcFontLocator::~FcFontLocator() {
    FcConfigDestroy(mp_config);
}

bool FcFontLocator::Locate(const SystemFontRequest& request, SystemFontFile& file) {
    // The separators keep neighbouring texts apart: family "AB" with no style and family "A" with
    // style "B" get different keys. The flags take one character each, so only the charset, which
    // varies in length, has to come last.
    std::string key = Utf8(request.family) + '\x1F' + Utf8(request.style) + '\x1F' +
                      Utf8(request.pdf_name) + '\x1F' + std::to_string(request.weight) + '\x1F' +
                      char('0' + request.italic) + char('0' + request.fixed_pitch) +
                      char('0' + request.serif) + char('0' + request.gothic) +
                      char('0' + static_cast<int>(request.cjk)) + std::to_string(request.charset);
    // Held through the search as well, because Search reads and fills the family lists.
    std::lock_guard lock(m_mutex);
    auto it = m_answers.find(key);
    if (it == m_answers.end()) {
        // Emptied before the new answer goes in, so the iterator taken from emplace stays valid.
        if (m_answers.size() >= kMaxAnswers) m_answers.clear();
        SystemFontFile found;
        // A failed search is stored as an empty optional, so the same hopeless request does not go
        // to fontconfig again. `file` is left untouched in that case.
        std::optional<SystemFontFile> answer;
        if (Search(request, found)) answer = std::move(found);
        it = m_answers.emplace(std::move(key), std::move(answer)).first;
    }
    if (!it->second) return false;
    file = *it->second;
    return true;
}

bool FcFontLocator::Search(const SystemFontRequest& request, SystemFontFile& file) {
    const char* lang = LanguageOf(request.charset);
    const std::u16string family = Stripped(request.family);
    const std::u16string style = Stripped(request.style);
    if (const Family* f = MatchFamily(Families(lang ? lang : ""), family, style)) {
        // A family found by name settles the request: if its face cannot be matched, the result is
        // false and the later steps are not tried.
        return FaceOfFamily(*f, request, file);
    }
    for (const char16_t* candidate : CJKCandidates(request.cjk, request.gothic)) {
        // The candidates are sought among the families of every language, in list order, so the
        // first one installed wins. With no CJK collection the list is empty and the loop does
        // nothing.
        if (const Family* f = MatchFamily(Families(""), candidate, u"")) {
            return FaceOfFamily(*f, request, file);
        }
    }
    if (const char* cjk_lang = CJKLanguage(request.cjk)) {
        // MatchPattern takes the pattern over and frees it, also on failure, so it must not be
        // used or destroyed after the call.
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(cjk_lang));
        if (MatchPattern(pattern, request, file, cjk_lang)) return true;
    }
    if (const Family* f = MatchFamily(Families(""), u"ArialUnicodeMS", u"")) {
        return FaceOfFamily(*f, request, file);
    }
    // fontconfig's own fall-back: the family, the name as the PDF gave it, a generic
    // family. Each goes in as a string value of FC_FAMILY, never through a name parser.
    FcPattern* pattern = FcPatternCreate();
    // The order of adding is the order of preference: values added earlier bind more strongly in
    // the match. Empty names are left out so that they do not become family values.
    for (const std::string& name : {Utf8(request.family), Utf8(request.pdf_name)}) {
        if (!name.empty()) {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        }
    }
    // Fixed pitch outranks serif: a request with both flags asks for "monospace".
    const char* generic =
        request.fixed_pitch ? "monospace" : (request.serif ? "serif" : "sans-serif");
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    if (request.fixed_pitch) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    if (lang) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    return MatchPattern(pattern, request, file);
}

// The returned reference, and the Family pointers taken from it, stay valid while the locator
// lives: map nodes do not move when other languages are added, and no entry is erased.
const std::vector<FcFontLocator::Family>& FcFontLocator::Families(const std::string& lang) {
    auto it = m_families.find(lang);
    if (it != m_families.end()) return it->second;

    PatternHolder pattern{FcPatternCreate()};
    FcPatternAddBool(pattern.p, FC_SCALABLE, FcTrue);
    if (!lang.empty()) {
        FcPatternAddString(pattern.p, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
    }
    // The argument list is variadic and ends at a null pointer; the cast makes sure that a
    // pointer, not an integer, is passed.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FONTFORMAT, FC_WEIGHT, FC_SLANT,
                                            static_cast<char*>(nullptr));
    FcFontSet* set = FcFontList(mp_config, pattern.p, objects);
    FcObjectSetDestroy(objects);

    // One entry per family name; its style is that of its most regular face.
    struct Seen {
        std::u16string stripped_style;
        int distance;
    };
    std::map<std::string, Seen> by_name;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* format = nullptr;
        // A font whose format is unknown or is neither of these two is left out of name matching.
        if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            (std::strcmp(reinterpret_cast<char*>(format), "TrueType") != 0 &&
             std::strcmp(reinterpret_cast<char*>(format), "CFF") != 0)) {
            continue;
        }
        // These defaults stand when the font lacks the property, so it counts as regular.
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        // Zero for an upright regular face. Bold (200 against 80) gives 120 and italic gives 100,
        // so of those two the italic would supply the style.
        const int distance = std::abs(weight - FC_WEIGHT_REGULAR) + slant;
        FcChar8* style = nullptr;
        const std::u16string stripped_style =
            FcPatternGetString(font, FC_STYLE, 0, &style) == FcResultMatch
                ? StrippedUtf8(reinterpret_cast<char*>(style))
                : std::u16string();
        FcChar8* name = nullptr;
        // A font may carry several family names, for instance in different languages; each becomes
        // an entry of its own, so a request can use any of them.
        for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
            auto [entry, added] =
                by_name.try_emplace(reinterpret_cast<char*>(name), Seen{stripped_style, distance});
            // Strictly less, so on a tie the face listed first keeps its style.
            if (!added && distance < entry->second.distance) {
                entry->second = Seen{stripped_style, distance};
            }
        }
    }
    if (set) FcFontSetDestroy(set);

    std::vector<Family> families;
    families.reserve(by_name.size());
    for (auto& [name, seen] : by_name) {
        families.push_back({StrippedUtf8(name.c_str()), std::move(seen.stripped_style), name});
    }
    return m_families.emplace(lang, std::move(families)).first->second;
}

const FcFontLocator::Family* FcFontLocator::MatchFamily(const std::vector<Family>& families,
                                                        const std::u16string& family,
                                                        const std::u16string& style) {
    // An empty prefix would fit every family and so pick the first one listed.
    if (family.empty()) return nullptr;
    // Both sides of the comparison below are cut to 32 units, so a long joined name can still be
    // equal.
    const std::u16string full = (family + style).substr(0, 32);
    const Family* tentative = nullptr;
    // For "Arial" with style "Bold", the first name that begins with "Arial" is kept while the
    // scan goes on for "ArialBold" or for a family whose regular style is "Bold". If neither turns
    // up, the kept one is returned.
    for (const Family& f : families) {
        if (!StartsWith(f.stripped, family)) continue;
        if (!tentative) {
            tentative = &f;
            if (f.stripped == family && style.empty()) return tentative;
        }
        if (f.stripped.substr(0, 32) == full || (!style.empty() && f.stripped_style == style)) {
            return &f;
        }
    }
    return tentative;
}

bool FcFontLocator::FaceOfFamily(const Family& family, const SystemFontRequest& request,
                                 SystemFontFile& file) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.name.c_str()));
    if (!MatchPattern(pattern, request, file)) return false;
    // Set after the match because MatchPattern writes both fields itself: the name becomes the one
    // that was sought, even if the face lists another name first.
    file.family = family.name;
    file.family_matched = true;
    return true;
}

bool FcFontLocator::MatchPattern(FcPattern* pattern, const SystemFontRequest& request,
                                 SystemFontFile& file, const char* required_lang) {
    PatternHolder holder{pattern};
    AddTraits(pattern, request);
    // The configuration's rules must run before the defaults are filled in; fontconfig requires
    // both steps before FcFontMatch.
    if (!FcConfigSubstitute(mp_config, pattern, FcMatchPattern)) return false;
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    PatternHolder match{FcFontMatch(mp_config, pattern, &result)};
    if (!match.p) return false;
    // FcFontMatch returns the nearest font even when it lacks the language, so coverage has to be
    // checked on the result. Only a different language is refused; a difference in territory alone
    // passes.
    if (required_lang) {
        FcLangSet* langs = nullptr;
        if (FcPatternGetLangSet(match.p, FC_LANG, 0, &langs) != FcResultMatch ||
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(required_lang)) ==
                FcLangDifferentLang) {
            return false;
        }
    }
    FcChar8* path = nullptr;
    if (FcPatternGetString(match.p, FC_FILE, 0, &path) != FcResultMatch) return false;
    int index = 0;
    FcPatternGetInteger(match.p, FC_INDEX, 0, &index);
    FcChar8* family = nullptr;
    // Written only once the checks have passed, so a failed match leaves `file` unchanged. The
    // strings belong to the matched pattern and are copied before the holder destroys it.
    file.path = reinterpret_cast<char*>(path);
    file.index = index;
    file.family = FcPatternGetString(match.p, FC_FAMILY, 0, &family) == FcResultMatch
                      ? reinterpret_cast<char*>(family)
                      : std::string();
    file.family_matched = false;
    return true;
}

} // namespace plx::FontSupport
