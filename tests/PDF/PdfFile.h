#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Common/UString.h"
#include "PDF/PDFDoc.h"

namespace plx::test {

// A PDF written to a private temporary file and opened as a PDFDoc; the file goes when
// the fixture does.
class PdfFile {
public:
    explicit PdfFile(const std::string& bytes) {
        static std::atomic<int> counter{0};
        m_path =
            std::filesystem::temp_directory_path() /
            ("plx-pages-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".pdf");
        std::ofstream(m_path, std::ios::binary) << bytes;
        m_doc = std::make_unique<plx::PDF::PDFDoc>(plx::UString(m_path.string()));
    }
    ~PdfFile() {
        m_doc.reset();
        std::error_code ec;
        std::filesystem::remove(m_path, ec);
    }
    plx::PDF::PDFDoc& Doc() { return *m_doc; }
    plx::PDF::PDFDoc* operator->() { return m_doc.get(); }

private:
    std::filesystem::path m_path;
    std::unique_ptr<plx::PDF::PDFDoc> m_doc;
};

} // namespace plx::test
