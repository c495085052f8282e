#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Filters/FilterReader.h"
#include "SDF/Read/FlatArray.h"

namespace plx::Filters {
class Filter;
}

namespace plx::SDF {

class DocBase;
class Number;
class Obj;

// The lexer of PDF syntax: object sections of the file, object streams, content streams,
// CMaps and calculator functions all go through it.
//
// GetObj reads one token from the input. A token that denotes an object (number, name,
// string, array, dictionary, true, false, null) becomes a new Obj pushed on the operand
// stack; any other token (a keyword or operator, a lone closing delimiter, or the empty
// token at the end of the input) is left in the token buffer for the caller.
//
// Ownership: the parser does not own its input filter. The operand stack owns every object
// on it except Indirect objects, which belong to their document; callers that remove an
// object from the stack take it over (TakeTop, TakeAt). The token buffer is reused for
// every token: views of it (GetToken) are valid until the next read.
//
// A parser whose operands live only until its caller clears the stack (a content stream's,
// cleared before every operator) may keep its numbers in a store of its own
// (UseNumberStore): they are then made without the heap and belong to the parser, which
// hands out a Number of their own to whoever takes one (TakeTop, TakeAt, a container).
//
// Subclasses specialise three hooks: ContainerOperator sees every keyword met inside an
// array or dictionary (the object parsers turn "R" into a reference there), DecryptString
// may rewrite the bytes of every string before its object is made, and ContinueInput may
// carry a string on into a further input (the next part of a content stream).
//
// A parser is used by one thread at a time and takes no lock.
class Parser {
public:
    // Arrays and dictionaries may be nested at most gl_max_levels - 1 deep.
    static constexpr int32_t gl_max_levels = 1000;
    // Bound on the operand stack: far above what real files hold between two operators,
    // low enough that a stream of numbers cannot exhaust memory (a few kilobytes of Flate
    // data can decode to gigabytes).
    static constexpr size_t kMaxOperands = size_t(1) << 24;

    // A parser without input; install one with SetInput before reading.
    explicit Parser(DocBase* doc = nullptr);
    // A parser reading `input` (not owned) from its current position.
    Parser(DocBase* doc, Filters::Filter* input);
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    // Deletes the objects left on the operand stack (not the Indirects) and leaves the
    // filter alone.
    virtual ~Parser();

    // Asked when a keyword (NUL-terminated; empty at the end of the input) turns up inside
    // an array or a dictionary. True means the hook consumed it (usually pushing an object
    // in its place) and the container goes on; false ends the container.
    virtual bool ContainerOperator(const char* keyword);
    // Sees the bytes of every string just read, before its Str is made; may rewrite (and
    // resize) them in place.
    virtual void DecryptString(std::vector<uint8_t>& bytes);
    // Asked when the input ends inside a string. True means the hook put the input that
    // continues it in place (SetInput), so that the string is read on there; false, the
    // default, leaves the string cut, which raises.
    virtual bool ContinueInput();

    // Reads one token. True: an object was pushed. False: the token (GetToken) is not an
    // object; nothing was pushed, except that an array closed early by a keyword that the
    // hook refused is pushed before false is returned with that keyword as the token.
    // Raises plx::Common::Exception on malformed syntax; the objects pushed before the
    // failure stay on the stack until the caller clears it.
    bool GetObj();
    // Reads the next token into the token buffer without interpreting it.
    void ReadToken();

    // Push an object (taken over) or a new Number. A full stack (m_max_operands) raises
    // "Too many operands"; the object is then deleted unless it is an Indirect.
    void Push(Obj* obj);
    void PushNumber(double value);
    // Removes the top operand and deletes it unless it is an Indirect; nothing happens on
    // an empty stack.
    void Pop();
    void ClearStack();
    // Removes every operand but the top `keep` ones, deleting them as Pop does.
    void DropOldestOperands(size_t keep);
    // Removes the top operand and hands it over (null on an empty stack).
    Obj* TakeTop();
    // Hands the operand at `index` over, leaving null in its place.
    Obj* TakeAt(size_t index);

    // Empties the token and the stack, gives the unread part of the window back to the
    // filter and flushes it; the next read starts at the filter's position.
    void Reset();
    // Finds the file header within the first 4096 bytes, stores its text in the document
    // and positions the reader just behind it. Raises "Header not found".
    void SkipHeader();
    // Reads a byte, skipping one CR, LF or CR LF first; -1 at the end of the input.
    int GetSkipEOL();
    // The same, but the returned byte is left unread.
    int PeekSkipEOL();

    // Replaces the input (not owned) between two tokens; the window of the old input is
    // dropped without being consumed.
    void SetInput(Filters::Filter* input) { m_stream.SetFilter(input); }
    Filters::FilterReader& GetReader() { return m_stream; }
    DocBase* GetDoc() const { return mp_doc; }

    // The current token: after a keyword its bytes and a NUL; after a name or a string its
    // bytes (no NUL). Valid until the next read.
    const char* GetToken() const { return reinterpret_cast<const char*>(m_token.data()); }
    const std::vector<uint8_t>& GetTokenBytes() const { return m_token; }
    std::vector<Obj*>& GetOperandStack() { return m_operand_stack; }
    int32_t GetNestingLevel() const { return m_max_nesting; }

    // Looks for a header ("%", letters, "-", digits, ".", digits) in `data`; on success
    // `begin` and `end` delimit it. A header longer than `max_len` bytes, or one that runs
    // to the end of `data`, is not accepted. Shared with the cross-reference reader, which
    // allows longer headers.
    static bool FindHeader(const uint8_t* data, size_t size, size_t max_len, size_t& begin,
                           size_t& end);

protected:
    // Numbers of up to this many operands at once come from the store; more come from the
    // heap.
    static constexpr size_t kStoredNumbers = 64;
    // Keeps the numbers pushed from now on in the parser's store (see the class comment).
    void UseNumberStore();

    // Reads a number that lies wholly in the reader's window at the next token (white space
    // before it skipped) and pushes it; false, having read nothing but white space, when the
    // next token is no such number.
    bool PushNumberInWindow();

    // Interprets the token just read as GetObj does.
    bool ObjFromToken();
    bool LexName();
    bool LexNumber();
    // The bytes of the string whose opening delimiter was just read, into the token.
    void LexLiteralString();
    void LexHexString();
    // Arrays and dictionaries. A container that would pass the nesting limit makes every
    // container of the read end at once, leaving their elements on the stack, and the
    // outermost raises "Exceeds maximum nesting level".
    bool LexArray();
    bool LexDict();
    // Drops the damaged keys (no name) among the operands of a dictionary from `first` on,
    // keeping every entry that can still be read.
    void DropDamagedKeys(size_t first);
    // Settles the debris among the operands of a dictionary from `first` on: each one stands
    // as the null value of the key before it, or is passed over, whichever keeps the most
    // entries behind it whole (null on a tie); debris where a key stands is passed over.
    void PlaceDebris(size_t first);

    enum ArrayRead {
        e_array_flat,        // the array is in the FlatArray; nothing was pushed
        e_array_flat_part,   // the FlatArray holds the next of its elements; more follow
        e_array_pushed,      // the array was pushed as an object (GetObj's true)
        e_array_closed_early // closed by a keyword left as the token (GetObj's false);
                             // pushed, unless read on by ReadFlatArrayOn
    };
    // Reads the array whose "[" was just read. One of nothing but strings and numbers goes
    // into `flat` (cleared first) and makes no object; any other element turns it into the
    // object GetObj would have pushed, with the same issues, hooks and errors. The
    // operand bound counts the flat elements as if they were on the stack: an array that
    // reaches it before any other element gives its first part (e_array_flat_part), and
    // ReadFlatArrayOn reads the rest. After an error the elements read flat are not on the
    // stack and the token may differ.
    ArrayRead LexFlatArray(FlatArray& flat);
    // Reads on an array that gave e_array_flat_part, adding its next elements to `flat` (not
    // cleared) up to the operand bound (e_array_flat_part again), its "]" (e_array_flat) or
    // a keyword that the hook refuses (e_array_closed_early, nothing pushed). Only a text
    // array is that long: elements other than strings and numbers are read and dropped.
    ArrayRead ReadFlatArrayOn(FlatArray& flat);
    // Pushes the array object that `flat` stands for.
    void PushFlatArray(const FlatArray& flat);

    // For the object readers' ContainerOperator: a keyword that is debris inside an object
    // (a damaged byte, a mangled "R", a stray ")", a "]" in a dictionary) is pushed as null,
    // with an issue, true, so that the rest of the object is still read (in a dictionary
    // PlaceDebris settles it); false for one that may end an object whose closing bracket
    // is missing (the file's structure keywords, another delimiter, the input's end).
    bool NullForStrayKeyword(const char* keyword);
    // True when the two operands on top of the stack are numbers of their own (not read
    // through a reference): what a reference's "R" follows.
    bool TopTwoAreNumbers() const;

    // Records an issue code in the document when it records issues.
    void AddIssue(int32_t code);
    int32_t IssueLevel() const;

    // Layout checks of the file readers, made only while issues are recorded. Each looks
    // at the bytes right behind the current token and consumes at most one space.
    // True when exactly one space and then a decimal digit follow.
    bool OneSpaceThenDigit();
    // True when exactly one space and then the byte `c` follow.
    bool OneSpaceThen(int c);
    // True when a CR or an LF follows (not consumed).
    bool AtEOL();

    std::vector<Obj*> m_operand_stack;
    Filters::FilterReader m_stream;
    // The document the objects belong to, or none: used for issue recording and the
    // header text; subclasses resolve references through it.
    DocBase* mp_doc;
    std::vector<uint8_t> m_token;
    int32_t m_max_nesting = 0;
    size_t m_max_operands = kMaxOperands;
    // A hexadecimal string passes over a character that is not a digit (with an issue)
    // rather than raise "Bad String": set only, by a PassingBadHex, to read once more an
    // object that the string made unreadable (ObjParser::GetObjPassingBadHexDigits).
    bool m_pass_bad_hex = false;
    // Sets m_pass_bad_hex to `pass` while it lives, whichever way the reading ends.
    class PassingBadHex {
    public:
        PassingBadHex(Parser& parser, bool pass) : m_parser(parser) {
            m_parser.m_pass_bad_hex = pass;
        }
        ~PassingBadHex() { m_parser.m_pass_bad_hex = false; }
        PassingBadHex(const PassingBadHex&) = delete;
        PassingBadHex& operator=(const PassingBadHex&) = delete;

    private:
        Parser& m_parser;
    };
    // Set by the readers of a file's objects: a stray ")" inside an array or a dictionary,
    // and a lone ">" inside a dictionary, are debris (NullForStrayKeyword) rather than raise
    // "')' is not matched" or "'<<' is not matched"; a dictionary whose last key has no
    // value keeps the entries before it rather than raise.
    bool m_debris_as_null = false;
    // Number tokens read so far that are no number (each read as 0): a reader whose
    // numbers place objects tells damage from a real 0 by it.
    size_t m_bad_numbers = 0;

private:
    std::vector<size_t> m_pair_order; // scratch of LexDict, kept for its capacity
    // Set while the containers around one that passed the nesting limit end.
    bool m_nesting_passed = false;
    // The nesting at which the current read of objects began: 0, or that of the container
    // whose keyword a hook is reading objects for (OfferKeyword).
    int32_t m_read_nesting = 0;
    // Stack places of the debris pushed inside the containers being read; a container
    // forgets its own when it is made.
    std::vector<size_t> m_debris;
    // Scratch of PlaceDebris, kept for its capacity.
    std::vector<uint8_t> m_debris_marks;
    std::vector<uint64_t> m_debris_costs;
    // The number store: its slots, and how many of them are handed out since the stack
    // was last empty.
    std::unique_ptr<Number[]> mp_numbers;
    size_t m_numbers_used = 0;

    bool IsStoredNumber(const Obj* obj) const;
    // `obj` as an object of its own: a stored number is copied.
    Obj* Own(Obj* obj);
    // Deletes an operand taken off the stack, unless it is not the stack's to delete: an
    // indirect reference (the document's) or a number of the store (its slot is free again
    // once the stack is empty).
    void Release(Obj* obj);
    // Gives the stack's operands from `first` on objects of their own (a container is made
    // of them).
    void OwnOperands(size_t first);
    // Debris inside an object's container: a null in its place, with an issue; a
    // dictionary settles it when it is made (PlaceDebris).
    void PushDebris();
    // Forgets the debris pushed from stack place `first` on.
    void ForgetDebris(size_t first);
    // The value of a number token of `n` bytes at `p`; a bad one is 0 and recorded.
    double NumberFromBytes(const uint8_t* p, size_t n);

    // Skips white space and comments; false at the end of the input.
    bool SkipWhiteSpace();
    // Skips a comment body up to and including its CR or LF.
    void SkipComment();
    // Appends the regular bytes that follow to the token (up to the length cap).
    void ReadRegular();
    // The value of a number token (NUL-terminated); a bad one is 0 and recorded.
    double NumberFromText(const char* text);
    void PushString();
    // At a container past the nesting limit, or one around it: false, which ends the
    // container, or at the outermost container of the read the raise of the limit.
    bool PassNestingLimit();
    // Offers the keyword in the token to ContainerOperator.
    bool OfferKeyword();
    // Reads elements up to "]" on top of those from `first`; `token_read`: the current
    // token is the next element, not yet interpreted.
    bool ReadArrayElements(size_t first, bool token_read);
    // Replaces the operands from `first` by one array of them.
    void PushArray(size_t first);
    // The elements of a flat array up to its end or the operand bound; `passing_others`:
    // other elements are dropped (ReadFlatArrayOn) rather than make an object array.
    ArrayRead ReadFlatElements(FlatArray& flat, bool passing_others);
    // Adds the string just read to `flat`.
    void AddFlatString(FlatArray& flat);
    void PushFlatElements(const FlatArray& flat);
};

} // namespace plx::SDF
