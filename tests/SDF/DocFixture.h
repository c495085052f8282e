#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Filters/MemoryFilter.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/SDFDoc.h"
#include "Support/DecodeAll.h"

namespace plx::test {

// An input over a copy of `bytes`.
inline std::unique_ptr<plx::Filters::Filter> MemoryInput(const std::string& bytes) {
    auto input = std::make_unique<plx::Filters::MemoryFilter>(bytes.size(), true);
    if (!bytes.empty()) std::memcpy(input->GetBuffer(), bytes.data(), bytes.size());
    return input;
}

// Opens `bytes` as a document that records issues at `issue_level`.
inline std::unique_ptr<plx::SDF::DocImpl> OpenDoc(const std::string& bytes, int32_t issue_level = 0,
                                                  bool check_root = false) {
    return std::make_unique<plx::SDF::DocImpl>(nullptr, MemoryInput(bytes), check_root,
                                               issue_level);
}

// The issue codes the document has recorded, ascending.
inline std::vector<int32_t> IssueCodes(plx::SDF::DocImpl& doc) {
    std::vector<int32_t> codes;
    for (const auto& issue : doc.GetIssueRecorder().GetIssues()) codes.push_back(issue.first);
    return codes;
}

// The decoded bytes of stream object `num`.
inline std::string StreamText(plx::SDF::DocImpl& doc, uint32_t num) {
    auto filter = doc.GetObj(num)->GetDecodedStream();
    return std::string(AsText(ReadToEnd(*filter)));
}

// The offset written after the last "startxref" of a file.
inline int64_t StartXRef(const std::string& pdf) {
    const size_t at = pdf.rfind("startxref");
    return std::stoll(pdf.substr(at + 9));
}

// An incremental update appended to `base`: the objects (number and body), a classic
// section listing them, and a trailer with `trailer_entries` and /Prev to `prev`.
struct UpdateObj {
    int num;
    std::string body;
};
inline std::string AppendUpdate(const std::string& base, const std::vector<UpdateObj>& objects,
                                const std::string& trailer_entries, int64_t prev) {
    std::string out = base;
    std::vector<int64_t> offsets;
    for (const UpdateObj& o : objects) {
        offsets.push_back(static_cast<int64_t>(out.size()));
        out += std::to_string(o.num) + " 0 obj\n" + o.body + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 1\n0000000000 65535 f\r\n";
    char line[32];
    for (size_t i = 0; i < objects.size(); ++i) {
        out += std::to_string(objects[i].num) + " 1\n";
        std::snprintf(line, sizeof line, "%010lld 00000 n\r\n", static_cast<long long>(offsets[i]));
        out += line;
    }
    out += "trailer\n<< " + trailer_entries + " /Prev " + std::to_string(prev) +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// The bytes of one cross-reference stream entry with /W [1 4 2].
inline std::string XRefStmEntry(int type, int64_t field2, int field3) {
    std::string data;
    data += static_cast<char>(type);
    for (int shift = 24; shift >= 0; shift -= 8)
        data += static_cast<char>((field2 >> shift) & 0xFF);
    data += static_cast<char>((field3 >> 8) & 0xFF);
    data += static_cast<char>(field3 & 0xFF);
    return data;
}

// An unfiltered cross-reference stream object with /W [1 4 2] holding `data`.
inline std::string XRefStmObject(int num, const std::string& dict_entries,
                                 const std::string& data) {
    return std::to_string(num) + " 0 obj\n<< /Type /XRef /W [1 4 2] " + dict_entries + " /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
}

// The text of an unfiltered object stream holding `objects` (number, value).
inline std::string ObjStmBody(const std::vector<UpdateObj>& objects,
                              const std::string& extra_entries = "") {
    std::string pairs;
    std::string values;
    for (const UpdateObj& o : objects) {
        pairs += std::to_string(o.num) + " " + std::to_string(values.size()) + " ";
        values += o.body + "\n";
    }
    const std::string data = pairs + values;
    return "<< /Type /ObjStm /N " + std::to_string(objects.size()) + " /First " +
           std::to_string(pairs.size()) + " " + extra_entries + " /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A file of `header`, the catalog (object 1, written as `catalog`) and object stream 5
// (written as `stm_body`, holding objects 2, 3 and 4), listed by a cross-reference stream.
inline std::string ObjStmFile(const std::string& stm_body,
                              const std::string& catalog = "<< /Type /Catalog >>",
                              const std::string& header = "%PDF-1.7\n") {
    std::string pdf = header;
    const int64_t off1 = pdf.size();
    pdf += "1 0 obj\n" + catalog + "\nendobj\n";
    const int64_t off5 = pdf.size();
    pdf += "5 0 obj\n" + stm_body + "\nendobj\n";
    const int64_t xref = pdf.size();
    const std::string data = XRefStmEntry(0, 0, 65535) + XRefStmEntry(1, off1, 0) +
                             XRefStmEntry(2, 5, 0) + XRefStmEntry(2, 5, 1) + XRefStmEntry(2, 5, 2) +
                             XRefStmEntry(1, off5, 0) + XRefStmEntry(1, xref, 0);
    pdf += XRefStmObject(6, "/Size 7 /Root 1 0 R", data) + "startxref\n" + std::to_string(xref) +
           "\n%%EOF\n";
    return pdf;
}

} // namespace plx::test
