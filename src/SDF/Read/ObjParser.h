#pragma once

#include <cstdint>

#include "SDF/Read/Parser.h"

namespace plx::SDF {

class DocImpl;
class Indirect;
class Obj;
struct ObjStmIndex;

// The document's object loader: parses the object an entry stands for, either stored
// directly in the file at the entry's offset ("n g obj", a value, then "endobj" or
// "stream") or kept in an object stream, whose index is read once and kept by the document.
//
// The document owns one ObjParser over its input (not owned) and uses it under its object
// lock; every load seeks first, so loads need no order. Strings are decrypted as they are
// lexed, with the numbers of the object header they belong to.
class ObjParser : public Parser {
public:
    ObjParser(DocImpl& doc, Filters::Filter* input);
    ~ObjParser() override;

    // Parses the value of `entry` and makes it the entry's value. Raises "Unknown object
    // type", "Bad obj stream", "Object header not found" and the parser's errors; the entry
    // then stays unloaded. A header that names another number counts as not found unless
    // `any_number`.
    void GetObj(Indirect& entry, bool any_number = false);
    // GetObj with any number, passing over the characters of its hexadecimal strings that
    // are not digits (a damaged byte in a date or an identifier would otherwise lose the
    // whole object, a catalog with it the document). False, the entry unloaded, when the
    // object still cannot be read.
    bool GetObjPassingBadHexDigits(Indirect& entry);
    // Loads, in one pass over the object stream `stm` (its entry, or the stream value a
    // repair found), each of its objects whose entry still names it and is not loaded.
    // With `rebuild` (during a repair, while the table is still being built) a reference to
    // a number the table does not hold yet gets a placeholder entry.
    void LoadCompressedObjects(Obj& stm, bool rebuild);
    // The index of the object stream whose entry is `stm` (a stream), read once and kept by
    // the document. Borrowed until the next index is read. Raises "Bad obj stream" when the
    // stream is already being read further up, and what reading it raises.
    const ObjStmIndex& IndexObjStm(Indirect& stm);

    // "R" inside a container: the entry of that number, or null when the file does not
    // define it. Other debris stands as null (NullForStrayKeyword).
    bool ContainerOperator(const char* keyword) override;
    void DecryptString(std::vector<uint8_t>& bytes) override;

    using Parser::GetObj;

private:
    void LoadFromObjStm(Indirect& entry);
    // Reads the object header at the entry's offset up to its keyword, recording the
    // issues of its layout (the document records issues).
    void ReadHeaderRecording(Indirect& entry);
    // After a value: skips the rest of its line and the line ends behind it; true when
    // the next line begins with "e" (the closing keyword on a line of its own).
    bool NextLineStartsWithE();
    // Makes the stream of the dictionary on the stack after the keyword "stream".
    void ReadStream(Indirect& entry, bool records);
    // Records `code` for the entry being loaded; callers test the issue level first.
    void AddObjIssue(int32_t code, const Indirect& entry);

    DocImpl& m_doc;
    uint32_t m_obj_num = 0;
    uint16_t m_gen_num = 0;
};

} // namespace plx::SDF
