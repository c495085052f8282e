/*
 * Runs the qpdf program through the shell and turns its exit status and output into a text that is
 * empty on success.
 */
#include "Support/Qpdf.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace plx::test {

bool HaveQpdf() {
    return std::system("qpdf --version >/dev/null 2>&1") == 0;
}

std::string QpdfProblems(const std::string& path, const std::string& password,
                        const std::string& option, bool warnings_fail) {
    const std::string out = path + ".check";
    std::string command = "qpdf";
    if (!password.empty()) command += " '--password=" + password + "'";
    command += " " + option + " '" + path + "' >'" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    std::string text;
    // std::system returns a wait status, so the exit code has to be unpacked before it is compared
    // with 3.
    const bool warned = status != 0 && WIFEXITED(status) && WEXITSTATUS(status) == 3;
    if (status != 0 && (warnings_fail || !warned)) {
        std::ifstream in(out);
        // Reading up to a null byte takes in all lines of the text output at once.
        std::getline(in, text, '\0');
        if (text.size() > 400) text.resize(400);
        // An empty text would read as a pass, so a silent failure reports its status.
        if (text.empty()) text = "status " + std::to_string(status);
    }
    std::filesystem::remove(out);
    return text;
}

} // namespace plx::test
