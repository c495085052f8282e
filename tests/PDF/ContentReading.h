#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PDF/ContentDoc.h"
#include "PDF/Element.h"
#include "PDF/ElementReader.h"
#include "PDF/Quillo.h"
#include "SDF/DocImpl.h"

namespace plx::test {

// Content tests read real fonts (the standard 14 come from the built-in resources), so the
// library runs for the whole suite.
class ContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Quillo::Initialize(); }
    static void TearDownTestSuite() { Quillo::Terminate(); }

    // Opens the page with `content` and `resources` and begins reading it.
    void Read(const std::string& content, const std::string& resources = "<< >>",
              const std::string& page_extra = "", const std::string& catalog_extra = "") {
        m_doc.Open(content, resources, page_extra, catalog_extra);
        m_reader.Begin(m_doc.Page());
    }
    // As Read, with the document recording issues.
    void ReadRecording(const std::string& content, const std::string& resources = "<< >>") {
        m_doc.Open(content, resources);
        m_doc.Doc().GetDocImpl().SetIssueLevel(3);
        m_reader.Begin(m_doc.Page());
    }
    bool HasIssue(int32_t code) {
        return m_doc.Doc().GetDocImpl().GetIssueRecorder().HasIssue(code);
    }

    // The types of the remaining elements of the current level; `each` sees every element.
    std::vector<PDF::Element::Type> Types(const std::function<void(PDF::Element&)>& each = {}) {
        std::vector<PDF::Element::Type> types;
        while (PDF::Element* el = m_reader.Next()) {
            types.push_back(el->GetType());
            if (each) each(*el);
        }
        return types;
    }
    // Adds `count` forms, each drawing the next (as /N), and an empty one they end with;
    // answers the first form's number.
    int AddFormChain(int count) {
        const int first = m_doc.Next();
        for (int i = 0; i < count; ++i)
            m_doc.AddStream("/Subtype /Form /Resources << /XObject << /N " +
                                std::to_string(first + i + 1) + " 0 R >> >>",
                            "/N Do");
        m_doc.AddStream("/Subtype /Form", "");
        return first;
    }
    // The next element, which must exist.
    PDF::Element& NextElement() {
        PDF::Element* el = m_reader.Next();
        if (!el) throw std::runtime_error("no element");
        return *el;
    }

    ContentDoc m_doc;
    PDF::ElementReader m_reader;
};

} // namespace plx::test
