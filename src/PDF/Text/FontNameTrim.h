#pragma once

#include <string>
#include <string_view>

namespace plx::PDF {

// The family part of a font's name as styles report it: a subset tag (six letters and "+",
// as in "ABCDEF+Times-Roman") is dropped when a name follows it, then anything from the first
// comma on ("Arial,Bold" gives "Arial").
std::string TrimFontName(std::string_view name);

} // namespace plx::PDF
