#pragma once

#include <cstdint>

#include "Common/Exception.h"

namespace plx::FT {

// The exception kind raised for FreeType failures; the FreeType error number is the error
// code. Its type name is the base's ("unspecified").
class FreeTypeException : public Common::Exception {
public:
    using Common::Exception::Exception;
};

// Throws FreeTypeException with the given condition text, the function cut to its
// qualified name (as every raising site gives it), the message and the FreeType error (0
// where no FreeType call failed).
[[noreturn]] void RaiseFreeTypeError(const char* cond, int line, const char* file,
                                     const char* pretty_func, const char* message, int32_t error)
    __attribute__((cold));

} // namespace plx::FT

// Raises FreeTypeException with the condition "FreeType error".
#define PLX_FT_RAISE(message, error)                                                               \
    ::plx::FT::RaiseFreeTypeError("FreeType error", __LINE__, __FILE__, __PRETTY_FUNCTION__,       \
                                  message, error)
// Same, with the condition text given where it is fixed (the failed FreeType call).
#define PLX_FT_RAISE_AS(cond, message, error)                                                      \
    ::plx::FT::RaiseFreeTypeError(cond, __LINE__, __FILE__, __PRETTY_FUNCTION__, message, error)
