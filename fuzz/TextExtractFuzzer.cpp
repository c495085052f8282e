// Opens arbitrary bytes as a document (repairing it when needed) and extracts the text of
// its first pages as the front end does: Begin with processing flags taken from the input,
// then every view of the result: plain text with and without dehyphenation, the lines and
// words with their boxes and styles, the word count and the XML form with every flag.
// Seeds are small pages of the engine's fixtures; the content streams are left uncompressed
// so that mutations reach the page walk.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/Rect.h"
#include "PDF/TextExtractor.h"
#include "SDF/DocImpl.h"
#include "fuzz/FuzzCommon.h"

namespace {

// Bounds the work on one input.
constexpr int kMaxPages = 4;

volatile double g_sink;

void ReadResult(const plx::PDF::TextExtractor& extractor) {
    double sum = extractor.GetWordCount();
    plx::UString text;
    extractor.GetAsText(text, false);
    sum += text.GetLength();
    extractor.GetAsText(text, true);
    sum += text.GetLength();
    for (auto line = extractor.GetFirstLine(); line.IsValid(); line = line.GetNextLine()) {
        const auto line_style = line.GetStyle();
        if (!line_style.IsEmpty()) sum += line_style.GetFontSize();
        for (auto word = line.GetFirstWord(); word.IsValid(); word = word.GetNextWord()) {
            const plx::PDF::Rect box = word.GetBBox();
            sum += box.x1 + box.y2 + word.GetStringLen();
            if (word.GetStringLen() > 0) sum += word.GetString()[0];
            const auto style = word.GetStyle();
            if (style.IsEmpty()) continue;
            sum += style.GetColor()[0];
            try {
                sum += style.GetFontName().GetLength() + style.IsSerif();
            } catch (const plx::Common::Exception&) {
                // A style whose text was read in no font raises "Bad font".
            }
        }
    }
    for (int32_t xml_flags : {0, 15}) {
        try {
            extractor.GetAsXML(text, xml_flags);
            sum += text.GetLength();
        } catch (const plx::Common::Exception&) {
        }
    }
    g_sink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > plx::fuzz::kMaxInputSize) return 0;
    plx::fuzz::StartLibraryOnce();
    // The last byte chooses the processing flags, so that every switch is reached.
    const int32_t flags = size > 0 ? data[size - 1] & 31 : 0;
    plx::fuzz::WithPDFDoc(data, size, [flags](plx::PDF::PDFDoc& doc) {
        plx::PDF::TextExtractor extractor;
        int pages = 0;
        for (plx::PDF::PageIterator it = doc.PageBegin(), end = doc.PageEnd();
             it != end && pages < kMaxPages; ++it, ++pages) {
            try {
                const plx::PDF::Rect clip(0, 0, 400, 600);
                extractor.Begin(it.Current(), pages % 2 ? &clip : nullptr, flags);
                ReadResult(extractor);
            } catch (const plx::Common::Exception&) {
                // A page that fails leaves the others to be read.
            }
        }
    });
    return 0;
}
