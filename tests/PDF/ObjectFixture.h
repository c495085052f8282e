#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PDF/PDFDoc.h"
#include "PDF/PdfFile.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/SDFDoc.h"
#include "Support/PdfBuilder.h"

namespace plx::test {

// Objects of a real document for resource tests: add object bodies (and streams) as PDF
// text, then take them by number. Get writes the file of every object added so far, with
// a catalog and an empty page tree behind them, and opens it. Adding after a Get makes the
// next Get open a new file of all the objects; the documents opened before stay open, so
// that what was built from them stays valid for the fixture's life.
class ObjectFixture {
public:
    int Add(const std::string& body) {
        m_stale = true;
        return m_builder.Add(body);
    }
    int AddStream(const std::string& dict_entries, const std::string& data) {
        m_stale = true;
        return m_builder.AddStream(dict_entries, data);
    }

    // The indirect object `num` of the newest document; valid while the fixture lives.
    plx::SDF::Indirect* Get(int num) {
        if (m_stale) {
            PdfBuilder file = m_builder;
            const int pages = file.Add("<< /Type /Pages /Kids [] /Count 0 >>");
            const int root =
                file.Add("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
            m_files.push_back(
                std::make_unique<PdfFile>(file.Build("/Root " + std::to_string(root) + " 0 R")));
            m_stale = false;
        }
        return m_files.back()->Doc().GetSDFDoc().GetObj(static_cast<uint32_t>(num));
    }

private:
    PdfBuilder m_builder;
    bool m_stale = true;
    std::vector<std::unique_ptr<PdfFile>> m_files;
};

} // namespace plx::test
