/*
 * Answers page-to-number and number-to-page requests for one document by keeping two independent
 * positions in its page tree. GetIndex advances a numbering walk and records each page it passes,
 * while GetPage and GetPageIterator share a separate cursor. One registered identifier decides
 * whether both are still valid, and a stale one resets them together. Requests run under m_mutex,
 * which the private helpers expect to be held already.
 */
#include "PDF/PageNumberCache.h"

#include "PDF/PDFDoc.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SkipPagesCacheIdentifier.h"

namespace plx::PDF {

namespace {

// Pages are known by their dictionary, whether asked through a reference or directly.
const SDF::Obj* KeyOf(SDF::Obj* page) {
    return page->Resolve();
}

} // namespace

PageNumberCache& PageNumberCache::Of(SDF::DocImpl& doc) {
    std::lock_guard<std::mutex> guard(doc.GetLayerMutex());
    if (!doc.GetPageCache()) doc.SetPageCache(std::make_unique<PageNumberCache>(doc));
    return static_cast<PageNumberCache&>(*doc.GetPageCache());
}

PageNumberCache::PageNumberCache(SDF::DocImpl& doc) : m_doc(doc) {}

PageNumberCache::~PageNumberCache() = default;

bool PageNumberCache::IsCurrent() {
    return mp_identifier && mp_identifier->GetRoot() &&
           !m_doc.GetCacheInvalidator().IsStale(mp_identifier.get());
}

void PageNumberCache::Restart(SDF::Obj* pages) {
    m_numbers.clear();
    m_walk_started = false;
    m_cursor.reset();
    auto identifier = std::make_unique<SDF::SkipPagesCacheIdentifier>(pages);
    m_doc.GetCacheInvalidator().Register(identifier.get());
    // Stored last: if registering raises, the stale identifier stays in place and the next request
    // restarts again.
    mp_identifier = std::move(identifier);
}

uint32_t PageNumberCache::GetIndex(SDF::Obj* page) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const SDF::Obj* key = KeyOf(page);
    const bool current = IsCurrent();
    if (current) {
        if (auto it = m_numbers.find(key); it != m_numbers.end()) return it->second;
    } else {
        m_numbers.clear();
    }

    SDF::Obj* pages = PDFDoc::GetPages(m_doc);
    if (!current) Restart(pages);
    // The /Pages node itself answers 1 without starting the walk.
    if (key == KeyOf(pages)) {
        m_numbers[key] = 1;
        return 1;
    }
    if (!m_walk_started) {
        SDF::Obj* count = pages->FindObj(SDF::e_Count);
        const int32_t n = count ? SDF::ToInt32(count->GetNumber()) : 0;
        m_walk = PageIterator(pages, n != 0 ? 1 : 0);
        m_walk_started = true;
    }
    while (!m_walk.IsEnd()) {
        const SDF::Obj* current_page = KeyOf(m_walk.Current().GetSDFObj());
        const auto number = static_cast<uint32_t>(m_walk.GetPageNumber());
        // emplace keeps the first number, so a dictionary listed as pages 2 and 5 stays 2.
        m_numbers.emplace(current_page, number);
        // Stepping on before returning lets the next request resume after this page: finding page
        // 3 leaves the walk at 4, and a later request for page 5 reads only 4 and 5.
        m_walk.increment();
        if (current_page == key) return number;
    }
    return 0;
}

PageIterator PageNumberCache::GetPageIterator(uint32_t page_num) {
    std::lock_guard<std::mutex> guard(m_mutex);
    return MoveCursor(page_num);
}

std::optional<Page> PageNumberCache::GetPage(uint32_t page_num) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const PageIterator& cursor = MoveCursor(page_num);
    if (cursor.IsEnd()) return std::nullopt;
    // The page is copied out before the guard releases the mutex, so another thread cannot move
    // the cursor meanwhile.
    return cursor.Current();
}

PageIterator& PageNumberCache::MoveCursor(uint32_t page_num) {
    SDF::Obj* pages = PDFDoc::GetPages(m_doc);
    if (!IsCurrent()) Restart(pages);
    if (m_cursor && m_cursor->GetRoot() == pages)
        m_cursor->Seek(page_num);
    else
        m_cursor.emplace(pages, page_num);
    return *m_cursor;
}

} // namespace plx::PDF
