/*
 * Builds the library's error objects and turns them into text. A failed check reaches RaiseAt,
 * which expands the printf-style message, shortens the compiler's function signature to a
 * qualified name and throws an Exception holding its own copies of all strings. Because nothing
 * points back to the raising site, the object can be copied and read after the stack has unwound.
 * ToString and the stream operator then render the full report.
 */
#include "Common/Exception.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace plx::Common {

namespace {

// Formats twice: once to measure, once to write. The first pass uses up its argument list, hence
// the copy. An empty result or a formatting error gives an empty string. Ending `args` stays with
// the caller.
std::string FormatV(const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n <= 0) return std::string();
    std::vector<char> buf(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(buf.data(), buf.size(), format, args);
    return std::string(buf.data(), static_cast<size_t>(n));
}

// Both separators count; whichever stands later wins.
std::string LastPathComponent(const std::string& path) {
    const size_t back = path.rfind('\\');
    const size_t slash = path.rfind('/');
    size_t cut = std::string::npos;
    if (back != std::string::npos) cut = back;
    if (slash != std::string::npos && (cut == std::string::npos || slash > cut)) cut = slash;
    if (cut == std::string::npos) return path;
    return path.substr(cut + 1);
}

} // namespace

// Null strings are stored as empty ones, since building a std::string from a null pointer is
// undefined.
Exception::Exception(const char* cond_expr, uint32_t line_number, const char* filename,
                     const char* function, const char* message, int32_t error_code)
    : m_message(message ? message : ""), m_cond_expr(cond_expr ? cond_expr : ""),
      m_filename(LastPathComponent(filename ? filename : "")), m_function(function ? function : ""),
      m_line_number(line_number), m_error_code(error_code) {}

Exception::Exception(const char* cond_expr, uint32_t line_number, const char* filename,
                     const char* function, const char* format, ...)
    : m_cond_expr(cond_expr ? cond_expr : ""),
      m_filename(LastPathComponent(filename ? filename : "")), m_function(function ? function : ""),
      m_line_number(line_number), m_error_code(0) {
    if (format) {
        va_list args;
        va_start(args, format);
        m_message = FormatV(format, args);
        va_end(args);
    }
}

Exception::~Exception() = default;

// The pointer belongs to this object and is valid only as long as the object lives unchanged.
const char* Exception::what() const noexcept {
    return m_message.c_str();
}

const char* Exception::GetTypeName() const {
    return "unspecified";
}

std::string Exception::ToString() const {
    std::string out;
    out.reserve(128 + m_message.size() + m_cond_expr.size() + m_function.size());
    out += "Exception: ";
    out += "\n\t Message: ";
    out += m_message;
    out += "\n\t Conditional expression: ";
    out += m_cond_expr;
    out += "\n\t Filename   : ";
    out += m_filename;
    out += "\n\t Function   : ";
    out += m_function;
    out += "\n\t Linenumber : ";
    // Sixteen bytes hold the longest int, "-2147483648", and its NUL.
    char line[16];
    std::snprintf(line, sizeof line, "%d", static_cast<int>(m_line_number));
    out += line;
    out += "\n";
    return out;
}

std::ostream& operator<<(std::ostream& os, const Exception& e) {
    return os << e.ToString();
}

const char* BadAllocException::GetTypeName() const {
    return "BadAllocException";
}

// Scans forward for the parenthesis that opens the parameters, then backward for the start of the
// name. In "void plx::PDF::Font::Get(int) const" the first scan stops after "Get" and the second
// at the space after "void". Null gives an empty string, and text without a parameter list comes
// back whole.
std::string QualifiedFunctionName(const char* pretty_func) {
    if (!pretty_func) return std::string();
    const std::string s(pretty_func);
    // The parameter list opens at the first '(' outside template brackets, except for
    // "operator()" whose own parentheses belong to the name.
    int depth = 0;
    size_t open = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (s.compare(i, 8, "operator") == 0) {
            // Operator symbols such as "<<" or "()" are part of the name.
            i += 8;
            while (i < s.size() && s[i] == ' ') ++i;
            if (s.compare(i, 2, "()") == 0)
                ++i;
            else
                while (i + 1 < s.size() && std::strchr("<>=!+-*/%&|^~[]", s[i])) ++i;
            // Offsets the loop's own ++i. For "operator()(int)" scanning resumes at the first ')',
            // so the second '(' is taken as the start of the list.
            --i;
            continue;
        }
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == '(' && depth == 0) {
            open = i;
            break;
        }
    }
    if (open == std::string::npos) return s;
    // The name starts after the last space outside template brackets before the list.
    size_t start = 0;
    // Going backward, '>' opens a bracket level and '<' closes it, so the space in "Map<int,
    // long>::Get" does not cut the name. '*' and '&' also end the search, for return types written
    // against the name.
    depth = 0;
    for (size_t i = open; i-- > 0;) {
        const char c = s[i];
        if (c == '>')
            ++depth;
        else if (c == '<' && depth > 0)
            --depth;
        else if ((c == ' ' || c == '*' || c == '&') && depth == 0) {
            start = i + 1;
            break;
        }
    }
    return s.substr(start, open - start);
}

void RaiseAt(const char* cond, int line, const char* file, const char* pretty_func, const char* fmt,
             ...) {
    std::string message;
    if (fmt) {
        va_list args;
        va_start(args, fmt);
        message = FormatV(fmt, args);
        va_end(args);
    }
    const std::string function = QualifiedFunctionName(pretty_func);
    // The message is already expanded, and the int 0 selects the plain constructor, so a '%' in
    // the finished text is not interpreted a second time.
    throw Exception(cond, static_cast<uint32_t>(line), file, function.c_str(), message.c_str(), 0);
}

} // namespace plx::Common
