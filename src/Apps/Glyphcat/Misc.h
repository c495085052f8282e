#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>

#include "Common/FormatNumber.h"
#include "PDF/Rect.h"

namespace glyphcat {

// Ordered set of 1-based page numbers, each at most once.
using PageSet = std::set<int32_t>;

// Pages of a range that lie above the page count are kept (and later reported as not
// found) only up to this many, so that a range such as "2000000000-" stays small.
constexpr int32_t kMaxPagesBeyondCount = 10000;

// Fills `pages` from the comma-separated page list `text` ("-", "1,3", "2-", "1-10even",
// "odd", ...) for a document of `page_count` pages. Empties the set first. A bad token
// raises (function "ParsePages", "Incorrect Syntax for Pagelist <token>"); pages added by
// earlier tokens stay.
void ParsePages(const std::string& text, PageSet& pages, int32_t page_count);

// True when ParsePages takes `text` without raising, for a document of any page count
// (which tokens raise does not depend on it). Never raises.
bool IsPageList(const std::string& text);

// How far the page count matters to the page list `text`: ParsePages gives the same pages
// for any count as for the smaller of that count and this number, which is the largest end
// of the ranges with both ends given, or the largest int32_t when a token reaches up to the
// count ("-", "3-", "even", "odd"). Single pages are taken whatever the count. Never raises.
int32_t PageCountReach(const std::string& text);

// Reads the first four comma-separated numbers of `text` into `rect` and normalises it;
// false, leaving `rect` unspecified, when there are fewer than four. Never raises.
bool ParseNumberList(const std::string& text, plx::PDF::Rect& rect);

// Lower-cases every ASCII letter in place.
void ToLowerCase(std::string& text);

// Decimal integer at the start of `text` as the runtime's conversion reads it (leading
// white space, an optional sign, digits up to the first other byte, 0 for none), but
// saturating at the limits of int32_t instead of wrapping.
int32_t ParseInt32Saturating(const char* text);

using plx::Common::AppendDouble; // printf's "%g"
// Appends each of `values` as AppendDouble does, each followed by ", ".
void AppendDoubleFields(std::string& out, std::initializer_list<double> values);

} // namespace glyphcat
