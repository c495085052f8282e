#include "SDF/Read/XRefTable.h"

#include <algorithm>
#include <utility>

#include "Common/Exception.h"
#include "SDF/Objects/Indirect.h"

namespace plx::SDF {

namespace {

// The table's entries are deleted only where no other thread reaches them: the values go
// without taking the document's lock for each entry.
void DeleteValue(Indirect* entry) {
    if (!entry) return;
    delete entry->GetLoadedValue();
    entry->ForgetValue();
}

} // namespace

XRefTable::~XRefTable() {
    Clear();
}

Indirect* XRefTable::GetEntry(size_t num) {
    if (num < m_main.size()) return m_main[num];
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_pending[num - m_main.size()];
}

Indirect* XRefTable::Find(size_t num) {
    if (num < m_main.size()) return m_main[num];
    std::lock_guard<std::mutex> guard(m_mutex);
    const size_t index = num - m_main.size();
    return index < m_pending.size() ? m_pending[index] : nullptr;
}

Indirect* XRefTable::Insert(size_t num, std::unique_ptr<Indirect> entry) {
    PLX_VERIFY(num < m_main.size() && !m_main[num], "The cross-reference slot is not free");
    m_main[num] = entry.release();
    return m_main[num];
}

void XRefTable::MergePending() {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_pending.empty()) return;
    m_main.insert(m_main.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
}

void XRefTable::Resize(size_t count) {
    PLX_VERIFY(count <= kMaxSize, "Cross-reference table is too large");
    MergePending();
    for (size_t i = count; i < m_main.size(); ++i) DeleteValue(m_main[i]);
    for (size_t i = count; i < m_main.size(); ++i) delete m_main[i];
    m_main.resize(count, nullptr);
}

void XRefTable::Grow(size_t count) {
    if (count <= m_main.size()) return;
    PLX_VERIFY(count <= kMaxSize, "Cross-reference table is too large");
    // A jump leaves a quarter more room: a trailer or cross-reference stream names objects
    // near the top (its /Root, /Info) before its /Size is read, and each such step would
    // otherwise copy the whole vector into fresh memory once more.
    if (count > m_main.capacity())
        m_main.reserve(std::min(kMaxSize, std::max(count + count / 4, 2 * m_main.capacity())));
    Resize(count);
}

void XRefTable::GrowForRebuild(uint32_t num) {
    if (num < m_main.size()) return;
    PLX_VERIFY_AS(num < kMaxRebuildObjNum, "obj_num<1048576", "Bad obj num");
    Grow(static_cast<size_t>(num) + 1);
}

void XRefTable::Reserve(size_t count) {
    PLX_VERIFY(count <= kMaxSize, "Cross-reference table is too large");
    MergePending();
    m_main.reserve(count);
}

Indirect* XRefTable::Append(std::unique_ptr<Indirect> entry) {
    MergePending();
    m_main.push_back(entry.get());
    return entry.release();
}

size_t XRefTable::AppendPending(std::unique_ptr<Indirect> entry) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_pending.push_back(entry.get());
    entry.release();
    return m_main.size() + m_pending.size() - 1;
}

void XRefTable::SwapSlots(size_t a, size_t b) {
    std::swap(m_main.at(a), m_main.at(b));
}

void XRefTable::Clear() {
    MergePending();
    // Values first: they hold pointers to entries.
    for (Indirect* entry : m_main) DeleteValue(entry);
    for (Indirect* entry : m_main) delete entry;
    m_main.clear();
}

} // namespace plx::SDF
