#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "Filters/StdFile.h"

namespace plx::Platform {
class ReplacementFile;
}

namespace glyphcat {

struct AppOptions;

// Raised when a page's output file cannot be made, written, flushed or closed (a full
// disk, an I/O error), so that the page loop reports it as an output failure and not as a
// failure of the document. what() is the system's reason.
class OutputWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One page's output file, opened by its path's bytes so that names which are not UTF-8 can
// be written too. It is written beside its name and takes the name only when Close has
// written it whole: a page that fails to be written, or a run that is interrupted, leaves
// no file of its own and the file it would have replaced as it was.
class PageOutputFile : public plx::Filters::StdFile {
public:
    // Opens the file for `path`; raises OutputWriteError when it cannot be made.
    static std::unique_ptr<PageOutputFile> Create(const std::string& path);
    explicit PageOutputFile(std::unique_ptr<plx::Platform::ReplacementFile> file);
    ~PageOutputFile() override;

    // Writes what is buffered and puts the file in its place; raises OutputWriteError when
    // any of it fails, the file then dropped.
    void Close();

private:
    std::unique_ptr<plx::Platform::ReplacementFile> mp_file;
};

// The system's reason why the last write into the output file of `opts` failed.
std::string WriteFailureReason(const AppOptions& opts);

// The output file name of page `n`: the output base, the page number printed with the
// counter format (nothing when the format is empty) and ".xml" for the xml format, else
// ".txt".
std::string OutputFileName(const std::string& base, const std::string& counter, int32_t n,
                           const AppOptions& opts);
// The page-counter format: "%0Nd" for 1 to 9 digits, else "_%d" when the document has
// more than one page selected, else none.
std::string CounterFormat(const AppOptions& opts, size_t page_total);

// True when the file `name` exists and is an input of this run: a file named on the
// command line or converted before, or a file that the walk of a folder named on the
// command line converts (its extension is the input extension and it lies in that folder,
// or below it with `subfolders`).
bool ReplacesInput(const std::string& name, const AppOptions& opts);

// Opens the page's output file in place of the previous one, writes the byte-order mark
// of the encoding and announces the file (mode 4). Raises when it cannot be opened.
void OpenPageFile(const std::string& name, AppOptions& opts);
// Writes the rest of the page's output file and closes it; raises OutputWriteError when
// that fails. While the options record, the closing is recorded instead.
void ClosePageFile(AppOptions& opts);

} // namespace glyphcat
