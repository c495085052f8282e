#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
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

private:
    SDF::DocImpl& m_doc;
    std::mutex m_mutex;
    std::unordered_map<const SDF::Obj*, uint32_t> m_numbers;
    std::unique_ptr<SDF::SkipPagesCacheIdentifier> mp_identifier;
    PageIterator m_walk{nullptr, 0};
};

} // namespace plx::PDF
