/*
 * Turns object bodies into the bytes of a PDF file. Add and AddStream go through Set, which files
 * each object by number. Each build function has WriteObjects lay out the header and objects
 * afresh, then appends its own cross-reference data or none. WriteObjects also refills m_offsets
 * and m_gens, indexed by object number; the cross-reference entries and OffsetOf read them, so
 * OffsetOf speaks for the latest build only.
 */
#include "Support/PdfBuilder.h"

#include <algorithm>
#include <cstdio>

namespace plx::test {

PdfBuilder::PdfBuilder(std::string header) : m_header(std::move(header)) {}

int PdfBuilder::Add(const std::string& body) {
    const int num = m_next;
    Set(num, body);
    return num;
}

void PdfBuilder::Set(int num, const std::string& body, int gen) {
    // The entries stay sorted by number; adding after the last one (the usual case) costs
    // no search through the others, so that fixtures of many objects build quickly.
    Entry entry{num, gen,
                std::to_string(num) + " " + std::to_string(gen) + " obj\n" + body + "\nendobj\n"};
    const auto at = std::lower_bound(m_objects.begin(), m_objects.end(), num,
                                     [](const Entry& e, int n) { return e.num < n; });
    // A number already in use has its entry replaced, generation included, so each number occurs
    // once.
    if (at != m_objects.end() && at->num == num)
        *at = std::move(entry);
    else
        m_objects.insert(at, std::move(entry));
    // Never moves back: after Set(7) the next number is 8, and a later Set(3) leaves it at 8.
    m_next = std::max(m_next, num + 1);
}

// /Length counts `data` alone, not the line break added before endstream.
int PdfBuilder::AddStream(const std::string& dict_entries, const std::string& data) {
    return Add("<< " + dict_entries + (dict_entries.empty() ? "" : " ") + "/Length " +
               std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
}

std::string PdfBuilder::WriteObjects(std::string& out) const {
    out = m_header;
    // Relies on the sorted order. Objects 1 and 4 give size 5, with slots 0, 2 and 3 left at -1;
    // no objects give size 1, for entry 0.
    const int size = m_objects.empty() ? 1 : m_objects.back().num + 1;
    m_offsets.assign(static_cast<size_t>(size), -1);
    m_gens.assign(static_cast<size_t>(size), 0);
    for (const Entry& e : m_objects) {
        // Taken before the text is appended, so it points at the first digit of the object's
        // number.
        m_offsets[static_cast<size_t>(e.num)] = static_cast<int64_t>(out.size());
        m_gens[static_cast<size_t>(e.num)] = e.gen;
        out += e.text;
    }
    return std::to_string(size);
}

std::string PdfBuilder::Build(const std::string& trailer_entries) const {
    std::string out;
    const std::string size = WriteObjects(out);
    const size_t xref = out.size();
    out += "xref\n0 " + size + "\n";
    char line[32];
    for (size_t i = 0; i < m_offsets.size(); ++i) {
        // Each line must be exactly 20 bytes, line end included, because readers find an entry by
        // multiplying. Entry 0 heads the free list with generation 65535; unused numbers become
        // free entries too.
        if (i == 0 || m_offsets[i] < 0)
            std::snprintf(line, sizeof line, "%010d %05d f\r\n", 0, i == 0 ? 65535 : 0);
        else
            std::snprintf(line, sizeof line, "%010lld %05d n\r\n",
                          static_cast<long long>(m_offsets[i]), m_gens[i]);
        out += line;
    }
    out += "trailer\n<< /Size " + size + " " + trailer_entries + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::string PdfBuilder::BuildWithoutXRef() const {
    std::string out;
    WriteObjects(out);
    return out;
}

std::string PdfBuilder::BuildWithXRefStream(const std::string& trailer_entries) const {
    std::string out;
    WriteObjects(out);
    // The stream takes the first number past the objects: with objects 1 to 4 it is 5, and /Size
    // is 6.
    const int xref_num = static_cast<int>(m_offsets.size());
    const size_t xref = out.size();
    // Entries of /W [1 4 2]: type, offset, generation; the stream itself is the last entry.
    std::string data;
    // Writes seven bytes, high byte first: type 1, offset 300, generation 0 become 01 00 00 01 2C
    // 00 00.
    auto put = [&data](int type, int64_t field2, int field3) {
        data += static_cast<char>(type);
        for (int shift = 24; shift >= 0; shift -= 8)
            data += static_cast<char>((field2 >> shift) & 0xFF);
        data += static_cast<char>((field3 >> 8) & 0xFF);
        data += static_cast<char>(field3 & 0xFF);
    };
    for (size_t i = 0; i < m_offsets.size(); ++i) {
        if (m_offsets[i] < 0)
            put(0, 0, i == 0 ? 65535 : 0);
        else
            put(1, m_offsets[i], m_gens[i]);
    }
    // The stream starts where the objects end, so its own offset is known before it is written.
    put(1, static_cast<int64_t>(xref), 0);
    out += std::to_string(xref_num) + " 0 obj\n<< /Type /XRef /Size " +
           std::to_string(xref_num + 1) + " /W [1 4 2] " + trailer_entries + " /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// Before the first build the table is empty, so every number gives -1.
int64_t PdfBuilder::OffsetOf(int num) const {
    if (num < 0 || static_cast<size_t>(num) >= m_offsets.size()) return -1;
    return m_offsets[static_cast<size_t>(num)];
}

} // namespace plx::test
