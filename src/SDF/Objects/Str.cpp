/*
 * Keeps a string's raw bytes and turns them into the forms the rest of the program needs: decoded
 * text, a copy, or the syntax of a saved file. Both setters replace the bytes and then mark the
 * object modified. Writing asks the owning document, if there is one, whether to encrypt or to use
 * hexadecimal, and otherwise falls through to the escaped literal form.
 */
#include "SDF/Objects/Str.h"

#include <cstring>
#include <vector>

#include "Common/UString.h"
#include "Filters/FilterWriter.h"
#include "SDF/DocBase.h"
#include "SDF/Objects/ObjHasher.h"
#include "SDF/Objects/ObjVisitor.h"

namespace plx::SDF {

Str::Str(const uint8_t* bytes, size_t length)
    : m_bytes(reinterpret_cast<const char*>(bytes), length) {}

Str::Str(const char* text) : Str(reinterpret_cast<const uint8_t*>(text), std::strlen(text)) {}

Str::Str(const char* first, size_t length) : Str(reinterpret_cast<const uint8_t*>(first), length) {}

void Str::Accept(ObjVisitor& visitor) {
    visitor.VisitStr(*this);
}

// Reads through data(), not GetBuffer(), which answers null for an empty string.
Obj* Str::Clone() const {
    return new Str(m_bytes.data(), m_bytes.size());
}

void Str::SetString(const uint8_t* bytes, size_t length) {
    // `bytes` may point into our own buffer.
    std::string copy(reinterpret_cast<const char*>(bytes), length);
    // The old bytes go only once the copy exists, so a failed allocation leaves the string as it
    // was.
    m_bytes.swap(copy);
    SetModified(true, nullptr);
}

UString Str::GetAsPDFText() const {
    if (m_bytes.empty()) return UString();
    return UString(m_bytes.data(),
                   static_cast<int32_t>(m_bytes.size()), UString::e_pdftext);
}

void Str::SetString(const UString& text) {
    // The first call, without a buffer, only asks for the size; the second fills the vector.
    std::vector<uint8_t> bytes(text.ToPDFTextBuffer(nullptr, 0));
    if (!bytes.empty()) text.ToPDFTextBuffer(bytes.data(), bytes.size());
    m_bytes.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    SetModified(true, nullptr);
}

void Str::WriteLiteral(Filters::FilterWriter& writer, const uint8_t* bytes, size_t length) {
    writer.WriteUChar('(');
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = bytes[i];
        switch (c) {
        case '(':
        case ')':
        case '\\':
            writer.WriteUChar('\\');
            writer.WriteUChar(c);
            break;
        case 8:
            writer.WriteBuffer("\\b", 2);
            break;
        case 9:
            writer.WriteBuffer("\\t", 2);
            break;
        case 10:
            writer.WriteBuffer("\\n", 2);
            break;
        case 12:
            writer.WriteBuffer("\\f", 2);
            break;
        // A raw carriage return inside a literal would be read back as a line feed, so it has to
        // be escaped.
        case 13:
            writer.WriteBuffer("\\r", 2);
            break;
        default:
            if (c >= 32 && c <= 126) {
                writer.WriteUChar(c);
            } else {
                // Three octal digits are written even for small values, so that a digit that
                // follows is not taken into the escape: byte 1 before '2' gives \0012. Byte 233
                // gives 3, 5 and 1, that is \351.
                writer.WriteUChar('\\');
                writer.WriteUChar(static_cast<uint8_t>('0' + (c >> 6)));
                writer.WriteUChar(static_cast<uint8_t>('0' + ((c >> 3) & 7)));
                writer.WriteUChar(static_cast<uint8_t>('0' + (c & 7)));
            }
        }
    }
    writer.WriteUChar(')');
}

void Str::Write(Filters::FilterWriter& writer) {
    if (DocBase* doc = GetDocBase()) {
        // Encryption is tested before the hexadecimal setting and wins over it. It works on a
        // copy, so the string in memory keeps its plain bytes, and the length written is that of
        // the encrypted copy.
        if (doc->EncryptsWrittenStrings()) {
            std::vector<uint8_t> encrypted(m_bytes.begin(), m_bytes.end());
            doc->EncryptWrittenString(GetObjNum(), GetGenNum(), encrypted);
            writer.WriteUChar('<');
            writer.WriteHex(encrypted.data(), encrypted.size());
            writer.WriteUChar('>');
            return;
        }
        if (doc->WritesHexStrings()) {
            writer.WriteUChar('<');
            writer.WriteHex(GetBuffer(), m_bytes.size());
            writer.WriteUChar('>');
            return;
        }
    }
    WriteLiteral(writer, GetBuffer(), m_bytes.size());
}

// Changing the bytes leaves the hash as it is; telling two strings apart takes a comparison of
// their contents.
uint32_t Str::Hash() const {
    ObjHasher h;
    h.AddWord(e_string);
    return h.Digest();
}

} // namespace plx::SDF
