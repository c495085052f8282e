#pragma once

#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace plx::Platform {

// A folder that replacement files (ReplacementFile) are made in, opened once: every file
// made there is then found, written and named relative to it, without resolving the
// folder's path again. A program writing many files into one folder keeps one open.
//
// Shared by the files made in it, which keep it open until they are committed or dropped.
class ReplacementFolder {
public:
    // Opens `folder` (links followed). Null, with `error` set to the errno, when it cannot
    // be opened (it is missing, or no folder).
    static std::shared_ptr<const ReplacementFolder> Open(const std::string& folder, int& error);
    // Opens the folder `relative` (names parted by slashes) below `root`, making the folders
    // that are missing when `make` is set. `root` is opened as Open does, but no link below
    // it is followed: a link where a folder of `relative` stands fails the open (ENOTDIR),
    // so that nothing is written outside `root` through a link that someone else who may
    // write there made. A ".." in `relative` fails it too (EINVAL).
    static std::shared_ptr<const ReplacementFolder>
    OpenBelow(const std::string& root, const std::string& relative, bool make, int& error);
    ~ReplacementFolder();
    ReplacementFolder(const ReplacementFolder&) = delete;
    ReplacementFolder& operator=(const ReplacementFolder&) = delete;

    // The folder as given to Open.
    const std::string& GetPath() const { return m_path; }
    int GetDescriptor() const { return m_fd; }
    // What the entry `name` (no slash) of the folder is now, a link not followed: 0 with its
    // status in `st`, else the errno (ENOENT when there is nothing of that name).
    int Look(const std::string& name, struct stat& st) const;

    // Whether the calling user may write a file of status `st` without asking the system:
    // the superuser, or the owner with the owner's write permission.
    bool CanSurelyWrite(const struct stat& st) const;
    // The permissions a file created with `mode` gets (the process's file-creation mask
    // applied); -1 when the mask is not known.
    int CreatedMode(mode_t mode) const;
    // Whether the calling user could make files in the folder when it was opened.
    bool TookFiles() const { return m_took_files; }

private:
    ReplacementFolder(std::string path, int fd);

    std::string m_path;
    int m_fd = -1;
    uid_t m_euid = 0;
    int m_mask = -1; // the file-creation mask, -1 unknown
    bool m_took_files = false;
};

} // namespace plx::Platform
