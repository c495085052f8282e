/*
 * Entries are numbered through the main vector and then on through the pending one, so an entry
 * keeps its number when MergePending moves it to the end of the main vector. Whatever resizes the
 * main vector merges first, since a changed size would shift the numbers of entries still pending.
 */
#include "SDF/XRefTable.h"

#include "Common/Exception.h"
#include "SDF/Indirect.h"

namespace plx::SDF {

namespace {

void DeleteValue(Indirect* entry) {
    if (!entry) return;
    delete entry->Resolve(false);
    // Leaves the entry without a pointer to the value just deleted.
    entry->SetObj(nullptr, false);
}

} // namespace

XRefTable::~XRefTable() {
    Clear();
}

Indirect*& XRefTable::GetEntry(size_t num) {
    if (num < m_main.size()) return m_main[num];
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_pending[num - m_main.size()];
}

Indirect* XRefTable::Find(size_t num) {
    if (num < m_main.size()) return m_main[num];
    std::lock_guard<std::mutex> guard(m_mutex);
    // With 10 main slots, number 12 is pending index 2, which exists only from the third pending
    // entry on.
    const size_t index = num - m_main.size();
    return index < m_pending.size() ? m_pending[index] : nullptr;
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
    // Both loops start at `count`, so they do nothing when the table grows.
    for (size_t i = count; i < m_main.size(); ++i) DeleteValue(m_main[i]);
    for (size_t i = count; i < m_main.size(); ++i) delete m_main[i];
    m_main.resize(count, nullptr);
}

void XRefTable::Grow(size_t count) {
    if (count > m_main.size()) Resize(count);
}

void XRefTable::Reserve(size_t count) {
    PLX_VERIFY(count <= kMaxSize, "Cross-reference table is too large");
    MergePending();
    m_main.reserve(count);
}

void XRefTable::Append(Indirect* entry) {
    MergePending();
    m_main.push_back(entry);
}

size_t XRefTable::AppendPending(Indirect* entry) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_pending.push_back(entry);
    return m_main.size() + m_pending.size() - 1;
}

void XRefTable::Clear() {
    MergePending();
    // Values first: they hold pointers to entries.
    for (Indirect* entry : m_main) DeleteValue(entry);
    for (Indirect* entry : m_main) delete entry;
    m_main.clear();
}

} // namespace plx::SDF
