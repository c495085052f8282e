/*
 * Reduces font names to comparable forms by two separate routes that share only small text helpers
 * and constant tables. ParseFontName rewrites its arguments in place, splitting off a style and
 * stripping decoration from the name. ParseStyleSuffix leaves its input alone: it moves the style
 * words to the end of a lower-cased copy, then searches the alias table by halving. That search
 * works only while the table keeps the order CompareAlias defines.
 */
#include "PDF/Font/FontNames.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace plx::PDF::Fnt {

namespace {

// A row of the alias table. A new row must go where CompareAlias would sort it, or the search may
// miss it and its neighbours.
struct Alias {
    const char* name;
    Font::Base14Type type;
};

// The names that stand for a standard font, in case-insensitive order. Hyphenated names
// ("Times-Roman") match through the comparison, which skips every other character.
constexpr Alias kAliases[] = {
    {"Arial", Font::e_helvetica},
    {"ArialBold", Font::e_helvetica_bold},
    {"ArialBoldItalic", Font::e_helvetica_boldoblique},
    {"ArialItalic", Font::e_helvetica_oblique},
    {"ArialMT", Font::e_helvetica},
    {"ArialMTBold", Font::e_helvetica_bold},
    {"ArialMTBoldItalic", Font::e_helvetica_boldoblique},
    {"ArialMTItalic", Font::e_helvetica_oblique},
    {"Courier", Font::e_courier},
    {"CourierBold", Font::e_courier_bold},
    {"CourierBoldItalic", Font::e_courier_boldoblique},
    {"CourierBoldOblique", Font::e_courier_boldoblique},
    {"CourierItalic", Font::e_courier_oblique},
    {"CourierNew", Font::e_courier},
    {"CourierNewBold", Font::e_courier_bold},
    {"CourierNewBoldItalic", Font::e_courier_boldoblique},
    {"CourierNewItalic", Font::e_courier_oblique},
    {"CourierNewPSMT", Font::e_courier},
    {"CourierNewPSMTBold", Font::e_courier_bold},
    {"CourierNewPSMTBoldItalic", Font::e_courier_boldoblique},
    {"CourierNewPSMTItalic", Font::e_courier_oblique},
    {"CourierOblique", Font::e_courier_oblique},
    {"Helvetica", Font::e_helvetica},
    {"HelveticaBold", Font::e_helvetica_bold},
    {"HelveticaBoldItalic", Font::e_helvetica_boldoblique},
    {"HelveticaBoldOblique", Font::e_helvetica_boldoblique},
    {"HelveticaItalic", Font::e_helvetica_oblique},
    {"HelveticaOblique", Font::e_helvetica_oblique},
    {"Symbol", Font::e_symbol},
    {"SymbolBold", Font::e_symbol},
    {"SymbolBoldItalic", Font::e_symbol},
    {"SymbolItalic", Font::e_symbol},
    {"TimesBold", Font::e_times_bold},
    {"TimesBoldItalic", Font::e_times_bolditalic},
    {"TimesItalic", Font::e_times_italic},
    {"TimesNewRoman", Font::e_times_roman},
    {"TimesNewRomanBold", Font::e_times_bold},
    {"TimesNewRomanBoldItalic", Font::e_times_bolditalic},
    {"TimesNewRomanItalic", Font::e_times_italic},
    {"TimesNewRomanPS", Font::e_times_roman},
    {"TimesNewRomanPSBold", Font::e_times_bold},
    {"TimesNewRomanPSBoldItalic", Font::e_times_bolditalic},
    {"TimesNewRomanPSItalic", Font::e_times_italic},
    {"TimesNewRomanPSMT", Font::e_times_roman},
    {"TimesNewRomanPSMTBold", Font::e_times_bold},
    {"TimesNewRomanPSMTBoldItalic", Font::e_times_bolditalic},
    {"TimesNewRomanPSMTItalic", Font::e_times_italic},
    {"TimesRoman", Font::e_times_roman},
    {"ZapfDingbats", Font::e_zapf_dingbats},
};

// Words of a style that set the flags, searched in upper case.
constexpr const char* kBoldWords[] = {"BOLD", "BLACK", "DEMI"};
constexpr const char* kItalicWords[] = {"ITALIC", "OBLIQUE"};

// The longest name kept, in characters.
constexpr size_t kMaxNameLength = 31;

// The cast matters here and in the helpers below: the <cctype> functions are undefined for
// negative values, which a plain char can hold for bytes above 127.
int Lower(char c) {
    return std::tolower(static_cast<unsigned char>(c));
}

bool IsAlnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Orders a name against a table name: case-insensitively, letters and digits only after
// the first character of each.
int CompareAlias(const char* name, const char* alias) {
    int diff = Lower(*name) - Lower(*alias);
    // Equal characters and a non-zero `*alias` mean `*name` is non-zero too, so stepping forward
    // never passes either terminator.
    while (diff == 0 && *alias) {
        do ++name;
        while (*name && !IsAlnum(*name));
        do ++alias;
        while (*alias && !IsAlnum(*alias));
        diff = Lower(*name) - Lower(*alias);
    }
    // A name that ends first compares as zero against a letter and sorts lower: "arial" comes
    // before "ArialBold".
    return diff;
}

bool ContainsAny(const std::string& upper_text, const char* const* words, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (upper_text.find(words[i]) != std::string::npos) return true;
    }
    return false;
}

std::string ToUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The size test comes first because the subtraction would wrap around for a text shorter than the
// suffix.
bool EndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Removes the first occurrence of `word`; true when there was one.
bool RemoveFirst(std::string& text, std::string_view word) {
    const size_t pos = text.find(word);
    if (pos == std::string::npos) return false;
    text.erase(pos, word.size());
    return true;
}

} // namespace

void ParseFontName(std::string& name, std::string& style, bool& bold, bool& italic) {
    // Requiring eight characters leaves at least one after the tag: "ABCDEF+Arial" becomes
    // "Arial".
    if (name.size() >= 8 && name.find('+') == 6) name.erase(0, 7);
    size_t separator = name.find(',');
    // A comma wins over a hyphen even when the hyphen comes first: "Foo-Bar,Bold" splits into
    // "Foo-Bar" and "Bold". A separator at index 0 would leave an empty name, so it does not
    // count.
    if (separator == std::string::npos || separator == 0) {
        separator = name.find('-');
        if (separator == 0) separator = std::string::npos;
    }
    if (separator != std::string::npos) style = name.substr(separator + 1);
    // Without a separator, the style the caller passed in is examined instead.
    if (!style.empty()) {
        const std::string upper = ToUpper(style);
        if (ContainsAny(upper, kBoldWords, std::size(kBoldWords))) bold = true;
        if (ContainsAny(upper, kItalicWords, std::size(kItalicWords))) italic = true;
        // Flags already set on entry count here as well. With neither set, the style stays part of
        // the name, so "Gothic-Regular" ends up as "GothicRegular".
        if ((bold || italic) && separator != std::string::npos) name.erase(separator);
    }
    std::string kept;
    // The limit counts characters read, not kept, so dropped hyphens and spaces use it up too.
    for (size_t i = 0; i < name.size() && i < kMaxNameLength; ++i) {
        if (IsAlnum(name[i]) || name[i] == '_') kept.push_back(name[i]);
    }
    // Both suffix tests are case-sensitive and run in this order, so a name ending in "PSMTMS"
    // loses both. "TimesNewRomanPSMT" becomes "TimesNewRoman".
    if (EndsWith(kept, "MS")) kept.erase(kept.size() - 2);
    if (EndsWith(kept, "PSMT")) kept.erase(kept.size() - 4);
    // Runs after the suffix removal, which has just cut "TrebuchetMS" down to "Trebuchet".
    if (ToUpper(kept).find("TREBUCHET") != std::string::npos) kept = "TrebuchetMS";
    name = kept;
}

// Moving the style words to the end lets one alias cover several spellings.
// "TimesNewRomanPS-BoldItalicMT" turns into "timesnewromanps-mtBoldItalic", which matches
// "TimesNewRomanPSMTBoldItalic" once the hyphen is skipped.
Font::Base14Type ParseStyleSuffix(const char* name) {
    if (!name) return Font::e_null;
    std::string key(name);
    // RemoveFirst is case-sensitive, so the key must be in lower case before the style words are
    // taken out.
    for (char& c : key) c = static_cast<char>(Lower(c));
    const bool bold = RemoveFirst(key, "bold");
    bool italic = RemoveFirst(key, "italic");
    // Oblique is folded into italic, so "Helvetica-BoldOblique" is looked up as
    // "helvetica-BoldItalic".
    if (RemoveFirst(key, "oblique")) italic = true;
    if (bold && italic) {
        key += "BoldItalic";
    } else if (bold) {
        key += "Bold";
    } else if (italic) {
        key += "Italic";
    }
    // The candidates are always those in [lo, hi); an empty range means that no alias matches.
    size_t lo = 0;
    size_t hi = std::size(kAliases);
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const int c = CompareAlias(key.c_str(), kAliases[mid].name);
        if (c == 0) return kAliases[mid].type;
        if (c < 0) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return Font::e_null;
}

} // namespace plx::PDF::Fnt
