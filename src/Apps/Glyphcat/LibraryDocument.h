#pragma once

#include "Apps/Glyphcat/ConversionDocument.h"

namespace glyphcat {

// Opens documents through the PDF library for the program itself: each becomes a
// LibraryDocument (kept inside LibraryDocument.cpp), the PDF library's document with the one
// text extractor that serves its pages.
class LibraryDocumentOpener : public DocumentOpener {
public:
    // Opens the file as a PDF document; raises when it cannot be read even by repair.
    std::unique_ptr<ConversionDocument> Open(const std::string& path) override;
};

} // namespace glyphcat
