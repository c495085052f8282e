#include "SDF/Read/ObjHeaderIndex.h"

#include <cstring>

#include "Filters/Filter.h"
#include "Filters/FilterReader.h"
#include "SDF/Objects/CharClass.h"
#include "SDF/Read/XRefTable.h"

namespace plx::SDF {
namespace {

// A token of the file as far as a header needs it: where it starts, whether it is a whole
// number, and whether only white space separates it from the token before.
struct Token {
    uint64_t start = 0;
    uint64_t value = 0;
    bool number = false;
    bool after_space = false;
};

} // namespace

ObjHeaderIndex::ObjHeaderIndex(Filters::Filter& input) {
    Filters::FilterReader reader(&input);
    reader.Seek(0, Filters::Filter::e_begin);
    // The two tokens before the current one, and the current one as it is read.
    Token before2, before1, current;
    char text[4] = {};
    size_t length = 0; // of the current token; 0 between tokens
    bool space = true; // only white space since the last token
    uint64_t at = 0;
    const auto end_token = [&] {
        if (length == 3 && std::memcmp(text, "obj", 3) == 0 && before1.number && before2.number &&
            current.after_space && before1.after_space &&
            before2.value < XRefTable::kMaxRebuildObjNum && before2.value > 0)
            m_offsets[static_cast<uint32_t>(before2.value)] = before2.start;
        before2 = before1;
        before1 = current;
        length = 0;
    };
    for (int c = reader.Get(); c != -1; c = reader.Get(), ++at) {
        const auto byte = static_cast<uint8_t>(c);
        if (CharClass::IsWhite(byte) || CharClass::IsDelimiter(byte)) {
            if (length) end_token();
            if (!CharClass::IsWhite(byte)) {
                // A delimiter is a token of its own as far as headers go: it parts numbers.
                before2 = before1;
                before1 = Token{};
                space = false;
            } else {
                space = true;
            }
            continue;
        }
        if (!length) {
            current = Token{at, 0, true, space};
            space = false;
        }
        if (length < sizeof text) text[length] = static_cast<char>(byte);
        ++length;
        if (current.number && byte >= '0' && byte <= '9' && length <= 10)
            current.value = current.value * 10 + static_cast<uint64_t>(byte - '0');
        else
            current.number = false;
    }
    if (length) end_token();
}

uint64_t ObjHeaderIndex::Find(uint32_t num) const {
    const auto it = m_offsets.find(num);
    return it == m_offsets.end() ? UINT64_MAX : it->second;
}

} // namespace plx::SDF
