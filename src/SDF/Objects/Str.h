#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "SDF/Objects/Obj.h"

namespace plx::SDF {

// A PDF string (kind code 4): any bytes, NUL included, with no encoding of its own.
// Written in the literal form with escapes, or in hexadecimal when the owning document
// writes hexadecimal strings or encrypts what it saves. A free-standing string (no
// owner) is always written literally.
class Str final : public Obj {
public:
    Str(const uint8_t* bytes, size_t length);
    // The bytes of a NUL-terminated text, without the NUL.
    explicit Str(const char* text);
    // The bytes [first, first + length).
    Str(const char* first, size_t length);

    Type GetType() const override { return e_string; }
    void Accept(ObjVisitor& visitor) override;
    Obj* Clone() const override;
    void Write(Filters::FilterWriter& writer) override;
    bool IsString() const override { return true; }
    const uint8_t* GetBuffer() const override {
        return m_bytes.empty() ? nullptr : reinterpret_cast<const uint8_t*>(m_bytes.data());
    }
    UString GetAsPDFText() const override;
    void SetString(const UString& text) override;
    void SetString(const uint8_t* bytes, size_t length) override;
    size_t Size() const override { return m_bytes.size(); }
    // Only the kind code is fed: strings of any content hash alike.
    uint32_t Hash() const override;

    // Writes the bytes in the literal form "(...)" with escapes.
    static void WriteLiteral(Filters::FilterWriter& writer, const uint8_t* bytes, size_t length);

private:
    // A string's short-buffer form keeps the bytes of most content-stream strings (a word or
    // a piece of one) in the object, so that they cost no allocation of their own.
    std::string m_bytes;
};

} // namespace plx::SDF
