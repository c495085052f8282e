#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "PDF/Annot.h"
#include "PDF/Quillo.h"
#include "PDF/ContentDoc.h"
#include "Filters/Filter.h"
#include "SDF/Objects/Name.h"
#include "Support/DecodeAll.h"
#include "Support/ParseObj.h"
#include "Support/TestDoc.h"

namespace plx::test {

// Annotation fixtures: dictionaries given as PDF text, either free-standing (Dict: no
// document, for the entries alone) or as objects of a one-page document (ContentDoc: page
// 3, the test's objects from 5 on), for what needs references or new streams.
class AnnotDoc {
public:
    // A free-standing dictionary, owned by the fixture.
    SDF::Obj* Dict(const std::string& text) {
        m_free = ParseObj(text);
        return m_free.get();
    }
    int Add(const std::string& body) { return m_doc.Add(body); }
    int AddStream(const std::string& entries, const std::string& data) {
        return m_doc.AddStream(entries, data);
    }
    void Open(const std::string& page_extra = "") { m_doc.Open("", "<< >>", page_extra); }
    SDF::Obj* Obj(int num) { return m_doc.Obj(static_cast<uint32_t>(num)); }
    ContentDoc& Doc() { return m_doc; }

private:
    std::unique_ptr<SDF::Obj> m_free;
    ContentDoc m_doc;
};

// Tests that make fonts start the library first.
class AnnotLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Quillo::Initialize(); }
    // The tests after these may need a process without the library.
    static void TearDownTestSuite() { Quillo::Terminate(); }
};

// The decoded content of the annotation's normal appearance with every carriage return
// shown as a line feed; "none" without an appearance.
inline std::string AppearanceText(const PDF::Annot& annot) {
    SDF::Obj* stream = annot.GetAppearance();
    if (!stream) return "none";
    const Bytes bytes = ReadToEnd(*stream->GetDecodedStream());
    std::string text(bytes.begin(), bytes.end());
    for (char& c : text)
        if (c == '\r') c = '\n';
    return text;
}

// The PDF syntax of an entry of `dict`, or "none".
inline std::string Entry(SDF::Obj* dict, const char* key) {
    SDF::Obj* value = dict->FindObj(SDF::Name(key));
    return value ? WriteToString(*value) : "none";
}

} // namespace plx::test
