#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/UString.h"
#include "PDF/Content/ContentNote.h"
#include "PDF/Rect.h"

namespace plx::PDF {
class TextExtractor;
}

namespace glyphcat {

struct AppOptions;

// What the conversion loop needs of one opened document and of the text extractor made
// for it. The library's document and extractor stand behind it; tests put a scripted
// document in its place. Page operations act on the page last found with FindPage.
// Failures raise plx::Common::Exception (or a standard exception), which the loop reports.
class ConversionDocument {
public:
    enum PageState { e_found, e_not_found, e_null };

    // The numbers of the page-information line.
    struct PageInfo {
        double width = 0, height = 0;
        plx::PDF::Rect media_box, crop_box;
        int32_t rotation = 0; // code 0 to 3
    };

    virtual ~ConversionDocument() = default;

    // Installs the document's security handler and tries the empty password; false when
    // the document cannot be opened so.
    virtual bool InitSecurityHandler() = 0;
    // Tries `password` with the standard security handler; false when it does not open.
    virtual bool InitStdSecurityHandler(const plx::UString& password) = 0;
    virtual void RefreshFieldAppearances() = 0;
    // The page count the catalog claims (/Count of the page-tree root).
    virtual int32_t GetPageCount() = 0;
    // The number of leaves the page tree really has, counting at most `limit`.
    virtual int32_t CountPageLeaves(int32_t limit) = 0;

    virtual PageState FindPage(int32_t page_num) = 0;
    virtual PageInfo GetPageInfo() = 0;

    // Runs the document's text extractor on the current page; `clip` may be null, `flags`
    // is a set of plx::PDF::TextExtractor::ProcessingFlags. The extractor answered holds
    // the page's result until the next BeginText or the document's end.
    virtual const plx::PDF::TextExtractor& BeginText(const plx::PDF::Rect* clip,
                                                     uint32_t flags) = 0;
    // Writes the text runs of the current page through WriteOutput; the content reader's
    // notes on the page come back.
    virtual std::vector<plx::PDF::ContentNote> WriteTextRuns(AppOptions& opts) = 0;
};

// Opens documents from paths (bytes as the file system takes them); raises when the file
// cannot be read as PDF.
class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    virtual std::unique_ptr<ConversionDocument> Open(const std::string& path) = 0;
};

} // namespace glyphcat
