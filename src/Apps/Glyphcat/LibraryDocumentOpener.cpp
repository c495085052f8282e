/*
 * Open raises an exception for every path and returns no document.
 */
#include "Apps/Glyphcat/LibraryDocumentOpener.h"

#include "Common/Exception.h"

namespace glyphcat {

std::unique_ptr<ConversionDocument> LibraryDocumentOpener::Open(const std::string& path) {
    PLX_RAISE("Not Implemented");
}

} // namespace glyphcat
