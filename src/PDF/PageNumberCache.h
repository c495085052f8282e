#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "PDF/PageIterator.h"
#include "SDF/DocAttachment.h"

namespace plx::SDF {
class DocImpl;
class Obj;
class SkipPagesCacheIdentifier;
} // namespace plx::SDF

namespace plx::PDF {

// The page numbers of one document, found incrementally: the tree is numbered only as far
// as the requests so far needed, and the next request goes on from there, so asking for
// every page in order costs one walk in all. A change to the page tree's nodes, reported by
// the document's cache invalidator, restarts the numbering. The document owns the cache;
// pages are remembered by identity and borrowed.
class PageNumberCache final : public SDF::DocAttachment {
public:
    // The cache of `doc`, made on first use.
    static PageNumberCache& Of(SDF::DocImpl& doc);

    explicit PageNumberCache(SDF::DocImpl& doc);
    ~PageNumberCache() override;

    // The 1-based number of `page`, 0 when the tree does not hold it. Raises when the
    // document has no catalog or /Pages, and what walking a damaged tree raises.
    uint32_t GetIndex(SDF::Obj* page);
    // The iterator at 1-based page `page_num` of /Pages, equal to what a new iterator at
    // that number gives (the end iterator when there is no such page). A request for a
    // later page than the one before goes on from where that one stopped, so converting
    // the pages of a document in ascending order walks its tree once in all. Raises what
    // PDFDoc::GetPages and the walk raise.
    PageIterator GetPageIterator(uint32_t page_num);
    // The page of 1-based number `page_num` as GetPageIterator gives it, none when there is
    // no such page, without a copy of the iterator: its path is as long as the tree is deep,
    // and a tree written as a chain is as deep as the document is long.
    std::optional<Page> GetPage(uint32_t page_num);

private:
    // Whether the numbers and positions kept still describe the page tree.
    bool IsCurrent();
    // Forgets every number and position and watches `pages` from now on.
    void Restart(SDF::Obj* pages);
    // Moves the cursor to page `page_num`; the mutex is held.
    PageIterator& MoveCursor(uint32_t page_num);

    SDF::DocImpl& m_doc;
    std::mutex m_mutex;
    std::unordered_map<const SDF::Obj*, uint32_t> m_numbers;
    std::unique_ptr<SDF::SkipPagesCacheIdentifier> mp_identifier;
    // How far GetIndex has numbered the tree; not started after a restart.
    PageIterator m_walk{nullptr, 0};
    bool m_walk_started = false;
    // Where GetPageIterator last stopped.
    std::optional<PageIterator> m_cursor;
};

} // namespace plx::PDF
