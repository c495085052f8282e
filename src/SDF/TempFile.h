#pragma once

#include <cstdint>
#include <memory>
#include <initializer_list>
#include <string>

#include "Common/UString.h"

namespace plx::Filters {
class Filter;
}

namespace plx::SDF {

// A file of the system's temporary folder that holds bytes a document writes (the data of
// streams it creates or changes, a document being saved). Named
// "Plx-<process id>-<process start time>-<random UUID>", so that a later start of the
// library can tell the files of processes that are gone (RemoveStaleTempFiles).
//
// The file is created new, readable and writable by its owner only, since it may hold
// decrypted data; an existing file or link of the same name is never opened. Once
// created, it is read back through the descriptor held open here, never by its name.
//
// One owner, one thread at a time. The destructor closes and deletes the file.
class TempFile {
public:
    // No name and no file yet.
    TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    // Makes the name on the first call (in the temporary folder) and returns it; later
    // calls return the same path.
    const UString& GenerateFileName();
    // Creates the file when none is open. Raises "Could not open a temporary file. Make
    // sure to close unused documents." (condition "m_stream != NULL") when it cannot be
    // created, also when something of that name already exists.
    void OpenTempFile();
    // An output over the open file (opened first when needed), continuing where the last
    // write ended. It borrows the file: it must not outlive this object. Flush it before
    // reading what it wrote. One output at a time writes through a buffer that this object
    // keeps, so that the many short outputs of a document's new streams allocate nothing.
    std::unique_ptr<Filters::Filter> CreateOutputFilter();
    // An input over everything written and flushed so far (opened first when needed),
    // independent of this object's life. It reads through the open descriptor.
    std::unique_ptr<Filters::Filter> CreateInputFilter();
    // The same read in blocks of 16 KB through a descriptor of its own instead of mapped:
    // for the many short reads of single streams, where mapping and unmapping the whole
    // file each time cost far more than the reading.
    std::unique_ptr<Filters::Filter> CreateBlockInputFilter();
    // Copies the file's bytes to `dest`, replacing an existing file there. False on
    // failure, with GetErrorMessage() telling why; true otherwise.
    bool CopyTo(const UString& dest);
    // The reason of the last failed CopyTo; empty after a successful one.
    UString GetErrorMessage() const;
    // Closes the file and deletes it. The name stays, so the file can be created again
    // (empty). False when the deletion failed; nothing is raised.
    bool RemoveFile();

    // Deletes the leftover files "<prefix>-<process id>-<start time>-..." of the temporary
    // folder whose process no longer runs: no process has that id, or the process that
    // has it started at another time. Only regular files that belong to the current user
    // are touched; links are never followed. Nothing is deleted when this process's own
    // start time is unknown, since no process could then be told to be alive. Errors are
    // ignored.
    static void RemoveStaleTempFiles(const std::string& prefix);
    // The same for several prefixes in one listing of the folder (in which the start of
    // every run passes), each file tested against the prefixes in order.
    static void RemoveStaleTempFiles(std::initializer_list<const char*> prefixes);

private:
    class LentBufferOutput;

    int m_fd = -1;
    std::unique_ptr<uint8_t[]> m_write_buffer; // made on first use
    bool m_write_buffer_lent = false;
    UString m_path;
    UString m_error_message;
};

} // namespace plx::SDF
