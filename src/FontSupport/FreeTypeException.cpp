#include "FontSupport/FreeTypeException.h"

namespace plx::FT {

void RaiseFreeTypeError(const char* cond, int line, const char* file, const char* message,
                        int32_t error) {
    throw FreeTypeException(cond, static_cast<uint32_t>(line), file, "", message, error);
}

} // namespace plx::FT
