/*
 * Keeps a name's text behind a single pointer and writes it in PDF syntax. Assign shares a text
 * found in NameTable and copies anything else to the heap; before freeing, the table is asked
 * again whether it holds the pointer, so no ownership flag is needed. Comparing, cloning, writing
 * and hashing stop at the first zero byte.
 */
#include "SDF/Objects/Name.h"

#include <array>
#include <cstring>

#include "Filters/FilterWriter.h"
#include "SDF/Objects/NameTable.h"
#include "SDF/Objects/ObjHasher.h"
#include "SDF/Objects/ObjVisitor.h"

namespace plx::SDF {

namespace {

// Bytes written as themselves in a name: 33 to 126 except the delimiters, '#' and '%'.
constexpr std::array<bool, 256> MakeRegularTable() {
    std::array<bool, 256> t{};
    for (int c = 33; c <= 126; ++c) t[c] = true;
    for (char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '#', '%'})
        t[static_cast<uint8_t>(c)] = false;
    return t;
}
constexpr std::array<bool, 256> kRegular = MakeRegularTable();

} // namespace

Name::Name(PredefinedName id) : mp_text(NameTable::GetText(id)) {}

Name::Name(const char* text, size_t length) : mp_text(nullptr) {
    Assign(text, length);
}

Name::Name(const char* text) : mp_text(nullptr) {
    Assign(text, std::strlen(text));
}

Name::~Name() {
    ReleaseText();
}

// Overwrites the pointer without freeing the earlier text, so callers must have saved or released
// that first.
void Name::Assign(const char* text, size_t length) {
    int32_t slot = NameTable::Lookup(text, length);
    if (slot != NameTable::kNone) {
        mp_text = NameTable::GetText(static_cast<uint32_t>(slot));
        return;
    }
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    mp_text = copy;
}

void Name::ReleaseText() {
    if (mp_text && !NameTable::Contains(mp_text)) delete[] mp_text;
    mp_text = nullptr;
}

bool Name::IsPredefined() const {
    return NameTable::Contains(mp_text);
}

bool Name::SameText(const Name& other) const {
    if (mp_text == other.mp_text) return true;
    // Two different table texts never match; any other pair compares its bytes.
    if (IsPredefined() && other.IsPredefined()) return false;
    return std::strcmp(mp_text, other.mp_text) == 0;
}

void Name::Accept(ObjVisitor& visitor) {
    visitor.VisitName(*this);
}

Obj* Name::Clone() const {
    // Goes through Assign again: a predefined text stays shared, an owned one gets its own copy,
    // so either name may be deleted first.
    return new Name(mp_text, std::strlen(mp_text));
}

void Name::Write(Filters::FilterWriter& writer) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    writer.WriteUChar('/');
    // Read as unsigned bytes, since values above 127 could otherwise become negative table
    // indexes. The text "A B" is written "/A#20B", the space being 0x20.
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(mp_text); *p; ++p) {
        if (kRegular[*p]) {
            writer.WriteUChar(*p);
        } else {
            writer.WriteUChar('#');
            writer.WriteUChar(kHex[*p >> 4]);
            writer.WriteUChar(kHex[*p & 15]);
        }
    }
}

void Name::SetName(const char* text) {
    // The new text may be our own: copy it in before the old one goes.
    const char* old = mp_text;
    // Must be asked before the pointer is reset, as the answer depends on where it points.
    bool owned_old = !IsPredefined();
    mp_text = nullptr;
    Assign(text, std::strlen(text));
    if (owned_old) delete[] old;
    SetModified(true, nullptr);
}

uint32_t Name::Hash() const {
    ObjHasher h;
    // The kind code goes in first, so the hash input is more than the bare text bytes.
    h.AddWord(e_name);
    h.AddBytes(mp_text, std::strlen(mp_text));
    return h.Digest();
}

} // namespace plx::SDF
