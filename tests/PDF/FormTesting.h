#pragma once

#include <gtest/gtest.h>

#include <string>

#include "PDF/WriterTesting.h"
#include "SDF/Objects/Obj.h"

namespace plx::test {

// Form tests: a one-page document (ContentDoc) whose objects from 5 on are the test's own
// field and widget dictionaries, with the catalog's /AcroForm given as text; the builder,
// writer and decoding of the writer tests serve the appearance tests.
class FormTest : public WriterTest {
protected:
    // Opens the document; `acroform` is the catalog's /AcroForm value ("" for none).
    void Open(const std::string& acroform, const std::string& content = "",
              const std::string& resources = "<< >>", const std::string& page_extra = "") {
        m_doc.Open(content, resources, page_extra, acroform.empty() ? "" : "/AcroForm " + acroform);
    }
    SDF::Obj* Obj(int num) { return m_doc.Obj(static_cast<uint32_t>(num)); }
    static std::string Ref(int num) { return std::to_string(num) + " 0 R"; }
};

} // namespace plx::test
