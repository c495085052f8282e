#pragma once

#include "Apps/Glyphcat/ConversionDocument.h"

namespace glyphcat {

// Opens documents through the PDF library for the program itself.
class LibraryDocumentOpener : public DocumentOpener {
public:
    // Raises "Not Implemented" while the library offers no PDF document to open.
    std::unique_ptr<ConversionDocument> Open(const std::string& path) override;
};

} // namespace glyphcat
