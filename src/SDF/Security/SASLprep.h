#pragma once

#include <string>

namespace plx::SDF {

// Prepares a UTF-8 password the way revision 5 and 6 documents expect: characters
// commonly mapped to nothing are removed, non-ASCII spaces become U+0020, and the
// compatibility forms of the table in SASLprep.cpp (fullwidth ASCII, ordinal and
// superscript letters and digits, ...) are replaced, with the combining accents of Latin
// letters composed. False when `utf8` is not valid UTF-8 or holds a control character
// that a prepared password may not contain; `out` is then unchanged.
bool SASLprep(const std::string& utf8, std::string& out);

} // namespace plx::SDF
