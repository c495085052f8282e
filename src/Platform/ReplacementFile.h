#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace plx::Platform {

class ReplacementFolder;

// A file written beside the file it is to replace (its destination), which takes the
// destination's place only when it is complete (Commit): until then the destination keeps
// what it held, and a file dropped unfinished (a failed write, an exception, a killed
// program) leaves nothing of itself. It is made in the destination's folder without a name
// where the file system allows that, so that not even a killed program leaves it behind,
// else under a hidden name of its own, which the destructor deletes.
//
// Made by its path, the destination is the file the path leads to: links are resolved, the
// file a link leads to is replaced and the link stays, and a destination that exists and
// is no regular file (a device, a pipe) cannot be replaced and is written directly. Made in
// an open folder (ReplacementFolder), the destination is the folder's own entry and nothing
// outside the folder is written: a link there is replaced itself, as a rename replaces it,
// and an entry that is neither a regular file nor a link is refused (EISDIR for a folder,
// EEXIST for a pipe, a device or a socket), so that nothing is written into a pipe that
// no one reads. An existing file that the user may not write is refused. The new file gets
// the permissions of the file it replaces; a new destination gets those of any file created
// there.
//
// A new destination is given its name in one step; an existing one is exchanged with the
// new file, which then takes the old one's name for a moment before it is deleted, so that
// replacing costs about what creating does (a rename over the old file would make some file
// systems write the new one out at once).
//
// One owner; the descriptor belongs to this object.
class ReplacementFile {
public:
    // Opens the file for `destination` (links resolved). Null, with `error` set to the
    // errno, when the destination's folder takes no new file (or a destination written
    // directly does not open).
    static std::unique_ptr<ReplacementFile> Create(const std::string& destination, int& error);
    // The same for the entry `name` (no slash) of `folder`, which ReplacementFolder::Look
    // found as `found` (0 or its errno) with the status `st` (a link not followed): what is
    // there is not looked up again, and nothing outside the folder is written.
    static std::unique_ptr<ReplacementFile> Create(std::shared_ptr<const ReplacementFolder> folder,
                                                   const std::string& name, int found,
                                                   const struct stat& st, int& error);
    // The same without making the new file yet (Open makes it): a destination that already
    // holds what is to be written need not be replaced (HoldsAlready).
    static std::unique_ptr<ReplacementFile> Prepare(std::shared_ptr<const ReplacementFolder> folder,
                                                    const std::string& name, int found,
                                                    const struct stat& st, int& error);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Makes the new file of a prepared one (nothing when it is made); 0 or the errno.
    int Open();
    // The descriptor the content is written (and read back) through, open for both; -1
    // until the file is made.
    int GetDescriptor() const { return m_fd; }
    // True when, before the new file is made, the destination is a file of at most `most`
    // bytes that this file may replace: HoldsAlready may then spare the replacement.
    bool MayHoldAlready(size_t most) const;
    // True when, before the new file is made, the destination is a regular file holding
    // exactly the `size` bytes of `data`: it is then left as it is, its modification time
    // set to now as a new file's would be, and this file is done (no Open, no Commit).
    // Writing a file again as it was costs a read instead of making and linking a new one.
    bool HoldsAlready(const uint8_t* data, size_t size);
    // Where the content ends up: the destination with its links resolved (for a file made
    // in a folder, the folder's path as given and the entry's name).
    const std::string& GetDestination() const { return m_destination; }
    // Puts the file in the destination's place and closes it. Returns 0, or the errno of
    // the failure, after which the file is dropped as by the destructor.
    int Commit();

private:
    ReplacementFile() = default;
    // Opens the entry `name` of `folder`, a device or a pipe, to be written directly.
    static std::unique_ptr<ReplacementFile>
    OpenDirectly(std::shared_ptr<const ReplacementFolder> folder, const std::string& name,
                 int& error);
    // Makes a hidden name of its own in the folder for the file, linking the unnamed file
    // there or creating a new one; 0 or an errno.
    int LinkUnderHiddenName();
    int CreateUnderHiddenName(mode_t mode);
    // Links the unnamed file as `name`; 0 or an errno.
    int LinkAs(const std::string& name);
    // Puts the named file in place of the existing destination.
    int Replace();
    void Drop();

    std::shared_ptr<const ReplacementFolder> mp_folder;
    int m_fd = -1;
    std::string m_destination;
    std::string m_name;   // the destination's entry in the folder
    std::string m_hidden; // the file's own entry in the folder while it has one, else empty
    bool m_direct = false;
    bool m_exists = false;   // the destination existed when the file was made
    bool m_set_mode = false; // the mode of the replaced file is set at Commit
    mode_t m_mode = 0;
    off_t m_size = -1; // the size of the replaced file; -1 unless it is an existing regular file
};

} // namespace plx::Platform
