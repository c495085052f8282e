#pragma once

#include <string>

namespace plx::test {

// Whether the qpdf program can be run; the checks that use it are skipped otherwise.
bool HaveQpdf();

// qpdf's verdict on the file at `path` for one check `option` ("--check",
// "--check-linearization"), opened with `password` when not empty: empty when the check
// passes, else qpdf's output (at most 400 bytes). qpdf passes a file with warnings (exit
// status 3) unless `warnings_fail`.
std::string QpdfProblems(const std::string& path, const std::string& password,
                        const std::string& option, bool warnings_fail);

} // namespace plx::test
