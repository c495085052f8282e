#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "Common/Exception.h"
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
    // true at its end; a program of more mappings than the table takes (CMapTable::IsFull)
    // is read up to the table's room, raising "Invalid CMap: more mappings than are kept"
    // once that part is kept. A damaged program is read past its faults, each costing what it
    // spoils (an entry, a token, a section's end keyword), and the first is raised once the
    // program is read, `cmap` holding the table of the well-formed mappings:
    // plx::Common::Exception on a malformed section ("Invalid CMap: ..."), on operands of
    // the wrong kind, and CMap::CMapNotFoundExc when `usecmap` names a CMap that the
    // resources lack.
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

    // Faults of a damaged program after which reading stops.
    static constexpr uint32_t kMaxFaults = 256;
    // The operands read at a time: a longer section is entered in parts of this many (a
    // whole number of entries of two and of three operands), so that the operands of a
    // section without end take no more memory than its entries.
    static constexpr size_t kMaxOperands = 6 * 1024;

    static bool IsPairs(const SectionKeywords& section) {
        return section.kind == Section::e_cidchar || section.kind == Section::e_bfchar;
    }
    // Runs `step`; when it raises, keeps the first fault of the program (ParseCMap raises it
    // once the program is read) and answers false.
    template <class Step> bool Guard(Step&& step) {
        try {
            step();
            return true;
        } catch (const Common::Exception&) {
            if (!m_fault) m_fault = std::current_exception();
            ++m_faults;
            return false;
        }
    }

    // Reads the operands up to the next keyword, which is then the current token, or up to
    // kMaxOperands of them: false when the stack filled before a keyword came.
    bool ReadOperands();
    // Passes over the rest of the current line, where a token could not be read: a CMap
    // program gives an entry a line.
    void SkipLine();
    void ReadProgram(CMapStm& cmap, CMapTable& table);
    // Reads a section's entries up to its end keyword. False when another keyword ended it
    // unclosed (the end of the program, endcmap or a section's begin): that keyword is then
    // the current token, still to be acted on.
    bool ReadSection(const SectionKeywords& section, CMapTable& table);
    // Enters the entries of the operand stack in order; a malformed entry is a fault and
    // is passed over.
    void AddEntries(const SectionKeywords& section, CMapTable& table);
    // Enters the entry at operand `index`; raises when it is malformed.
    void AddEntry(const SectionKeywords& section, size_t index, CMapTable& table);
    // The code length (1 to 4) and value of a source code string.
    uint32_t SourceCode(size_t index, int& length);
    // The UTF-16 units of a destination string (big-endian pairs; an odd last byte is a
    // unit of its own), into m_units; raises on an empty string or another kind of object.
    void DestinationUnits(const SDF::Obj& obj);

    std::vector<uint32_t> m_units; // reused for every destination
    std::exception_ptr m_fault;    // the program's first fault
    uint32_t m_faults = 0;
};

} // namespace plx::PDF::Fnt
