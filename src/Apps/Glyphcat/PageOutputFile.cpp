#include "Apps/Glyphcat/PageOutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/Console.h"
#include "Apps/Glyphcat/FileIdentity.h"
#include "Apps/Glyphcat/Misc.h"
#include "Common/Exception.h"
#include "Platform/ReplacementFile.h"
#include "Platform/ReplacementFolder.h"

namespace glyphcat {
namespace fs = boost::filesystem;

namespace {

// The write buffer of a page file: one page's text, as a rule, is written in one call.
constexpr size_t kPageBufferSize = 64 * 1024;

// Opens the folder of a page's file. Below the output folder no link is followed (a link
// someone else put there would take the page outside it); the output folder itself, or a
// folder the prefix names outside it, is opened as the user gave it.
std::shared_ptr<const plx::Platform::ReplacementFolder>
OpenPageFolder(const std::string& folder, const AppOptions& opts, int& error) {
    std::string root =
        opts.m_output_folder.empty() ? "" : fs::system_complete(opts.m_output_folder).string();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (!root.empty() && folder.size() > root.size() + 1 &&
        folder.compare(0, root.size(), root) == 0 && folder[root.size()] == '/')
        return plx::Platform::ReplacementFolder::OpenBelow(root, folder.substr(root.size() + 1),
                                                           false, error);
    return plx::Platform::ReplacementFolder::Open(folder, error);
}

} // namespace

std::unique_ptr<PageOutputFile> PageOutputFile::Create(const PageFileTarget& target,
                                                       uint8_t* buffer, size_t size) {
    if (!target.folder) throw OutputWriteError(std::strerror(target.folder_error));
    int error = 0;
    std::unique_ptr<plx::Platform::ReplacementFile> file = plx::Platform::ReplacementFile::Prepare(
        target.folder, target.entry, target.found, target.st, error);
    // A page file written again, as a run over the files of the last one writes it, is
    // made only once the page is known to differ from it (a page's text fits the buffer
    // as a rule); any other is made at once, so that a folder that takes no file fails
    // the page before its text is read.
    if (file && file->GetDescriptor() < 0 && !file->MayHoldAlready(size)) error = file->Open();
    if (!file || error != 0) throw OutputWriteError(std::strerror(error));
    return std::make_unique<PageOutputFile>(std::move(file), buffer, size);
}

PageOutputFile::PageOutputFile(std::unique_ptr<plx::Platform::ReplacementFile> file,
                               uint8_t* buffer, size_t size)
    : StdFile(file->GetDescriptor(), buffer, size, 0), mp_file(std::move(file)) {}

PageOutputFile::~PageOutputFile() = default;

void PageOutputFile::MakeFile() {
    const int error = mp_file->Open();
    if (error != 0) {
        SetError(error);
        PLX_RAISE("Error writing to the file (%s)", std::strerror(error));
    }
    SetDescriptor(mp_file->GetDescriptor());
}

size_t PageOutputFile::Process() {
    if (mp_file->GetDescriptor() < 0) MakeFile();
    return StdFile::Process();
}

void PageOutputFile::Flush() {
    if (mp_file->GetDescriptor() >= 0) StdFile::Flush();
}

void PageOutputFile::Seek(int64_t offset, SeekOrigin origin) {
    if (mp_file->GetDescriptor() < 0) MakeFile();
    StdFile::Seek(offset, origin);
}

void PageOutputFile::Close() {
    try {
        if (mp_file->GetDescriptor() < 0) {
            if (mp_file->HoldsAlready(mp_buf_begin, static_cast<size_t>(mp_pos - mp_buf_begin))) {
                ResetBuffer();
                return;
            }
            MakeFile();
        }
        Flush();
    } catch (const plx::Common::Exception&) {
        mp_file.reset();
        throw OutputWriteError(std::strerror(GetError() ? GetError() : EIO));
    }
    const int error = mp_file->Commit();
    if (error != 0) throw OutputWriteError(std::strerror(error));
}

std::string WriteFailureReason(const AppOptions& opts) {
    const auto* file = dynamic_cast<const PageOutputFile*>(opts.m_output_file.get());
    return std::strerror(file && file->GetError() ? file->GetError() : EIO);
}

std::string OutputFileName(const std::string& base, const std::string& counter, int32_t n,
                           const AppOptions& opts) {
    std::string name = base;
    if (!counter.empty()) {
        char number[32];
        std::snprintf(number, sizeof number, counter.c_str(), n);
        name += number;
    }
    return name + (opts.m_format == "xml" ? ".xml" : ".txt");
}

std::string CounterFormat(const AppOptions& opts, size_t page_total) {
    if (opts.m_digits >= 1 && opts.m_digits <= 9) return "%0" + std::to_string(opts.m_digits) + "d";
    return page_total > 1 ? "_%d" : "";
}

PageFileTarget FindPageFile(const std::string& name, AppOptions& opts) {
    PageFileTarget target;
    target.name = name;
    const size_t slash = name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : name.substr(0, slash);
    target.entry = slash == std::string::npos ? name : name.substr(slash + 1);
    if (!opts.mp_page_folder || opts.mp_page_folder->GetPath() != folder)
        opts.mp_page_folder = OpenPageFolder(folder, opts, target.folder_error);
    target.folder = opts.mp_page_folder;
    if (target.folder) target.found = target.folder->Look(target.entry, target.st);
    return target;
}

bool ReplacesInput(const PageFileTarget& target, const AppOptions& opts) {
    if (target.found != 0) return false; // nothing there to replace
    // A link is replaced itself, yet one that leads to an input may be the name the input
    // was given: it is left as well.
    const std::optional<FileId> id = S_ISLNK(target.st.st_mode)
                                         ? IdentifyFile(target.name)
                                         : FileId(static_cast<uint64_t>(target.st.st_dev),
                                                  static_cast<uint64_t>(target.st.st_ino));
    if (!id) return false;
    if (opts.m_input_files.count(*id)) return true;
    const std::string& name = target.name;
    std::string extension = fs::path(name).extension().string();
    ToLowerCase(extension);
    if (extension != opts.m_extension || opts.m_input_folders.empty()) return false;
    boost::system::error_code ec;
    const fs::path folder = fs::canonical(fs::path(name).parent_path(), ec);
    if (ec) return false;
    for (const std::string& input : opts.m_input_folders) {
        // The output's folder is the input folder, or lies below it when the walk descends.
        for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
            if (p == input) return true;
            if (!opts.m_subfolders || p == p.root_path()) break;
        }
    }
    return false;
}

bool IsSpecialFile(const PageFileTarget& target) {
    const mode_t mode = target.st.st_mode;
    return target.found == 0 && !S_ISREG(mode) && !S_ISDIR(mode) && !S_ISLNK(mode);
}

void OpenPageFile(const PageFileTarget& target, AppOptions& opts) {
    // The file of a page that failed goes first: the new one writes through its buffer.
    opts.SetOutputFile(nullptr);
    if (!opts.mp_page_buffer) opts.mp_page_buffer.reset(new uint8_t[kPageBufferSize]);
    opts.SetOutputFile(PageOutputFile::Create(target, opts.mp_page_buffer.get(), kPageBufferSize));
    if (IsUtf16Encoding(opts.m_encoding)) {
        opts.m_writer.WriteUChar(0xFF);
        opts.m_writer.WriteUChar(0xFE);
    } else {
        opts.m_writer.WriteUChar(0xEF);
        opts.m_writer.WriteUChar(0xBB);
        opts.m_writer.WriteUChar(0xBF);
    }
    opts.Message(e_file_created, PathToUTF8(target.name));
}

void ClosePageFile(AppOptions& opts) {
    if (opts.mp_record) {
        opts.mp_record->Add(RecordedOutput::e_close);
        opts.m_recorded_file_open = false;
        return;
    }
    try {
        opts.m_writer.FlushAll();
    } catch (const plx::Common::Exception&) {
        throw OutputWriteError(WriteFailureReason(opts));
    }
    if (auto* file = dynamic_cast<PageOutputFile*>(opts.m_output_file.get())) file->Close();
    opts.SetOutputFile(nullptr);
}

} // namespace glyphcat
