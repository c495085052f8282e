// The object-stream reader: the input is the decoded data of an object stream. Its first
// line gives /N and /First ("3 12"); the rest is the stream's data, its pairs of object
// numbers and offsets and then the objects. The stream is placed in a small file whose
// cross-reference stream lists objects 2 to 4 inside it, and those objects are loaded
// through the document as any compressed object is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "Common/Exception.h"
#include "Filters/MemoryFilter.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "fuzz/FuzzCommon.h"

namespace {

// One entry of a cross-reference stream with /W [1 4 2].
std::string Entry(int type, uint64_t second, int third) {
    const char bytes[7] = {static_cast<char>(type),         static_cast<char>(second >> 24),
                           static_cast<char>(second >> 16), static_cast<char>(second >> 8),
                           static_cast<char>(second),       static_cast<char>(third >> 8),
                           static_cast<char>(third)};
    return std::string(bytes, 7);
}

std::string FileAround(const std::string& header, const std::string& data) {
    std::string pdf = "%PDF-1.7\n";
    const size_t catalog = pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    const size_t stream = pdf.size();
    int n = 0;
    long long first = 0;
    std::sscanf(header.c_str(), "%d %lld", &n, &first);
    pdf += "5 0 obj\n<< /Type /ObjStm /N " + std::to_string(n) + " /First " +
           std::to_string(first) + " /Length " + std::to_string(data.size()) +
           " >>\nstream\n" + data + "\nendstream\nendobj\n";
    const size_t xref = pdf.size();
    const std::string entries = Entry(0, 0, 65535) + Entry(1, catalog, 0) + Entry(2, 5, 0) +
                                Entry(2, 5, 1) + Entry(2, 5, 2) + Entry(1, stream, 0) +
                                Entry(1, xref, 0);
    pdf += "6 0 obj\n<< /Type /XRef /W [1 4 2] /Size 7 /Root 1 0 R /Length " +
           std::to_string(entries.size()) + " >>\nstream\n" + entries +
           "\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > plx::fuzz::kMaxInputSize) return 0;
    plx::fuzz::InitOnce();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t line = input.find('\n');
    if (line == std::string::npos) return 0;
    const std::string pdf = FileAround(input.substr(0, line), input.substr(line + 1));
    try {
        auto source = std::make_unique<plx::Filters::MemoryFilter>(pdf.size(), true);
        std::copy(pdf.begin(), pdf.end(), source->Begin());
        plx::SDF::SDFDoc doc(std::move(source));
        for (uint32_t num = 2; num <= 4; ++num) {
            try {
                if (plx::SDF::Indirect* entry = doc.GetObj(num)) (void)entry->GetType();
            } catch (const plx::Common::Exception&) {
            }
        }
    } catch (const plx::Common::Exception&) {
    }
    return 0;
}
