/*
 * Raises FreeType failures as exceptions: the compiler's function signature is first shortened to
 * a qualified name, then passed on with the unsigned line number.
 */
#include "FontSupport/FreeTypeException.h"

#include <string>

namespace plx::FT {

void RaiseFreeTypeError(const char* cond, int line, const char* file, const char* pretty_func,
                        const char* message, int32_t error) {
    const std::string function = Common::QualifiedFunctionName(pretty_func);
    throw FreeTypeException(cond, static_cast<uint32_t>(line), file, function.c_str(), message,
                            error);
}

} // namespace plx::FT
