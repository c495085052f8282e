/*
 * Keeps decoded object streams by object number, so that repeated loads decode each only once
 * while it is kept. A lookup hits only if the entry's value has the same address as when read;
 * else the stream is read anew and queued as newest. Map, queue and byte total must change
 * together.
 */
#include "SDF/Read/ObjStmCache.h"

#include <algorithm>

#include "SDF/Objects/Indirect.h"
#include "SDF/Read/ObjStmParser.h"

namespace plx::SDF {

const ObjStmIndex& ObjStmCache::Get(Indirect& stm, DocImpl& doc) {
    const uint32_t num = stm.GetObjNum();
    const Obj* value = stm.Resolve(false);
    auto found = m_indexes.find(num);
    if (found != m_indexes.end() && found->second->stream == value) return *found->second;

    std::unique_ptr<ObjStmIndex> index = ObjStmParser::ReadIndex(stm, doc);
    index->stream = value;
    // Reading may have loaded other object streams (a /Length kept in one) meanwhile.
    Erase(num);
    // Erase has already taken out an older index of this number, so its bytes do not count against
    // the new one.
    while (!m_order.empty() && m_bytes + index->bytes.size() > kBudget) {
        auto oldest = m_indexes.find(m_order.front());
        m_bytes -= oldest->second->bytes.size();
        m_indexes.erase(oldest);
        m_order.pop_front();
    }
    m_bytes += index->bytes.size();
    m_order.push_back(num);
    return *(m_indexes[num] = std::move(index));
}

void ObjStmCache::Erase(uint32_t num) {
    auto found = m_indexes.find(num);
    if (found == m_indexes.end()) return;
    m_bytes -= found->second->bytes.size();
    m_indexes.erase(found);
    m_order.erase(std::find(m_order.begin(), m_order.end(), num));
}

void ObjStmCache::Clear() {
    m_indexes.clear();
    m_order.clear();
    m_bytes = 0;
}

} // namespace plx::SDF
