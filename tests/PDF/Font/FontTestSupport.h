#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Filters/ExtBufInputFilter.h"
#include "FontSupport/SystemFontFixture.h"
#include "FontSupport/SystemFontLocator.h"
#include "PDF/Quillo.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/SDFDoc.h"

namespace plx::test {

// The bytes of a font program of tests/data/Font (written by tools/make_test_fonts.py).
inline std::string ReadFontFixture(const std::string& name) {
    std::ifstream in(std::string(PLX_TEST_DATA_DIR) + "/Font/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A document opened from PDF bytes held in memory (PdfBuilder output).
class MemoryDoc {
public:
    explicit MemoryDoc(std::string bytes) : m_bytes(std::move(bytes)) {
        m_doc = std::make_unique<SDF::SDFDoc>(std::make_unique<Filters::ExtBufInputFilter>(
            reinterpret_cast<const uint8_t*>(m_bytes.data()), m_bytes.size()));
    }
    SDF::SDFDoc& Doc() { return *m_doc; }
    // Object `num` (its Indirect entry).
    SDF::Obj* Obj(uint32_t num) { return m_doc->GetObj(num); }

private:
    std::string m_bytes;
    std::unique_ptr<SDF::SDFDoc> m_doc;
};

// Font tests run with the library initialised: fonts open their programs on the
// process-wide FreeType library and take standard-font data from the built-in resources.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override { Quillo::Initialize(); }
    void TearDown() override { Quillo::Terminate(); }
};

// Font tests whose system fonts are the fixture fonts (FixtureFontLocator): Arial is Glyph
// Test Sans, drawn on a 2048-unit em.
class FixtureFontTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        FontSupport::SetSystemFontLocator(FixtureFontLocator());
    }
    void TearDown() override {
        FontSupport::SetSystemFontLocator(nullptr);
        LibraryTest::TearDown();
    }
};

} // namespace plx::test
