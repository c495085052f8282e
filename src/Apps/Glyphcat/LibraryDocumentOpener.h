#pragma once

#include "Apps/Glyphcat/ConversionDocument.h"

namespace glyphcat {

// Opens documents through the PDF library for the program itself.
class LibraryDocumentOpener : public DocumentOpener {
public:
    // Opens the file as a PDF document; raises when it cannot be read even by repair.
    std::unique_ptr<ConversionDocument> Open(const std::string& path) override;
};

} // namespace glyphcat
