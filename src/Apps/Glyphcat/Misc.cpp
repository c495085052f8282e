/*
 * Turns the text of options into page sets, numbers and rectangles, and formats numbers for
 * output. Page lists and number lists are first cut at commas by SplitTokens; ParsePages then
 * leaves a token with a dash to AddDashToken as a range, while PageCountReach reads the same
 * tokens without building a set. Both rest on ParseInt32Saturating, and their readings of a token
 * must be changed together.
 */
#include "Apps/Glyphcat/Misc.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <vector>

#include "Common/Exception.h"

namespace glyphcat {
namespace {

// Empty fields are dropped, so "1,,3," gives "1" and "3". The last token ends at the end of the
// text, and start then passes size() and stops the loop.
std::vector<std::string> SplitTokens(const std::string& text) {
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) tokens.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return tokens;
}

// Reports a page-list error from the function the message names.
[[noreturn]] void RaiseSyntax(const char* cond, const std::string& token) {
    throw plx::Common::Exception(cond, __LINE__, __FILE__, "ParsePages",
                                 "Incorrect Syntax for Pagelist %s", token.c_str());
}

void AddRange(PageSet& pages, int64_t first, int64_t last, int32_t step) {
    // The 64-bit counter can step past a last page of 2147483647 without overflowing, so the loop
    // still ends there.
    for (int64_t n = first; n <= last; n += step) pages.insert(static_cast<int32_t>(n));
}

void AddDashToken(const std::string& token, PageSet& pages, int32_t page_count) {
    if (token == "-") {
        AddRange(pages, 1, page_count, 1);
        return;
    }
    const size_t dash = token.find('-');
    const std::string before = token.substr(0, dash);
    const std::string after = token.substr(dash + 1);
    int32_t r1 = before.empty() ? 1 : ParseInt32Saturating(before.c_str());
    int32_t r2 = after.empty() ? page_count : ParseInt32Saturating(after.c_str());
    // With 10 pages, "5-30" becomes 5 to 10, while "20-30" adds nothing and does not raise.
    if (r2 > page_count) {
        if (r1 > page_count) return;
        r2 = page_count;
    }
    if (!(r1 > 0 && r2 > 0)) RaiseSyntax("(r1>0 && r2>0)", token);
    // A reversed range counts upward: with 10 pages, "7-3" adds 3 to 7.
    if (r1 > r2) std::swap(r1, r2);
    // A range reaching above the page count adds pages that cannot be found; keep that
    // part bounded.
    const int64_t last = std::min<int64_t>(r2, int64_t{page_count} + kMaxPagesBeyondCount);
    // The suffix is looked for only after the dash, where number parsing stopped at its first
    // letter. "3-10even" starts at 4 and adds 4, 6, 8 and 10.
    if (after.find_first_of("eE") != std::string::npos) {
        AddRange(pages, r1 % 2 == 0 ? r1 : int64_t{r1} + 1, last, 2);
    } else if (after.find_first_of("oO") != std::string::npos) {
        AddRange(pages, r1 % 2 == 1 ? r1 : int64_t{r1} + 1, last, 2);
    } else {
        AddRange(pages, r1, last, 1);
    }
}

} // namespace

int32_t ParseInt32Saturating(const char* text) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t value = 0;
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    // Capping after each digit keeps value * 10 within 64 bits however long the number is. The cap
    // is one above the largest int32_t so that -2147483648 can still be reached.
    for (; *p >= '0' && *p <= '9'; ++p) value = std::min(value * 10 + (*p - '0'), kLimit);
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void ParsePages(const std::string& text, PageSet& pages, int32_t page_count) {
    pages.clear();
    for (const std::string& token : SplitTokens(text)) {
        // Tested first, so "1-10even" is taken as a range, and "-5" as a range from page 1 rather
        // than a negative number.
        if (token.find('-') != std::string::npos) {
            AddDashToken(token, pages, page_count);
        } else if (token == "e" || token == "E" || token == "even") {
            AddRange(pages, 2, page_count, 2);
        } else if (token == "o" || token == "O" || token == "odd") {
            AddRange(pages, 1, page_count, 2);
        } else {
            const int32_t page_num = ParseInt32Saturating(token.c_str());
            // Text without leading digits reads as 0 and raises here; a page above the count is
            // accepted.
            if (!(page_num > 0)) RaiseSyntax("(page_num>0)", token);
            pages.insert(page_num);
        }
    }
}

bool IsPageList(const std::string& text) {
    PageSet pages;
    try {
        ParsePages(text, pages, 1);
    } catch (const plx::Common::Exception&) {
        return false;
    }
    return true;
}

int32_t PageCountReach(const std::string& text) {
    constexpr int32_t kWhole = std::numeric_limits<int32_t>::max();
    int32_t reach = 0;
    for (const std::string& token : SplitTokens(text)) {
        const size_t dash = token.find('-');
        if (dash == std::string::npos) {
            if (token == "e" || token == "E" || token == "even" || token == "o" || token == "O" ||
                token == "odd")
                return kWhole;
            continue;
        }
        const std::string after = token.substr(dash + 1);
        if (after.empty()) return kWhole;
        const std::string before = token.substr(0, dash);
        const int32_t first = before.empty() ? 1 : ParseInt32Saturating(before.c_str());
        // The first page counts too because a range may be reversed: "9-4" reaches 9.
        reach = std::max({reach, first, ParseInt32Saturating(after.c_str())});
    }
    return reach;
}

bool ParseNumberList(const std::string& text, plx::PDF::Rect& rect) {
    const std::vector<std::string> tokens = SplitTokens(text);
    // Empty fields do not count: "1,,2,3" has three numbers and fails.
    if (tokens.size() < 4) return false;
    rect.x1 = std::strtod(tokens[0].c_str(), nullptr);
    rect.y1 = std::strtod(tokens[1].c_str(), nullptr);
    rect.x2 = std::strtod(tokens[2].c_str(), nullptr);
    rect.y2 = std::strtod(tokens[3].c_str(), nullptr);
    rect.Normalize();
    return true;
}

void ToLowerCase(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

void AppendDoubleFields(std::string& out, std::initializer_list<double> values) {
    for (double v : values) {
        AppendDouble(out, v);
        out += ", ";
    }
}

} // namespace glyphcat
