#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Filters/DecodeLimit.h"
#include "Filters/FilterReader.h"
#include "Common/UString.h"
#include "PDF/PDFDoc.h"
#include "PDF/Quillo.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"

namespace plx::fuzz {

// Inputs larger than this are ignored: bigger files find nothing new and slow the search.
constexpr size_t kMaxInputSize = 1 << 20;

// A decoded-size limit far below the library's default, so that a decompression bomb is
// refused by the library (a clear exception) long before the fuzzer's memory limit.
inline void InitOnce() {
    static const bool done = [] {
        plx::Filters::SetMaxDecodedSize(16u << 20);
        return true;
    }();
    (void)done;
}

// InitOnce, and the library started once per process (the targets that read pages: fonts,
// CMaps and the standard resources need it).
inline void StartLibraryOnce() {
    InitOnce();
    static const bool started = [] {
        plx::Quillo::Initialize();
        return true;
    }();
    (void)started;
}

// A PDF file of `objects` (the text between "N 0 obj" and "endobj", numbered from 1) with
// its cross-reference table; object 1 is the catalog.
inline std::string AssemblePdf(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    const std::string size_entry = std::to_string(objects.size() + 1);
    pdf += "xref\n0 " + size_entry + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t offset : offsets) {
        std::snprintf(line, sizeof(line), "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + size_entry + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// Bounds the work on one input: a small file may list millions of objects, and many of
// them may share one stream that decodes right up to the library's limit.
constexpr uint32_t kMaxObjects = 20000;
constexpr size_t kMaxDecodedTotal = size_t(32) << 20;

// Loads every object the cross-reference table lists (within the bounds above) and
// decodes every stream; what raises is skipped.
inline void LoadAllObjects(plx::SDF::SDFDoc& doc) {
    plx::SDF::DocImpl& impl = *doc.GetImpl();
    const uint32_t count =
        static_cast<uint32_t>(std::min<size_t>(impl.GetXRef().Size(), kMaxObjects));
    std::vector<uint8_t> out;
    size_t decoded_total = 0;
    for (uint32_t num = 0; num < count && decoded_total < kMaxDecodedTotal; ++num) {
        try {
            plx::SDF::Indirect* entry = doc.GetObj(num);
            if (!entry || entry->IsFree()) continue;
            plx::SDF::Obj* value = entry->GetObj();
            if (!value || !value->IsStream()) continue;
            std::unique_ptr<plx::Filters::Filter> decoded = value->GetDecodedStream(false);
            plx::Filters::FilterReader reader(decoded.get());
            out.clear();
            decoded_total += reader.ReadAll(out);
        } catch (const plx::Common::Exception&) {
        }
    }
}

// An anonymous file holding the input (memfd), reached through /proc/self/fd by the layers
// that open files by path; closed when it goes.
class MemFile {
public:
    MemFile(const uint8_t* data, size_t size) : m_fd(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
        if (m_fd < 0) return;
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        m_ok = done == size;
    }
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;
    ~MemFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool IsOpen() const { return m_ok; }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    int m_fd;
    bool m_ok = false;
};

// Runs the document's security set-up with the empty password, as a reader without a
// password does. A handler that refuses is no finding: what needs the key then raises
// object by object, and the targets go on to meet that.
inline void TrySecurityHandler(plx::SDF::DocImpl& doc) {
    try {
        doc.InitSecurityHandler();
    } catch (const plx::Common::Exception&) {
    }
}

// Opens the bytes as a document of the page layer (through a MemFile: that layer opens
// files by path), tries its security handler and hands it to `use`; a library exception
// ends the input.
template <class Use>
void WithPDFDoc(const uint8_t* data, size_t size, Use&& use) {
    MemFile file(data, size);
    if (!file.IsOpen()) return;
    try {
        plx::PDF::PDFDoc doc(plx::UString(file.Path()));
        TrySecurityHandler(doc.GetDocImpl());
        use(doc);
    } catch (const plx::Common::Exception&) {
    }
}

} // namespace plx::fuzz
