#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "SDF/Objects/Dict.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "Support/DecodeAll.h"
#include "Support/TestDoc.h"

namespace plx::test {

// The file of a stream test document: stream objects appended one after the other, each
// remembered by where its data begins.
class StreamFile {
public:
    // Appends object `num` as "<num> 0 obj\n<< >>\nstream\n", `data` and `tail`; returns
    // the offset of the data's first byte.
    uint64_t Append(uint32_t num, const std::string& data,
                    const std::string& tail = "\nendstream\nendobj\n") {
        m_text += std::to_string(num) + " 0 obj\n<< >>\nstream\n";
        const uint64_t offset = m_text.size();
        m_text += data + tail;
        return offset;
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text = "%PDF-1.7\n";
};

// Makes object `num` of `doc` a stream read from the document's file at `offset`.
inline plx::SDF::Indirect* AddFileStream(TestDoc& doc, uint32_t num, uint64_t offset,
                                         std::unique_ptr<plx::SDF::Dict> dict = nullptr) {
    if (!dict) dict = std::make_unique<plx::SDF::Dict>();
    return doc.Add(num, new plx::SDF::FileStream(std::move(dict), offset, num, 0, false));
}

// Every byte a filter delivers.
inline std::string ReadAllText(plx::Filters::Filter& filter) {
    return std::string(AsText(ReadToEnd(filter)));
}

} // namespace plx::test
