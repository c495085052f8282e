/*
 * Walks the cross-reference sections of a PDF file from newest to oldest and fills the document's
 * entry table. Parse drives the work: it locates the header, then the newest section, then follows
 * the trailers, while ParseXRef picks the classic or the stream reader for each section. Both
 * readers hand their entries to SetEntry, where the first definition met wins, so reading newest
 * first is what makes updates override older data. References inside dictionaries become
 * placeholder entries with offset kNone, which a section fills in place later. The newest trailer
 * ends up in entry 0; an older one lives in a detached entry until the next is read.
 */
#include "SDF/Read/XRefParser.h"

#include <cstring>
#include <set>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "Filters/FilterReader.h"
#include "SDF/Objects/CharClass.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/DictIterator.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/IssueCodes.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/StreamEnd.h"

namespace plx::SDF {

namespace {

using Holder = XRefParser::DetachedEntry;

constexpr size_t kHeaderRead = 1024;
constexpr size_t kMaxHeaderLength = 30;
// The "startxref" keyword is looked for in this many bytes before the end of the file.
constexpr int64_t kStartXRefWindow = 1028;
// Offset that marks an entry no section has defined yet. SetEntry overwrites an existing entry
// only while it carries this value.
constexpr uint64_t kNone = UINT64_MAX;

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

// A header line as strict writers make it: "%PDF-1.0" to "%PDF-1.7", a line end, and the
// comment line of binary bytes right behind it.
bool IsStrictHeaderLine(const uint8_t* buf, size_t n) {
    // The 13-byte minimum keeps the indexes up to 10 inside the buffer. With a single CR or LF the
    // "%" is at index 9, with CR LF at index 10.
    return n >= 13 && std::memcmp(buf, "%PDF-1.", 7) == 0 && buf[7] >= '0' && buf[7] <= '7' &&
           (buf[8] == '\r' || buf[8] == '\n') && (buf[9] == '%' || buf[10] == '%');
}

// A comment of four bytes of 128 or more after the header (white space before it), which
// tells transfer programs that the file is binary.
bool HasBinaryComment(const uint8_t* buf, size_t header_end, size_t n) {
    size_t i = header_end;
    while (i < n && CharClass::IsWhite(buf[i])) ++i;
    // Expects header_end to be at most n, as otherwise n - i would wrap around. Five bytes are
    // needed: the "%" and the four behind it.
    if (n - i < 5 || buf[i] != '%') return false;
    for (size_t k = 1; k <= 4; ++k)
        if (buf[i + k] < 128) return false;
    return true;
}

// Skips one end-of-line marker (CR, LF or CR LF) at `i`.
size_t SkipOneEOL(const uint8_t* buf, size_t i, size_t n) {
    // CR LF counts as one marker, but LF CR does not: there just the LF is skipped. At the end of
    // the buffer `i` comes back unchanged.
    if (i < n && buf[i] == '\r') {
        ++i;
        if (i < n && buf[i] == '\n') ++i;
    } else if (i < n && buf[i] == '\n') {
        ++i;
    }
    return i;
}

// What follows the startxref number: at most one line end, "%%EOF", at most one line end,
// and nothing else.
bool EndsWithEOFMarker(const uint8_t* buf, size_t i, size_t n) {
    // Without this test n - i below would wrap around to a huge value and the memcmp would read
    // past the buffer.
    if (i > n) return false;
    i = SkipOneEOL(buf, i, n);
    if (n - i < 5 || std::memcmp(buf + i, "%%EOF", 5) != 0) return false;
    // One line end is allowed here, so "%%EOF\r\n" at the end of the file passes, while
    // "%%EOF\n\n" leaves a byte over and fails.
    return SkipOneEOL(buf, i + 5, n) == n;
}

// The value of `key` as written in `dict`, a reference left unresolved (looking it up must
// not load objects while the table is being read).
const Obj* WrittenValue(const Obj& dict, const Name& key) {
    // A linear search over the written keys; the value is handed back as stored, so callers have
    // to test IsIndirect themselves.
    for (DictIterator it = dict.DictBegin(); !it.IsEnd(); ++it)
        if (Obj::NameCompare(it.Key()->GetName(), key.GetName()) == 0) return it.Value();
    return nullptr;
}

// A direct array of exactly two direct strings.
bool IsFileID(const Obj* id) {
    if (!id || id->IsIndirect() || !id->IsArray() || id->Size() != 2) return false;
    for (size_t i = 0; i < 2; ++i) {
        const Obj* part = id->GetAt(i);
        if (!part || part->IsIndirect() || !part->IsString()) return false;
    }
    return true;
}

// Both arguments must be non-null strings, which IsFileID has established for the callers. Empty
// strings compare equal without touching their buffers.
bool SameBytes(const Obj* a, const Obj* b) {
    return a->Size() == b->Size() &&
           (a->Size() == 0 || std::memcmp(a->GetBuffer(), b->GetBuffer(), a->Size()) == 0);
}

// An object number or count from the file, refused (as a failure of the cross-reference
// data, which the document then repairs) when it could not index a table slot.
uint64_t TableIndex(const Obj* value) {
    const double v = value->GetNumber();
    // Written so that a NaN fails as well, since every comparison with it is false. A fraction is
    // cut off by the cast: 7.9 gives 7.
    PLX_VERIFY(v >= 0 && v < static_cast<double>(XRefTable::kMaxSize), "Bad xref");
    return static_cast<uint64_t>(v);
}

} // namespace

// The held value is deleted first and the entry's pointer cleared, so that the entry is not
// destroyed while still pointing at a deleted object.
void XRefParser::DetachedEntryDeleter::operator()(Indirect* entry) const {
    delete entry->Resolve(false);
    entry->SetObj(nullptr, false);
    delete entry;
}

// The entry is built before the value is released, so the value still has an owner if the
// construction throws. Number 0 and kNone show that it stands for no object of the file.
XRefParser::DetachedEntry XRefParser::Detach(std::unique_ptr<Obj> value) {
    DetachedEntry entry(new Indirect(&m_doc, nullptr, kNone, 0, 0, Indirect::e_free, false));
    entry->SetObj(value.release(), true);
    return entry;
}

XRefParser::XRefParser(DocImpl& doc, Filters::Filter* input) : Parser(&doc, input), m_doc(doc) {}

XRefParser::~XRefParser() = default;

void XRefParser::Parse(uint32_t shift) {
    const int64_t header = ReadHeader();
    m_doc.SetHeaderOffset(static_cast<uint64_t>(header));
    // Offsets written in the file count from the header, not from the first byte of the input.
    // With 10 bytes of junk in front, a startxref of 500 means position 510; the offsets in /Prev,
    // /XRefStm and the entries are corrected the same way.
    const uint64_t newest = FindXRefOffset() + static_cast<uint64_t>(header);
    m_doc.SetXRefOffset(newest);
    // On a first pass each classic table overwrites this with the start of its first subsection.
    // As the oldest table is read last, its value is the one that counts: an update starting at 12
    // on top of a table starting at 0 leaves 0.
    uint32_t recorded = shift;
    const bool renumber = shift != 0;
    // Reset here because Parse can run a second time on the same parser.
    m_read_stream = false;

    // Owns the trailer that `trailer` points to once the loop has moved past the newest section;
    // for the newest one it stays empty, as entry 0 is the owner.
    Holder later;
    Obj* trailer = ParseXRef(newest, header, true, renumber, recorded, later);
    PLX_VERIFY_AS(trailer, "trailer1", "Could not read the trailer.");
    // /Size can enlarge the table but not shrink it: a value below the current size, negative ones
    // included, is ignored. The upper limit is tested before the conversion to an integer.
    if (const Obj* size = trailer->FindObj(e_Size); size && size->IsNumber()) {
        const double n = size->GetNumber();
        PLX_VERIFY(n <= static_cast<double>(XRefTable::kMaxSize), "Bad xref");
        if (n > static_cast<double>(m_doc.GetXRef().Size()))
            m_doc.GetXRef().Resize(static_cast<size_t>(n));
    }

    // Sections already read: a /Prev or /XRefStm chain that comes back ends there.
    std::set<uint64_t> seen{newest};
    for (int sections = 1;; ++sections) {
        // A hybrid file's stream section holds the objects that the table beside it leaves
        // out; it is newer than anything /Prev leads to.
        if (const Obj* stm = trailer->FindObj(e_XRefStm); stm && stm->IsNumber()) {
            const uint64_t at = ToUInt64(stm->GetNumber()) + static_cast<uint64_t>(header);
            if (seen.insert(at).second) {
                // Lives for this block only. What counts are the entries the section adds to the
                // table; its own dictionary is dropped, so a /Prev in it is not followed.
                Holder hybrid;
                ParseXRef(at, header, false, renumber, recorded, hybrid);
            }
        }
        const Obj* prev = trailer->FindObj(e_Prev);
        if (!prev || !prev->IsNumber()) break;
        const uint64_t at = ToUInt64(prev->GetNumber()) + static_cast<uint64_t>(header);
        // A repeated offset ends the chain quietly instead of raising, and so does reaching
        // kMaxSections, so what was read up to then is kept.
        if (!seen.insert(at).second || sections >= kMaxSections) break;
        // The new section gets its own holder, and the old one is replaced after `trailer` has
        // been moved on. Parsing straight into `later` would free the old trailer while `trailer`
        // still pointed to it.
        Holder next;
        trailer = ParseXRef(at, header, false, renumber, recorded, next);
        PLX_VERIFY_AS(trailer, "trailer", "Could not read the trailer.");
        later = std::move(next);
    }

    // The second pass gets a nonzero shift, which makes this condition false, so the recursion
    // goes one level deep at most.
    if (shift == 0 && recorded != 0) {
        AddIssue(e_issue_malformed_structure);
        ClearStack();
        // The older trailer's references lead into the table: it goes first.
        later.reset();
        // Entries of the first pass have to go, since SetEntry leaves defined ones alone and would
        // ignore the renumbered ones. `trailer` must not be used after this point.
        m_doc.GetXRef().Clear();
        Parse(recorded);
        return;
    }
    if (m_doc.GetIssueLevel() != 0) CheckIDs(trailer);
}

void XRefParser::CheckIDs(const Obj* last) {
    if (m_read_stream && m_doc.GetIssueLevel() < 3) AddIssue(e_issue_xref_stream);
    const Obj* first = m_doc.GetTrailer();
    const Obj* first_id = first ? WrittenValue(*first, e_ID) : nullptr;
    if (!IsFileID(first_id)) {
        AddIssue(e_issue_trailer_id_malformed);
        return;
    }
    // A file with a single section has one trailer and thus nothing to compare. Otherwise the
    // newest trailer is compared with the oldest, and those in between are not looked at.
    if (last == first) return;
    const Obj* last_id = WrittenValue(*last, e_ID);
    if (!IsFileID(last_id) || !SameBytes(first_id->GetAt(0), last_id->GetAt(0)) ||
        !SameBytes(first_id->GetAt(1), last_id->GetAt(1)))
        AddIssue(e_issue_trailer_id_differs);
}

// Also stores the header text and the first object number in the document. Without a header it
// records an issue and returns 0 early, so neither is set.
int64_t XRefParser::ReadHeader() {
    m_stream.Seek(0, Filters::Filter::e_begin);
    uint8_t buf[kHeaderRead];
    const size_t n = m_stream.Read(buf, sizeof(buf));
    size_t begin = 0;
    size_t end = 0;
    const int32_t level = m_doc.GetIssueLevel();
    if (level >= 3 && !IsStrictHeaderLine(buf, n)) AddIssue(e_issue_header_not_strict);
    if (!FindHeader(buf, n, kMaxHeaderLength, begin, end)) {
        AddIssue(e_issue_header_misplaced);
        return 0;
    }
    m_doc.SetHeader(std::string(reinterpret_cast<const char*>(buf + begin), end - begin));
    if (level != 0) {
        if (begin != 0)
            AddIssue(e_issue_header_misplaced);
        else if (!HasBinaryComment(buf, end, n))
            AddIssue(e_issue_no_binary_comment);
    }

    // Takes the first run of digits behind the header as the number of the first object: "1 0 obj"
    // after the binary comment gives 1. ParseClassic needs it to judge entries with offset 0.
    size_t i = end;
    while (i < n && (buf[i] < '0' || buf[i] > '9')) ++i;
    uint64_t first = 0;
    // The loop stops as soon as the value passes UINT32_MAX, so the 64-bit sum cannot overflow
    // however many digits follow. Such a value is then stored as 0.
    for (; i < n && buf[i] >= '0' && buf[i] <= '9' && first <= UINT32_MAX; ++i)
        first = first * 10 + (buf[i] - '0');
    m_doc.SetFirstObjNum(first <= UINT32_MAX ? static_cast<uint32_t>(first) : 0);
    return static_cast<int64_t>(begin);
}

// Searches backwards, so the last keyword in the window wins when updates have left several. The
// number is returned as written, without the header offset, which Parse adds.
uint64_t XRefParser::FindXRefOffset() {
    m_stream.Seek(0, Filters::Filter::e_end);
    const int64_t size = m_stream.Tell();
    const int64_t window = std::min<int64_t>(size, kStartXRefWindow);
    const int64_t tail = size - window;
    std::vector<uint8_t> buf(static_cast<size_t>(window));
    m_stream.Seek(tail, Filters::Filter::e_begin);
    const size_t n = m_stream.Read(buf.data(), buf.size());

    static constexpr char kKeyword[] = "startxref";
    int64_t found = -1;
    // Ten bytes must fit from `at` on: the separator and the nine letters of the keyword. With
    // fewer than ten bytes read the loop does not run and the error below is raised.
    for (int64_t at = static_cast<int64_t>(n) - 10; at >= 0; --at) {
        const uint8_t c = buf[static_cast<size_t>(at)];
        if ((CharClass::IsWhite(c) || CharClass::IsDelimiter(c)) &&
            std::memcmp(&buf[static_cast<size_t>(at) + 1], kKeyword, 9) == 0) {
            found = at;
            break;
        }
    }
    if (found < 0) PLX_RAISE("PDF startxref not found. The file is not a valid PDF document.");
    // Moves past the separator and the keyword. In a file of 5000 bytes the window starts at 3972,
    // so a match at index 1000 continues at 4982.
    m_stream.Seek(tail + found + 10, Filters::Filter::e_begin);
    ClearStack();
    GetObj();
    PLX_VERIFY_AS(m_operand_stack.size() == 1, "m_operand_stack.size() == 1",
                  "startxref expects a single argument");
    const uint64_t offset = ToUInt64(m_operand_stack[0]->GetNumber());
    ClearStack();
    if (m_doc.GetIssueLevel() != 0) {
        // Turns the position behind the number back into an index of `buf`, so that the end of the
        // file is checked in the bytes already read.
        const int64_t behind = m_stream.Tell() - tail;
        if (behind < 0 || !EndsWithEOFMarker(buf.data(), static_cast<size_t>(behind), n))
            AddIssue(e_issue_file_end_malformed);
    }
    return offset;
}

Obj* XRefParser::ParseXRef(uint64_t offset, int64_t header, bool first, bool renumber,
                           uint32_t& recorded, Holder& later) {
    // Seek takes a signed position; a larger offset would turn negative in the cast.
    PLX_VERIFY(offset <= static_cast<uint64_t>(INT64_MAX), "xref table not found");
    ClearStack();
    m_stream.Seek(static_cast<int64_t>(offset), Filters::Filter::e_begin);
    SkipSpaceAndComments(m_stream);
    // A classic table starts with "xref". Anything else is tried as a stream object such as "12 0
    // obj", and ParseStream raises if it is not one.
    if (m_stream.Peek() != 'x') return ParseStream(header, first, later);
    PLX_VERIFY_AS(m_stream.Get() == 'x' && m_stream.Get() == 'r' && m_stream.Get() == 'e' &&
                      m_stream.Get() == 'f',
                  "m_stream.Get() == 'x' && m_stream.Get() == 'r' && m_stream.Get() == 'e' && "
                  "m_stream.Get() == 'f'",
                  "xref table not found");
    return ParseClassic(header, first, renumber, recorded, later);
}

Obj* XRefParser::ParseClassic(int64_t header, bool first, bool renumber, uint32_t& recorded,
                              Holder& later) {
    XRefTable& xref = m_doc.GetXRef();
    const bool records = m_doc.GetIssueLevel() != 0;
    if (records) {
        // The first subsection is expected on the line right after "xref".
        if (m_stream.Peek() == '\r') m_stream.Get();
        if (m_stream.Peek() == '\n') m_stream.Get();
        if (!IsDigit(m_stream.Peek())) AddIssue(e_issue_xref_line_not_digit);
    }
    // Kept so that the test after the loop counts the bad numbers of this table's subsections and
    // not those met earlier.
    const size_t bad_numbers = m_bad_numbers;
    bool any = false;
    bool first_subsection = true;
    for (;;) {
        ClearStack();
        // A subsection header and its first entry are read in one run, because no keyword stands
        // between them: "0 6 0000000000 65535 f" leaves four operands and the keyword "f". The
        // first object is read apart so that the spacing behind it can be checked.
        if (GetObj()) {
            if (records && !OneSpaceThenDigit()) AddIssue(e_issue_subsection_spacing);
            while (GetObj()) {
            }
        }
        const char* keyword = GetToken();
        // Reached at "trailer" or at the end of the input. The token is not used up here: it is
        // checked in full after the loop.
        if (keyword[0] == 't' || keyword[0] == '\0') {
            // "0 0" right before the trailer: an empty subsection, which still makes a
            // section (an update that only adds a /XRefStm).
            if (m_operand_stack.size() == 2 && keyword[0] == 't') any = true;
            break;
        }
        PLX_VERIFY_AS(m_operand_stack.size() == 4, "m_operand_stack.size() == 4", "Bad xref");
        uint64_t start = TableIndex(m_operand_stack[0]);
        const uint64_t count = TableIndex(m_operand_stack[1]);
        PLX_VERIFY_AS(start + count <= XRefTable::kMaxSize, "sect_start <= sect_end", "Bad xref");
        if (!renumber) {
            if (first_subsection) recorded = static_cast<uint32_t>(start);
        } else if (start > recorded) {
            start -= recorded;
        }
        first_subsection = false;
        any = true;
        if (count == 0) continue;
        // The table has to cover the whole subsection before entries are put into it.
        xref.Grow(static_cast<size_t>(start + count));

        for (uint64_t i = 0; i < count; ++i) {
            // The first entry is already on the stack from the header run; each further one is
            // read here and must bring exactly two numbers.
            if (i != 0) {
                ClearStack();
                while (GetObj()) {
                }
                keyword = GetToken();
                PLX_VERIFY_AS(m_operand_stack.size() == 2, "m_operand_stack.size() == 2",
                              "Cross reference table is corrupt.");
            }
            PLX_VERIFY_AS((keyword[0] == 'f' || keyword[0] == 'n') && keyword[1] == '\0',
                          "(opr_str[0] == 'f' || opr_str[0] == 'n') && opr_str[1] == '\\0'",
                          "Cross reference table is corrupt.");
            // Counts from the top of the stack, so that both layouts work: the first entry has its
            // numbers at 2 and 3, behind start and count, the others at 0 and 1.
            const size_t base = m_operand_stack.size() - 2;
            const uint64_t field = ToUInt64(m_operand_stack[base]->GetNumber());
            // Generations are kept to 16 bits, so 65535 stays as it is and 65536 becomes 0.
            const uint32_t gen = ToUInt32(m_operand_stack[base + 1]->GetNumber()) & 0xFFFF;
            const uint32_t num = static_cast<uint32_t>(start + i);
            const uint64_t at = field + static_cast<uint64_t>(header);
            if (keyword[0] == 'n') {
                // Offset 0 cannot hold an object, except the first one right after a header
                // that a broken writer placed at the very start.
                const bool in_use = field != 0 || num == m_doc.GetFirstObjNum();
                SetEntry(num, at, gen, in_use ? Indirect::e_in_use : Indirect::e_free);
            } else {
                SetEntry(num, at, gen, Indirect::e_free);
            }
        }
    }

    // A number of the table that is no number (a damaged digit) would be read as 0 and
    // file its objects under the wrong numbers or none: the table is not trusted, and the
    // repair scan finds the objects instead.
    PLX_VERIFY_AS(m_bad_numbers == bad_numbers, "m_bad_numbers == bad_numbers",
                  "Cross reference table is corrupt.");
    if (xref.Empty()) xref.Resize(1);
    // The table need not define object 0, yet entry 0 must exist, as the newest trailer is stored
    // in it.
    if (!xref.GetEntry(0))
        xref.Insert(0, std::make_unique<Indirect>(&m_doc, nullptr, kNone, 0, 65535,
                                                  Indirect::e_free, false));
    // Null makes Parse raise, as there is no trailer to go on with.
    if (!any) return nullptr;

    PLX_VERIFY_AS(std::strncmp(GetToken(), "trailer", 7) == 0, "false", "Missing trailer.");
    ClearStack();
    GetObj();
    PLX_VERIFY_AS(m_operand_stack.size() == 1 && m_operand_stack[0]->IsDict(),
                  "m_operand_stack.size() == 1 && m_operand_stack[0]->IsDict()",
                  "Operator trailer expects a single dictionary");
    // Takes the dictionary over from the operand stack. The stack is cleared directly, not through
    // ClearStack, so that the object keeps a single owner.
    std::unique_ptr<Obj> trailer(m_operand_stack[0]);
    m_operand_stack.clear();
    Obj* result = trailer.get();
    if (first) {
        Indirect* head = xref.GetEntry(0);
        if (!head->IsFree()) {
            head->SetEntryType(Indirect::e_free);
            AddIssue(e_issue_malformed_structure);
        }
        head->SetObj(trailer.release(), true);
    } else {
        later = Detach(std::move(trailer));
    }
    // Not owned by the caller: it lives as long as entry 0 or `later` holds it.
    return result;
}

// Reads "num gen obj", the dictionary and the "stream" keyword by hand, then wraps the data
// position in a FileStream. The stream dictionary serves as the trailer of the section, which is
// why the stream itself is returned.
Obj* XRefParser::ParseStream(int64_t header, bool first, Holder& later) {
    XRefTable& xref = m_doc.GetXRef();
    ClearStack();
    while (GetObj()) {
    }
    PLX_VERIFY_AS(std::strncmp(GetToken(), "obj", 3) == 0, "false", "Object header not found");
    PLX_VERIFY_AS(m_operand_stack.size() == 2, "m_operand_stack.size() == 2",
                  "Operator obj expects two arguments");
    const uint32_t num = ToUInt32(m_operand_stack[0]->GetNumber());
    const uint16_t gen = static_cast<uint16_t>(ToUInt32(m_operand_stack[1]->GetNumber()));
    ClearStack();
    while (GetObj()) {
    }
    PLX_VERIFY_AS(std::strcmp(GetToken(), "stream") == 0, "strcmp(opr_str, \"stream\") == 0",
                  "PDF 1.5 XRef table is not a stream object");
    // Drops the line end behind the keyword, both bytes of a CR LF, so that `data` is the position
    // of the first data byte.
    if (m_stream.Get() == '\r' && m_stream.Peek() == '\n') m_stream.Get();
    PLX_VERIFY_AS(m_operand_stack.size() == 1 && m_operand_stack[0]->IsDict(),
                  "m_operand_stack.size() == 1 && dict->IsDict()",
                  "Stream expects a dictionary as an argument");
    const uint64_t data = static_cast<uint64_t>(m_stream.Tell());
    std::unique_ptr<Dict> dict(static_cast<Dict*>(m_operand_stack[0]));
    m_operand_stack.clear();
    auto stream = std::make_unique<FileStream>(std::move(dict), data, num, gen, false);
    const double size = stream->Get(e_Size).Value()->GetNumber();
    PLX_VERIFY(size <= static_cast<double>(XRefTable::kMaxSize), "Bad xref");
    FileStream* result = stream.get();

    // The stream's data is read through an entry, which knows the document.
    Indirect* holder = nullptr;
    if (first) {
        // At least one slot is made even for a /Size below 1, because entry 0 is needed as the
        // holder.
        xref.Grow(size < 1 ? 1 : static_cast<size_t>(size));
        holder = xref.GetEntry(0);
        if (!holder) {
            holder = xref.Insert(0, std::make_unique<Indirect>(&m_doc, nullptr, kNone, 0, 65535,
                                                               Indirect::e_free, false));
        } else {
            // Entry 0 may exist already, for example through a "0 0 R" in the dictionary just
            // parsed. It is brought to the same state as a newly made one.
            holder->SetOffset(kNone);
            holder->SetSecondNum(65535);
            holder->SetEntryType(Indirect::e_free);
        }
        holder->SetObj(stream.release(), true);
        m_doc.SetUsesXRefStreams(true);
    } else {
        later = Detach(std::move(stream));
        holder = later.get();
        if (size > 0) xref.Grow(static_cast<size_t>(size));
    }
    m_read_stream = true;

    const Obj* w = result->Get(e_W).Value();
    PLX_VERIFY(w->IsArray() && w->Size() >= 3, "Bad xref");
    int widths[3];
    for (int i = 0; i < 3; ++i) {
        const double v = w->GetAt(i)->GetNumber();
        // Tested before the cast, as a negative or huge width would break the byte loops of
        // ReadXRefStream.
        PLX_VERIFY_AS(v >= 0 && v < 64, "field1_sz<64 && field2_sz<64 && field3_sz<64", "Bad xref");
        widths[i] = static_cast<int>(v);
    }

    // The reader works on this filter without owning it, so the filter has to outlive it; the
    // order of the two declarations ensures that.
    std::unique_ptr<Filters::Filter> decoded = holder->GetDecodedStream();
    Filters::FilterReader reader(decoded.get());
    const Obj* index = result->FindObj(e_Index);
    if (index && index->IsArray()) {
        // /Index lists pairs of first number and count, and all ranges draw on one continuous
        // reader. [0 3 10 2] reads objects 0 to 2, then 10 and 11. An odd number left at the end
        // is ignored.
        for (size_t i = 0; i + 1 < index->Size(); i += 2)
            ReadXRefStream(reader, widths, TableIndex(index->GetAt(i)),
                           TableIndex(index->GetAt(i + 1)), header);
    } else {
        ReadXRefStream(reader, widths, 0, static_cast<uint64_t>(size < 0 ? 0 : size), header);
    }
    return result;
}

// Each entry is three big-endian fields of the given widths. With widths 1, 2, 1 and a header at
// 0, the bytes 1, 1, 44, 0 mean type 1, offset 1 * 256 + 44 = 300 and generation 0.
void XRefParser::ReadXRefStream(Filters::FilterReader& data, const int widths[3], uint64_t first,
                                uint64_t count, int64_t header) {
    PLX_VERIFY_AS(widths[0] < 64 && widths[1] < 64 && widths[2] < 64,
                  "field1_sz<64 && field2_sz<64 && field3_sz<64", "Bad xref");
    PLX_VERIFY(first + count <= XRefTable::kMaxSize, "Bad xref");
    m_doc.GetXRef().Grow(static_cast<size_t>(first + count));
    for (uint64_t num = first; num < first + count; ++num) {
        // Type 1, an object in use, is the default when the type field has width 0. In a wider
        // type field the last byte decides.
        int type = 1;
        bool ended = false;
        if (widths[0] != 0) {
            for (int i = 0; i < widths[0]; ++i) {
                const int c = data.Get();
                ended |= c < 0;
                type = c;
            }
        }
        uint64_t field2 = 0;
        for (int i = 0; i < widths[1]; ++i) {
            const int c = data.Get();
            ended |= c < 0;
            // Bytes beyond the eighth push the first ones out at the top, so the low 64 bits
            // remain; field3 keeps its low 32 bits in the same way.
            field2 = (field2 << 8) | static_cast<uint8_t>(c);
        }
        uint32_t field3 = 0;
        for (int i = 0; i < widths[2]; ++i) {
            const int c = data.Get();
            ended |= c < 0;
            field3 = (field3 << 8) | static_cast<uint8_t>(c);
        }
        // Entries past the data, and entries of unknown types, define nothing: references
        // to them answer null.
        if (ended) return;
        const uint32_t n = static_cast<uint32_t>(num);
        switch (type) {
        case 0:
            SetEntry(n, field2, field3, Indirect::e_free);
            break;
        case 1:
            // Just this type carries a byte offset, so the header is added here. For type 2 the
            // field is the number of the object stream, and the third one the index in it.
            SetEntry(n, field2 + static_cast<uint64_t>(header), field3, Indirect::e_in_use);
            break;
        case 2:
            SetEntry(n, field2, field3, Indirect::e_compressed);
            break;
        default:
            break;
        }
    }
}

void XRefParser::SetEntry(uint32_t num, uint64_t offset, uint32_t second, uint8_t type) {
    // Entry 0 heads the free list and holds the trailer: it stays free.
    if (num == 0 && type != Indirect::e_free) return;
    XRefTable& xref = m_doc.GetXRef();
    Indirect* slot = xref.GetEntry(num);
    if (!slot) {
        xref.Insert(num,
                    std::make_unique<Indirect>(&m_doc, nullptr, offset, num, second, type, false));
    } else if (slot->GetOffset() == kNone) {
        slot->SetOffset(offset);
        slot->SetSecondNum(second);
        slot->SetEntryType(type);
    }
}

// Replaces the two numbers on top of the operand stack with the entry they name. No object is
// loaded for this, so it works before the section defining the object has been read.
bool XRefParser::ContainerOperator(const char*) {
    const size_t stack_size = m_operand_stack.size();
    PLX_VERIFY_AS(stack_size >= 2, "stack_size>=2", "R takes 2 args");
    const double n = m_operand_stack[stack_size - 2]->GetNumber();
    const uint32_t gen = ToUInt32(m_operand_stack[stack_size - 1]->GetNumber()) & 0xFFFF;
    // Rejects negative numbers and NaN too, and comes before the cast and before the table is
    // enlarged to fit the number.
    PLX_VERIFY(n >= 0 && n < static_cast<double>(XRefTable::kMaxSize), "Bad object number");
    const uint32_t num = static_cast<uint32_t>(n);
    Pop();
    Pop();
    XRefTable& xref = m_doc.GetXRef();
    // The reference may lead past the current table: "12 0 R" needs 13 slots, 0 to 12.
    xref.Grow(static_cast<size_t>(num) + 1);
    Indirect* slot = xref.GetEntry(num);
    // An existing entry is reused as it is, and the generation of the reference is not compared
    // with it. A new one starts as a free placeholder, which it remains if no section defines the
    // object.
    if (!slot)
        slot = xref.Insert(num, std::make_unique<Indirect>(&m_doc, nullptr, kNone, num, gen,
                                                           Indirect::e_free, false));
    Push(slot);
    return true;
}

} // namespace plx::SDF
