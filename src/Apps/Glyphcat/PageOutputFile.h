#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

#include "Filters/StdFile.h"

namespace plx::Platform {
class ReplacementFile;
class ReplacementFolder;
} // namespace plx::Platform

namespace glyphcat {

struct AppOptions;

// Raised when a page's output file cannot be made, written, flushed or closed (a full
// disk, an I/O error), so that the page loop reports it as an output failure and not as a
// failure of the document. what() is the system's reason.
class OutputWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a page's output file goes, looked up once for both the check against the inputs
// and the opening: its folder, kept open for the pages that follow in it, and what its name
// holds now.
struct PageFileTarget {
    std::string name; // the file's path
    // Null when the folder cannot be opened (folder_error says why).
    std::shared_ptr<const plx::Platform::ReplacementFolder> folder;
    int folder_error = 0;
    std::string entry;  // the file's name in the folder
    int found = ENOENT; // 0 when the name holds something (`st`, a link not followed)
    struct stat st {};
};

// One page's output file, opened by its path's bytes so that names which are not UTF-8 can
// be written too. It is written beside its name and takes the name only when Close has
// written it whole: a page that fails to be written, or a run that is interrupted, leaves
// no file of its own and the file it would have replaced as it was. A link at its name is
// replaced itself: nothing outside the page's folder is written.
class PageOutputFile : public plx::Filters::StdFile {
public:
    // Opens the file for `target`, written through the caller's `buffer` of `size` bytes
    // (which must outlive it); raises OutputWriteError when it cannot be made.
    static std::unique_ptr<PageOutputFile> Create(const PageFileTarget& target, uint8_t* buffer,
                                                  size_t size);
    PageOutputFile(std::unique_ptr<plx::Platform::ReplacementFile> file, uint8_t* buffer,
                   size_t size);
    ~PageOutputFile() override;

    // Writes what is buffered and puts the file in its place; raises OutputWriteError when
    // any of it fails, the file then dropped.
    void Close();
    // Output: a file made late keeps what it was given in the buffer until it is full or
    // closed.
    void Flush() override;
    // A file made late is made first: what the buffer holds belongs before the new place.
    void Seek(int64_t offset, SeekOrigin origin) override;

protected:
    size_t Process() override;

private:
    // Makes the new file of one made late; raises as StdFile does when a write fails.
    void MakeFile();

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

// Looks the output file `name` up: its folder is opened unless it is the folder of the
// previous page file (opts keeps it), and its name looked up in it.
PageFileTarget FindPageFile(const std::string& name, AppOptions& opts);

// True when the target file exists and is an input of this run: a file named on the
// command line or converted before (or a link to one, the name the input may have been
// given), or a file that the walk of a folder named on the command line converts (its
// extension is the input extension and it lies in that folder, or below it with
// `subfolders`).
bool ReplacesInput(const PageFileTarget& target, const AppOptions& opts);

// True when the target's name holds a pipe, a device or a socket: a page is not written
// into one, which would take the text for no reader or block the run once full.
bool IsSpecialFile(const PageFileTarget& target);

// Opens the page's output file in place of the previous one, writes the byte-order mark
// of the encoding and announces the file (mode 4). Raises when it cannot be opened.
void OpenPageFile(const PageFileTarget& target, AppOptions& opts);
// Writes the rest of the page's output file and closes it; raises OutputWriteError when
// that fails. While the options record, the closing is recorded instead.
void ClosePageFile(AppOptions& opts);

} // namespace glyphcat
