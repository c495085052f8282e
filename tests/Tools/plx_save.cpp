// plx-save: opens a PDF and saves it with the library's save flags; the corpus checks and
// reviewers use it. Exits 0 on success, 1 with the library's message on failure, 2 on a
// bad command line. The document's catalog is marked changed before the save, so that
// every save writes (a document with nothing changed would be copied as read).
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "PDF/PDFDoc.h"
#include "PDF/Quillo.h"
#include "SDF/DocImpl.h"
#include "SDF/SDFDoc.h"
#include "Support/SaveChecks.h"

namespace {

const char* const kUsage =
    "usage: plx-save [-p PASSWORD] [--incremental] [--no-object-streams] [--hex-strings]\n"
    "                [--remove-unreferenced] [--linearize] [--to-buffer] [--refresh-fields]\n"
    "                IN OUT\n";

struct Options {
    std::string password;
    bool has_password = false;
    uint32_t flags = 0;
    bool to_buffer = false;
    bool refresh_fields = false; // regenerate field appearances a form asks for, then save
    std::vector<std::string> files;
};

bool ParseArgs(int argc, char** argv, Options& opts) {
    using plx::SDF::SDFDoc;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-p") {
            if (++i >= argc) return false;
            opts.password = argv[i];
            opts.has_password = true;
        } else if (arg == "--incremental") {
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
        } else if (arg.size() > 1 && arg[0] == '-') {
            return false;
        } else {
            opts.files.push_back(arg);
        }
    }
    return opts.files.size() == 2;
}

int Run(const Options& opts) {
    plx::PDF::PDFDoc doc{plx::UString(opts.files[0])};
    plx::SDF::DocImpl& impl = doc.GetDocImpl();
    const bool opened = opts.has_password ? impl.InitStdSecurityHandler(plx::UString(opts.password))
                                          : impl.InitSecurityHandler();
    if (!opened) {
        std::fprintf(stderr, "plx-save: %s: the password does not open the document\n",
                     opts.files[0].c_str());
        return 1;
    }
    if (opts.refresh_fields) doc.RefreshFieldAppearances();
    plx::test::MarkCatalogChanged(impl);
    const std::string header = plx::test::SaveHeader(impl, opts.flags);
    plx::SDF::SDFDoc& sdf = doc.GetSDFDoc();
    if (!opts.to_buffer) {
        sdf.Save(plx::UString(opts.files[1]), opts.flags, nullptr, header.c_str());
        return 0;
    }
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    sdf.Save(&bytes, &size, opts.flags, nullptr, header.c_str());
    std::FILE* out = std::fopen(opts.files[1].c_str(), "wb");
    if (!out || std::fwrite(bytes, 1, size, out) != size || std::fclose(out) != 0) {
        std::fprintf(stderr, "plx-save: %s: %s\n", opts.files[1].c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options opts;
    if (!ParseArgs(argc, argv, opts)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int status = 1;
    try {
        plx::Quillo::Initialize();
        status = Run(opts);
    } catch (const plx::Common::Exception& e) {
        std::fprintf(stderr, "plx-save: %s\n", e.GetMessage().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plx-save: %s\n", e.what());
    }
    plx::Quillo::Terminate();
    return status;
}
