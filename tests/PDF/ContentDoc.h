#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PdfFile.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "Support/PdfBuilder.h"

namespace plx::test {

// A document of one page for content-reading tests: 1 the catalog, 2 the page tree, 3 the
// page, 4 its content stream, and the test's own objects from 5 on, numbered in the order
// they are added. Open writes and opens the file.
class ContentDoc {
public:
    // The number the next object will get.
    int Next() const { return 5 + static_cast<int>(m_objects.size()); }
    int Add(const std::string& body) {
        m_objects.push_back({body, "", false});
        return Next() - 1;
    }
    int AddStream(const std::string& dict_entries, const std::string& data) {
        m_objects.push_back({dict_entries, data, true});
        return Next() - 1;
    }

    // The file's bytes.
    std::string Build(const std::string& content, const std::string& resources = "<< >>",
                      const std::string& page_extra = "",
                      const std::string& catalog_extra = "") const {
        PdfBuilder b;
        b.Set(1, "<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
        b.Set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        b.Set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                 "/Resources " +
                     resources + " " + page_extra + " >>");
        b.AddStream("", content);
        for (const Object& o : m_objects) {
            if (o.stream)
                b.AddStream(o.body, o.data);
            else
                b.Add(o.body);
        }
        return b.Build("/Root 1 0 R");
    }
    void Open(const std::string& content, const std::string& resources = "<< >>",
              const std::string& page_extra = "", const std::string& catalog_extra = "") {
        m_file = std::make_unique<PdfFile>(Build(content, resources, page_extra, catalog_extra));
    }

    PDF::PDFDoc& Doc() { return m_file->Doc(); }
    PDF::Page Page() { return PDF::Page(Obj(3)); }
    SDF::Obj* Obj(uint32_t num) { return m_file->Doc().GetSDFDoc().GetObj(num); }

private:
    struct Object {
        std::string body;
        std::string data;
        bool stream;
    };
    std::vector<Object> m_objects;
    std::unique_ptr<PdfFile> m_file;
};

} // namespace plx::test
