#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "PDF/PageIterator.h"

namespace plx {
class UString;
}
namespace plx::SDF {
class DocImpl;
class Obj;
class SDFDoc;
} // namespace plx::SDF

namespace plx::PDF {

// A PDF document as the page layer and the front end see it: owns one low-level document
// (an SDFLinarDoc over a memory-mapped file), which owns its implementation, its input and
// every object; destroying the PDFDoc destroys the whole chain. Pages, nodes and iterators
// handed out borrow from the document and stay valid while it lives.
class PDFDoc {
public:
    // Opens the file at `path`, repairing damaged structure, and restores a lost /Root.
    // Raises what mapping the file raises ("File does not exist.", "Unknown Exception
    // while trying to open file.") and what reading raises when even repair fails.
    explicit PDFDoc(const UString& path);
    PDFDoc(const PDFDoc&) = delete;
    PDFDoc& operator=(const PDFDoc&) = delete;
    ~PDFDoc();

    SDF::SDFDoc& GetSDFDoc() const { return *mp_doc; }
    SDF::DocImpl& GetDocImpl() const;

    // The catalog's /Pages. Raises "Doc root not found" without a catalog and the object
    // model's missing-key error without /Pages.
    SDF::Obj* GetPages() const;
    static SDF::Obj* GetPages(SDF::DocImpl& doc);
    // The /Count of the page tree truncated to 32 bits (saturating); 1 when it is missing.
    // A /Count that is not a number raises.
    int32_t GetPageCount() const;
    PageIterator PageBegin() const;
    PageIterator PageEnd() const;
    // The iterator at 1-based page `page_num`, equal to PageEnd when there is no such page.
    PageIterator GetPageIterator(uint32_t page_num) const;
    // The page that GetPageIterator(page_num) stands at, none when it gives PageEnd; cheaper
    // than the iterator on a deep tree, whose path the iterator copies.
    std::optional<Page> GetPage(uint32_t page_num) const;
    // The catalog's /OCProperties /OCGs array, or null.
    SDF::Obj* GetOCGs() const;

    // Brings form-field appearances up to date when the form sets /NeedAppearances, in
    // memory only. Never raises from the regeneration itself.
    void RefreshFieldAppearances();
    // When the trailer's /Root is missing or is no dictionary (null, another kind, or an
    // object that cannot be read), points it to the first catalog object (a dictionary with
    // /Type /Catalog and a /Pages dictionary); objects that cannot be read are passed over,
    // and without any catalog the trailer stays as it is. Run by the constructor.
    void RepairRoot();

private:
    std::unique_ptr<SDF::SDFDoc> mp_doc;
};

} // namespace plx::PDF
