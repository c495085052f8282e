#pragma once

#include <cstdint>
#include <exception>
#include <ostream>
#include <string>

namespace plx::Common {

// The one error type of the library, thrown by value. It records where a failure was
// detected (condition text, source file name without folders, line, qualified function),
// a message and an error code, and renders them as a multi-line report (ToString).
// what() answers the message alone.
class Exception : public std::exception {
public:
    // Plain constructor: copies every string; the file is cut to its last component.
    Exception(const char* cond_expr, uint32_t line_number, const char* filename,
              const char* function, const char* message, int32_t error_code);
    // Formatting constructor: the message is `format` expanded printf-style; code 0.
    // A call with exactly one int argument resolves to the plain constructor above, so
    // raising sites go through RaiseAt (PLX_VERIFY), which always formats.
    Exception(const char* cond_expr, uint32_t line_number, const char* filename,
              const char* function, const char* format, ...) __attribute__((format(printf, 6, 7)));
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override;

    const char* what() const noexcept override;
    // Name of the kind; "unspecified" for the base.
    virtual const char* GetTypeName() const;
    // The full report: "Exception: \n\t Message: ...\n".
    std::string ToString() const;

    const std::string& GetMessage() const { return m_message; }
    const std::string& GetCondExpr() const { return m_cond_expr; }
    const std::string& GetFileName() const { return m_filename; }
    const std::string& GetFunction() const { return m_function; }
    int32_t GetErrorCode() const { return m_error_code; }

private:
    std::string m_message;
    std::string m_cond_expr;
    std::string m_filename;
    std::string m_function;
    uint32_t m_line_number = 0;
    int32_t m_error_code = 0;
};

// Writes ToString() to the stream.
std::ostream& operator<<(std::ostream& os, const Exception& e);

// Raised by AlignedBuffer::Allocate (and size checks that refuse to wrap) when no memory
// is given; the error code carries the requested byte count.
class BadAllocException : public Exception {
public:
    using Exception::Exception;
    explicit BadAllocException(const Exception& e) : Exception(e) {}
    const char* GetTypeName() const override;
};

// Cuts a compiler's pretty function name ("void plx::PDF::Font::Get(int) const") down to
// the qualified name ("plx::PDF::Font::Get"). Exposed for the tests.
std::string QualifiedFunctionName(const char* pretty_func);

// The cold path of every raising site: formats the message and throws Exception.
[[noreturn]] void RaiseAt(const char* cond, int line, const char* file, const char* pretty_func,
                          const char* fmt, ...) __attribute__((format(printf, 5, 6), cold));

} // namespace plx::Common

// Raises plx::Common::Exception with the condition's source text when `cond` does not hold.
#define PLX_VERIFY(cond, ...)                                                                      \
    do {                                                                                           \
        if (!(cond)) [[unlikely]]                                                                  \
            ::plx::Common::RaiseAt(#cond, __LINE__, __FILE__, __PRETTY_FUNCTION__, __VA_ARGS__);   \
    } while (0)

// Same, with the condition text given explicitly where it is fixed ("buf_sz>-1").
#define PLX_VERIFY_AS(cond, text, ...)                                                             \
    do {                                                                                           \
        if (!(cond)) [[unlikely]]                                                                  \
            ::plx::Common::RaiseAt(text, __LINE__, __FILE__, __PRETTY_FUNCTION__, __VA_ARGS__);    \
    } while (0)

// Raises unconditionally; the condition text is "false".
#define PLX_RAISE(...)                                                                             \
    ::plx::Common::RaiseAt("false", __LINE__, __FILE__, __PRETTY_FUNCTION__, __VA_ARGS__)
