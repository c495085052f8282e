#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "SDF/CacheInvalidator.h"
#include "SDF/DocAttachment.h"

namespace plx::SDF {
class DocImpl;
class Name;
class Obj;
} // namespace plx::SDF

namespace plx::PDF {

class ParentChain;

// Which node of a document's page tree gives the entries that pages inherit (/Resources,
// /MediaBox, /CropBox, /Rotate), for pages whose /Parent chain runs long. A tree written
// as a chain, each node holding a page and the next node, is as deep as the document is
// long: looking up each page's entries along its whole chain would cost the square of
// that. Nodes are remembered by object number, never by address, and any change to the
// document forgets them all. Safe for use from several threads.
class InheritedEntries final : public SDF::DocAttachment {
public:
    // The steps along a chain taken before the record is used: ordinary trees never reach
    // it.
    static constexpr uint64_t kLongChain = 64;

    // The record of the document of `page`, made on first use; null for a page of no
    // document.
    static InheritedEntries* Of(SDF::Obj& page);

    explicit InheritedEntries(SDF::DocImpl& doc) : m_doc(doc) {}

    // The value of `key` met first along `chain` from its current node on (as a walk of
    // the whole chain finds it), null for none; moves `chain` along.
    SDF::Obj* Find(ParentChain& chain, const SDF::Name& key);

private:
    // With the mutex held: whether answers found as of the document's change count
    // `changes` may be kept (ChangeStamp::Admit).
    bool IsCurrent(uint64_t changes) {
        return m_changes.Admit(changes, [this] { m_holders.clear(); });
    }
    // The number of the node that holds `key` for `node` (0 for none); false when unknown.
    bool Recall(const std::string& key, uint32_t node, uint32_t& holder);

    SDF::DocImpl& m_doc;
    std::mutex m_mutex;
    // The document's change count the record holds for.
    SDF::ChangeStamp m_changes;
    // By key, then by node: the node that holds the key, 0 for none.
    std::unordered_map<std::string, std::unordered_map<uint32_t, uint32_t>> m_holders;
};

} // namespace plx::PDF
