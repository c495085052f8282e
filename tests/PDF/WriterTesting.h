#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Filters/Filter.h"
#include "PDF/ContentReading.h"
#include "PDF/ElementBuilder.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/ElementWriter.h"
#include "PDF/Content/ElementWriterImpl.h"
#include "PDF/Font.h"
#include "PDF/Content/GState.h"
#include "PDF/Content/GStateImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "Support/DecodeAll.h"

namespace plx::test {

// Content tests of the element builder and writer: a one-page document (ContentDoc) whose
// objects from 5 on are the test's own, a builder and a writer, and the decoded text of what
// the writer stored, with every carriage return shown as a line feed.
class WriterTest : public ContentTest {
protected:
    // Opens the document with `extra` objects added first (fonts, images, ...).
    void OpenDoc(const std::string& content = "", const std::string& resources = "<< >>",
                 const std::string& page_extra = "") {
        m_doc.Open(content, resources, page_extra);
    }
    SDF::SDFDoc& Sdf() { return m_doc.Doc().GetSDFDoc(); }
    // Adds a Type 0 font with Identity-H codes (two bytes each) and answers its number.
    int AddCompositeFont() {
        const int descriptor =
            m_doc.Add("<< /Type /FontDescriptor /FontName /Wide /Flags 4 /FontBBox [0 -200 1000 "
                      "800] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>");
        const int descendant =
            m_doc.Add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Wide /DW 500 "
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
                      ">> /FontDescriptor " +
                      std::to_string(descriptor) + " 0 R >>");
        return m_doc.Add("<< /Type /Font /Subtype /Type0 /BaseFont /Wide /Encoding /Identity-H "
                         "/DescendantFonts [" +
                         std::to_string(descendant) + " 0 R] >>");
    }
    // A font handle on object `num` of the document.
    PDF::Font FontAt(int num) { return PDF::Font(m_doc.Obj(num)); }

    static std::string Decoded(SDF::Obj* stream) {
        auto filter = stream->GetDecodedStream();
        const Bytes bytes = ReadToEnd(*filter);
        std::string text(bytes.begin(), bytes.end());
        for (char& c : text)
            if (c == '\r') c = '\n';
        return text;
    }
    // How often `what` occurs in `content` (overlapping occurrences counted).
    static size_t Count(const std::string& content, const std::string& what) {
        size_t n = 0;
        for (size_t at = content.find(what); at != std::string::npos;
             at = content.find(what, at + 1))
            ++n;
        return n;
    }
    // Writes a new stream of the document with `write` and answers its decoded text.
    std::string Write(const std::function<void()>& write) {
        m_writer.Begin(Sdf());
        write();
        m_stream = m_writer.End();
        return Decoded(m_stream);
    }
    void Put(PDF::Element* element) { m_writer.WriteElement(*element); }
    // A run of the text's bytes in the current font.
    PDF::Element* Run(const char* text, double adjustment = 0) {
        PDF::Element* el = m_builder.CreateTextRun(reinterpret_cast<const uint8_t*>(text),
                                                   static_cast<uint32_t>(std::strlen(text)));
        if (adjustment != 0) {
            // The pen moves past the adjustment as it does for a TJ number.
            el->SetPosAdjustment(adjustment);
            el->UpdateTextMetrics();
        }
        return el;
    }
    PDF::GState& State() { return *m_builder.GetElement().GetGState(); }

    PDF::ElementBuilder m_builder;
    PDF::ElementWriter m_writer;
    SDF::Obj* m_stream = nullptr;
};

} // namespace plx::test
