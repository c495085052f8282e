#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plx::PDF {
class PDFDoc;
}

namespace plx::test {

// What the check programs that read one PDF and write another share: the command line's
// "-p PASSWORD" and its two files IN and OUT, opening IN's security with the password, and
// the run of the program's body with the library's error reported as "NAME: message" and
// a non-zero exit status.
class DocumentTool {
public:
    // `name` (a literal) prefixes every message.
    explicit DocumentTool(const char* name) : m_name(name) {}

    // Takes argv[i] when it is "-p" with its value (i then moves past the value) or a file
    // name. Answers false for anything else: an option of the program's own, or "-p"
    // without a value.
    bool TakeArg(int argc, char** argv, int& i);
    // Exactly the two files were given.
    bool HasFiles() const { return m_files.size() == 2; }
    const std::string& In() const { return m_files[0]; }
    const std::string& Out() const { return m_files[1]; }

    // Opens the security of `doc` (read from In) with the password when one was given,
    // else with the default one. Prints "NAME: IN: the password does not open the
    // document" and answers false when it is refused.
    bool OpenSecurity(PDF::PDFDoc& doc) const;
    // Prints "NAME: FILE: WHAT" and answers 1, the status of a failed run.
    int Fail(const std::string& file, const char* what) const;
    // Initialises the library, runs `body` and terminates the library; answers the body's
    // status, or 1 after printing "NAME: message" when the library (or the standard
    // library) raises.
    int Run(const std::function<int()>& body) const;

private:
    const char* m_name;
    std::string m_password;
    bool m_has_password = false;
    std::vector<std::string> m_files;
};

} // namespace plx::test
