#pragma once

#include <cstdint>
#include <vector>

#include "SDF/Read/Parser.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF::Fnt {

class CMapStm;
class CMapTable;

// Reads a CMap program: pulls objects from the PDF lexer up to each keyword and acts on the
// keywords itself. The sections begincidchar, begincidrange, beginbfchar and beginbfrange
// fill the CMap's table (every entry between a section's begin and end keyword counts,
// whatever the section's count said), `usecmap` sets the parent through the CMap factory,
// and "/WMode 1 def" selects vertical writing; every other keyword drops its operands.
// Code lengths come from the mappings alone: codespace ranges are not read.
//
// The parser does not own its input. It is used once, by one thread.
class CMapStmParser : public SDF::Parser {
public:
    CMapStmParser(SDF::DocBase* doc, Filters::Filter* input);

    // Reads the whole program into `cmap` (its table, parent and writing mode) and answers
    // true at its end. Raises plx::Common::Exception on a malformed section ("Invalid
    // CMap: ..."), on operands of the wrong kind, and CMap::CMapNotFoundExc when `usecmap`
    // names a CMap that the resources lack.
    bool ParseCMap(CMapStm& cmap);

private:
    enum class Section { e_cidchar, e_cidrange, e_bfchar, e_bfrange };
    struct SectionKeywords {
        Section kind;
        const char* begin;
        const char* end;
        const char* end_condition;
        const char* operand_message;
        const char* end_message;
    };
    static const SectionKeywords kSections[4];
    // The section that `keyword` begins, or null.
    static const SectionKeywords* FindSection(const char* keyword);

    // Reads the operands up to the next keyword; the keyword is then the current token.
    void ReadOperands();
    void ReadSection(const SectionKeywords& section, CMapTable& table);
    // The code length (1 to 4) and value of a source code string.
    uint32_t SourceCode(size_t index, int& length);
    // The UTF-16 units of a destination string (big-endian pairs; an odd last byte is a
    // unit of its own), into m_units; raises on an empty string or another kind of object.
    void DestinationUnits(const SDF::Obj& obj);

    std::vector<uint32_t> m_units; // reused for every destination
};

} // namespace plx::PDF::Fnt
