#pragma once

#include <string>

namespace plx::Common {

// Appends `value` as printf's "%g" writes it in the C locale (six significant digits), without
// the parsing of a format or the locale: the text forms write every box this way.
void AppendDouble(std::string& out, double value);

} // namespace plx::Common
