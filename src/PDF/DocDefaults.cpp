/*
 * Builds a fallback font and a fallback page on first request and keeps each in the document for
 * later calls. Both functions follow the same path: take the layer lock, look for the stored
 * entry, otherwise fill a dictionary, append it to the cross-reference table and store the entry.
 * The lock is a plain std::mutex, so neither function may be called by a thread that already holds
 * it.
 */
#include "PDF/DocDefaults.h"

#include <memory>
#include <mutex>

#include "SDF/Objects/Dict.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"

namespace plx::PDF {

namespace {

// A new entry holding `dict` (adopted), numbered after every entry of the table. The
// dictionary is filled before it is adopted, so the document does not count as modified.
SDF::Indirect* AppendDictEntry(SDF::DocImpl& doc, SDF::Obj* dict, uint8_t type) {
    auto entry = std::make_unique<SDF::Indirect>(&doc, dict, 0, 0, 0, type, false);
    // The pointer is taken before the move, because the object number is known only once the table
    // has accepted the entry.
    SDF::Indirect* raw = entry.get();
    raw->SetObjNum(static_cast<uint32_t>(doc.GetXRef().AppendPending(std::move(entry))));
    return raw;
}

} // namespace

SDF::Indirect* DefaultFontResource(SDF::DocImpl& doc) {
    std::lock_guard<std::mutex> guard(doc.GetLayerMutex());
    // Test and creation share one lock; otherwise two threads could both find nothing and append
    // two fonts.
    if (!doc.GetDefaultFont()) {
        SDF::Obj* font = new SDF::Dict();
        font->PutName(SDF::e_Type, SDF::e_Font);
        font->PutName(SDF::e_Subtype, SDF::e_Type1);
        font->PutName(SDF::e_BaseFont, SDF::e_Helvetica);
        font->PutName(SDF::e_Encoding, SDF::e_WinAnsiEncoding);
        doc.SetDefaultFont(AppendDictEntry(doc, font, SDF::Indirect::e_free));
    }
    return doc.GetDefaultFont();
}

SDF::Indirect* CreatePageDict(SDF::DocImpl& doc) {
    std::lock_guard<std::mutex> guard(doc.GetLayerMutex());
    if (!doc.GetPageTemplate()) {
        SDF::Obj* page = new SDF::Dict();
        page->PutName(SDF::e_Type, SDF::e_Page);
        page->PutRect(SDF::e_MediaBox, 0, 0, 612, 792);
        SDF::Obj* resources = page->PutDict(SDF::e_Resources);
        SDF::Obj* procset = resources->PutArray(SDF::e_ProcSet);
        for (const char* name : {"PDF", "Text", "ImageB", "ImageC", "ImageI"})
            procset->PushBackName(name);
        doc.SetPageTemplate(AppendDictEntry(doc, page, SDF::Indirect::e_in_use));
    }
    return doc.GetPageTemplate();
}

} // namespace plx::PDF
