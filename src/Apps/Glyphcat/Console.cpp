#include "Apps/Glyphcat/Console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <iostream>

#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/PageOutputFile.h"
#include "Common/Exception.h"
#include "Common/Utf16.h"
#include "Common/Utf8.h"

namespace glyphcat {
namespace {

// The terminal settings to restore when a signal ends the program while the echo is off.
// Written only while no handler is installed.
termios g_saved_terminal{};
constexpr int kRestoringSignals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};

// Restores the echo, then lets the signal end the program as it would have.
extern "C" void RestoreTerminalAndReraise(int sig) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_terminal);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Turns the terminal's echo off for as long as it lives, when standard input is one.
class EchoOff {
public:
    EchoOff() {
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &m_saved) != 0) return;
        g_saved_terminal = m_saved;
        for (size_t i = 0; i < std::size(kRestoringSignals); ++i) {
            struct sigaction action {};
            action.sa_handler = &RestoreTerminalAndReraise;
            sigemptyset(&action.sa_mask);
            sigaction(kRestoringSignals[i], &action, &m_previous[i]);
            // A signal the program was told to ignore stays ignored.
            if (m_previous[i].sa_handler == SIG_IGN)
                sigaction(kRestoringSignals[i], &m_previous[i], nullptr);
        }
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        if (!m_active) RestoreHandlers();
    }
    ~EchoOff() {
        if (!m_active) return;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
        RestoreHandlers();
        // The line break typed by the user was not echoed either.
        std::cout << '\n' << std::flush;
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    void RestoreHandlers() {
        for (size_t i = 0; i < std::size(kRestoringSignals); ++i)
            sigaction(kRestoringSignals[i], &m_previous[i], nullptr);
    }

    termios m_saved{};
    struct sigaction m_previous[std::size(kRestoringSignals)] {};
    bool m_active = false;
};

// UTF-8 of the units; a surrogate without its partner becomes U+FFFD, so that one bad unit
// of a page never loses the page.
// Every page's text goes through here: the bytes are written into room made once (three
// bytes a unit at most; a pair of units gives four), not appended one at a time.
void AppendUtf8(std::string& out, const std::u16string& units) {
    const size_t n = units.size();
    const size_t start = out.size();
    out.resize(start + 3 * n);
    char* p = out.data() + start;
    const char16_t* u = units.data();
    for (size_t i = 0; i < n;) {
        if (u[i] < 0x80) {
            *p++ = static_cast<char>(u[i++]);
            continue;
        }
        p = plx::Common::WriteUtf8Char(
            plx::Common::NextCodePoint(u, n, i, plx::Common::LoneSurrogate::e_replace), p);
    }
    out.resize(static_cast<size_t>(p - out.data()));
}

void EscapeNul(std::string& ascii) {
    std::string escaped;
    escaped.reserve(ascii.size() + 16);
    for (char c : ascii) {
        if (c == '\0')
            escaped += "\\U0000";
        else
            escaped += c;
    }
    ascii.swap(escaped);
}

std::string ReadLine() {
    std::cout << std::flush;
    std::string line;
    EchoOff echo_off;
    if (!std::getline(std::cin, line)) {
        // End of input on a terminal (Ctrl-D) ends this answer only: the next prompt reads
        // the terminal again instead of returning at once with the echo briefly off.
        line.clear();
        std::cin.clear();
        std::clearerr(stdin);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The system's reason for the first failed write of a message: 0 while none failed, -1
// when the system gave none.
int g_console_failure = 0;

void NoteConsoleFailure() {
    if (!std::cout && g_console_failure == 0) g_console_failure = errno != 0 ? errno : -1;
}

} // namespace

const char* ConsoleCallback(int32_t mode, const char* text, void* context) {
    switch (mode) {
    case e_error:
        std::cout << "Error: " << text << '\n' << std::flush;
        NoteConsoleFailure();
        return nullptr;
    case e_message:
        std::cout << text;
        NoteConsoleFailure();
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

int ConsoleOutputStatus(int status) {
    std::cout.flush();
    NoteConsoleFailure();
    const bool flushed = std::fflush(stdout) == 0;
    if (!flushed && g_console_failure == 0) g_console_failure = errno;
    if (flushed && std::cout && !std::ferror(stdout)) return status;
    const int reason = g_console_failure > 0 ? g_console_failure : 0;
    std::cerr << "Error: Failed to write to the console"
              << (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string()) << '\n'
              << std::flush;
    return e_status_output_file;
}

bool IsUtf16Encoding(const std::string& encoding) {
    return encoding == "utf16" || encoding == "utf-16";
}

void WriteOutput(AppOptions& opts, const plx::UString& text) {
    if (opts.m_to_console) {
        opts.m_buffer.resize(text.ToAsciiBuffer(nullptr, 0));
        text.ToAsciiBuffer(opts.m_buffer.data(), opts.m_buffer.size());
        // The message reaches the callback as a NUL-terminated string: a U+0000 of the page
        // text would end it and lose the rest of the page, so it is escaped like any unit
        // the console cannot show.
        if (opts.m_buffer.find('\0') != std::string::npos) EscapeNul(opts.m_buffer);
        opts.Message(e_message, opts.m_buffer);
        return;
    }
    if (!opts.HasOutputFile()) return;
    opts.m_buffer.clear();
    if (IsUtf16Encoding(opts.m_encoding)) {
        // Explicit little-endian pairs, whatever the host order.
        const std::u16string& units = text.GetBody();
        opts.m_buffer.resize(units.size() * 2);
        char* p = opts.m_buffer.data();
        for (char16_t unit : units) {
            *p++ = static_cast<char>(unit & 0xFF);
            *p++ = static_cast<char>(unit >> 8);
        }
    } else {
        AppendUtf8(opts.m_buffer, text.GetBody());
    }
    if (opts.mp_record) {
        opts.mp_record->Add(RecordedOutput::e_write, 0, opts.m_buffer);
        return;
    }
    WriteOutputBytes(opts, opts.m_buffer);
}

void WriteOutputBytes(AppOptions& opts, const std::string& bytes) {
    if (!opts.m_output_file) return;
    try {
        opts.m_writer.WriteBuffer(bytes.data(), bytes.size());
    } catch (const plx::Common::Exception&) {
        throw OutputWriteError(WriteFailureReason(opts));
    }
}

std::string PathToUTF8(const std::string& path) {
    return plx::Common::IsValidUtf8(path) ? path : std::string(path.size(), '?');
}

std::string PathToAscii(const std::string& path) {
    if (!plx::Common::IsValidUtf8(path)) return std::string(path.size(), '?');
    return plx::UString(path.data(), static_cast<int32_t>(path.size()), plx::UString::e_utf8)
        .ToAscii();
}

std::string MessageToAscii(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    std::string utf8;
    utf8.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t n = plx::Common::DecodeUtf8Char(bytes + i, text.size() - i, &cp);
        if (n == 0) {
            plx::Common::AppendUtf8Char(bytes[i++], utf8);
            continue;
        }
        utf8.append(text, i, n);
        i += n;
    }
    return PathToAscii(utf8);
}

} // namespace glyphcat
