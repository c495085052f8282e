// plx-save: opens a PDF and saves it with the library's save flags; the corpus checks and
// reviewers use it. Exits 0 on success, 1 with the library's message on failure, 2 on a
// bad command line. The document's catalog is marked changed before the save, so that
// every save writes (a document with nothing changed would be copied as read).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "PDF/PDFDoc.h"
#include "Platform/ReplacementFile.h"
#include "SDF/DocImpl.h"
#include "SDF/SDFDoc.h"
#include "Support/SaveChecks.h"
#include "Tools/DocumentTool.h"

namespace {

const char* const kUsage =
    "usage: plx-save [-p PASSWORD] [--incremental] [--no-object-streams] [--hex-strings]\n"
    "                [--remove-unreferenced] [--linearize] [--to-buffer] [--refresh-fields]\n"
    "                IN OUT\n";

struct Options {
    uint32_t flags = 0;
    bool to_buffer = false;
    bool refresh_fields = false; // regenerate field appearances a form asks for, then save
};

bool ParseArgs(int argc, char** argv, plx::test::DocumentTool& tool, Options& opts) {
    using plx::SDF::SDFDoc;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--incremental") {
            opts.flags |= SDFDoc::e_incremental_update;
        } else if (arg == "--no-object-streams") {
            opts.flags |= SDFDoc::e_no_object_streams;
        } else if (arg == "--hex-strings") {
            opts.flags |= SDFDoc::e_hex_strings;
        } else if (arg == "--remove-unreferenced") {
            opts.flags |= SDFDoc::e_remove_unreferenced;
        } else if (arg == "--linearize") {
            opts.flags |= SDFDoc::e_linearize;
        } else if (arg == "--to-buffer") {
            opts.to_buffer = true;
        } else if (arg == "--refresh-fields") {
            opts.refresh_fields = true;
        } else if (!tool.TakeArg(argc, argv, i)) {
            return false;
        }
    }
    return tool.HasFiles();
}

// Writes `size` bytes to `path` as the library writes a saved file: beside it first, in its
// place only when complete, so that a failed write (a full disk) leaves the file as it was.
// Returns 0 or the errno of the failure.
int WriteReplacing(const std::string& path, const uint8_t* bytes, size_t size) {
    int error = 0;
    auto file = plx::Platform::ReplacementFile::Create(path, error);
    if (!file) return error;
    while (size > 0) {
        const ssize_t written = ::write(file->GetDescriptor(), bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : EIO;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return file->Commit();
}

int Run(const plx::test::DocumentTool& tool, const Options& opts) {
    plx::PDF::PDFDoc doc{plx::UString(tool.In())};
    if (!tool.OpenSecurity(doc)) return 1;
    plx::SDF::DocImpl& impl = doc.GetDocImpl();
    if (opts.refresh_fields) doc.RefreshFieldAppearances();
    plx::test::MarkCatalogChanged(impl);
    const std::string header = plx::test::SaveHeader(impl, opts.flags);
    plx::SDF::SDFDoc& sdf = doc.GetSDFDoc();
    if (!opts.to_buffer) {
        sdf.Save(plx::UString(tool.Out()), opts.flags, nullptr, header.c_str());
        return 0;
    }
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    sdf.Save(&bytes, &size, opts.flags, nullptr, header.c_str());
    const int error = WriteReplacing(tool.Out(), bytes, size);
    return error ? tool.Fail(tool.Out(), std::strerror(error)) : 0;
}

} // namespace

int main(int argc, char** argv) {
    plx::test::DocumentTool tool("plx-save");
    Options opts;
    if (!ParseArgs(argc, argv, tool, opts)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return tool.Run([&] { return Run(tool, opts); });
}
