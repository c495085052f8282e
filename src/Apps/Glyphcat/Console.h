#pragma once

#include <cstdint>
#include <string>

#include "Common/UString.h"

namespace glyphcat {

struct AppOptions;

// The console message sink installed by main: errors as "Error: " and the text and a line
// break, messages unchanged, both on standard output. Mode 3 reads one line of standard
// input (without its line break and a trailing CR; empty at the end of input) with the
// terminal's echo off while it is typed, and returns it; the string lives until the next
// mode-3 call. The echo comes back when the line ends, at the end of input, and when an
// interrupt, quit, hang-up or termination signal ends the program meanwhile. Mode 4 does
// nothing.
const char* ConsoleCallback(int32_t mode, const char* text, void* context);

// The exit status of a run that ended with `status`: a failed output's status instead when
// the console's text could not all be written (a full disk behind a redirection), which
// is then reported on standard error, standard output being the stream that failed.
int ConsoleOutputStatus(int status);

// Writes one piece of page output: to the console in the ASCII form (units above 127 as
// "\U" and four hex digits), or to the current output file as UTF-16LE ("utf16",
// "utf-16") or UTF-8 (a surrogate without its partner as U+FFFD). Nothing is written to a
// file when none is open. Write failures of the file raise OutputWriteError.
void WriteOutput(AppOptions& opts, const plx::UString& text);
// Writes a piece of page output, converted already, to the current output file; nothing
// when none is open. Raises OutputWriteError when the write fails.
void WriteOutputBytes(AppOptions& opts, const std::string& bytes);

// The path's bytes when they are valid UTF-8, else one "?" per byte.
std::string PathToUTF8(const std::string& path);
// The ASCII form of the path for error messages, with the same fallback.
std::string PathToAscii(const std::string& path);
// The ASCII form of a library message, whose names from a file may hold any bytes: a byte
// that is not part of valid UTF-8 stands for the character of its value, so that one such
// byte never costs the message.
std::string MessageToAscii(const std::string& text);

// True when `encoding` (lower-cased) names UTF-16 output.
bool IsUtf16Encoding(const std::string& encoding);

} // namespace glyphcat
