#include "Apps/Glyphcat/Console.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "Apps/Glyphcat/AppOptions.h"
#include "Common/Exception.h"
#include "Common/Utf8.h"

namespace glyphcat {
namespace {

// Turns the terminal's echo off for as long as it lives, when standard input is one.
class EchoOff {
public:
    EchoOff() {
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &m_saved) != 0) return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (!m_active) return;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
        // The line break typed by the user was not echoed either.
        std::cout << '\n' << std::flush;
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

std::string ReadLine() {
    std::cout << std::flush;
    std::string line;
    EchoOff echo_off;
    if (!std::getline(std::cin, line)) line.clear();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

} // namespace

const char* ConsoleCallback(int32_t mode, const char* text, void* context) {
    switch (mode) {
    case e_error:
        std::cout << "Error: " << text << '\n' << std::flush;
        return nullptr;
    case e_message:
        std::cout << text;
        return nullptr;
    case e_read_line: {
        static std::string line;
        line = ReadLine();
        return line.c_str();
    }
    default:
        return nullptr;
    }
}

bool IsUtf16Encoding(const std::string& encoding) {
    return encoding == "utf16" || encoding == "utf-16";
}

void WriteOutput(AppOptions& opts, const plx::UString& text) {
    if (opts.m_to_console) {
        opts.m_buffer.resize(text.ToAsciiBuffer(nullptr, 0));
        text.ToAsciiBuffer(opts.m_buffer.data(), opts.m_buffer.size());
        opts.Message(e_message, opts.m_buffer);
        return;
    }
    if (!opts.m_output_file) return;
    if (IsUtf16Encoding(opts.m_encoding)) {
        // Explicit little-endian pairs, whatever the host order.
        for (char16_t unit : text.GetBody()) {
            opts.m_writer.WriteUChar(static_cast<uint8_t>(unit & 0xFF));
            opts.m_writer.WriteUChar(static_cast<uint8_t>(unit >> 8));
        }
        return;
    }
    opts.m_buffer.clear();
    opts.m_buffer = text.ToUtf8();
    opts.m_writer.WriteBuffer(opts.m_buffer.data(), opts.m_buffer.size());
}

std::string PathToUTF8(const std::string& path) {
    return plx::Common::IsValidUtf8(path) ? path : std::string(path.size(), '?');
}

std::string PathToAscii(const std::string& path) {
    if (!plx::Common::IsValidUtf8(path)) return std::string(path.size(), '?');
    return plx::UString(path.data(), static_cast<int32_t>(path.size()), plx::UString::e_utf8)
        .ToAscii();
}

} // namespace glyphcat
