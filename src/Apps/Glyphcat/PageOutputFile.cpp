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

namespace glyphcat {
namespace fs = boost::filesystem;

std::unique_ptr<PageOutputFile> PageOutputFile::Create(const std::string& path) {
    int error = 0;
    std::unique_ptr<plx::Platform::ReplacementFile> file =
        plx::Platform::ReplacementFile::Create(path, error);
    if (!file) throw OutputWriteError(std::strerror(error));
    return std::make_unique<PageOutputFile>(std::move(file));
}

PageOutputFile::PageOutputFile(std::unique_ptr<plx::Platform::ReplacementFile> file)
    : StdFile(file->GetDescriptor()), mp_file(std::move(file)) {}

PageOutputFile::~PageOutputFile() = default;

void PageOutputFile::Close() {
    try {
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

bool ReplacesInput(const std::string& name, const AppOptions& opts) {
    const std::optional<FileId> id = IdentifyFile(name);
    if (!id) return false; // nothing there to replace
    if (opts.m_input_files.count(*id)) return true;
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

void OpenPageFile(const std::string& name, AppOptions& opts) {
    opts.SetOutputFile(PageOutputFile::Create(name));
    if (IsUtf16Encoding(opts.m_encoding)) {
        opts.m_writer.WriteUChar(0xFF);
        opts.m_writer.WriteUChar(0xFE);
    } else {
        opts.m_writer.WriteUChar(0xEF);
        opts.m_writer.WriteUChar(0xBB);
        opts.m_writer.WriteUChar(0xBF);
    }
    opts.Message(e_file_created, PathToUTF8(name));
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
