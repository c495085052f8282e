// Names of form-field and annotation enumerations as PDF writes them (PDF 1.7 name values).
#include "Common/EnumNameMappers.h"

namespace plx {

namespace {

// Each row pairs a value with its name. The tables have static storage, which both the reference
// parameter of MapperOf and the span handed to the mapper depend on.
constexpr EnumNameRow kFieldTypes[] = {
    {0, "Button"}, {1, "CheckBox"},  {2, "RadioButton"}, {3, "TextField"},
    {4, "Choice"}, {5, "Signature"}, {6, "Unknown"},
};

constexpr EnumNameRow kAnnotTypes[] = {
    {0, "Text"},
    {1, "Link"},
    {2, "FreeText"},
    {3, "Line"},
    {4, "Square"},
    {5, "Circle"},
    {6, "Polygon"},
    {7, "PolyLine"},
    {8, "Highlight"},
    {9, "Underline"},
    {10, "Squiggly"},
    {11, "StrikeOut"},
    {12, "Stamp"},
    {13, "Caret"},
    {14, "Ink"},
    {15, "Popup"},
    {16, "FileAttachment"},
    {17, "Sound"},
    {18, "Movie"},
    {19, "Widget"},
    {20, "Screen"},
    {21, "PrinterMark"},
    {22, "TrapNet"},
    {23, "Watermark"},
    {24, "3D"},
    {25, "Redact"},
    {26, "Projection"},
    {27, "RichMedia"},
    {28, "Unknown"},
};

// "None" stands before "Butt" in this list; the values are still dense.
constexpr EnumNameRow kLineEndings[] = {
    {0, "Square"},       {1, "Circle"}, {2, "Diamond"},  {3, "OpenArrow"},
    {4, "ClosedArrow"},  {9, "None"},   {5, "Butt"},     {6, "ROpenArrow"},
    {7, "RClosedArrow"}, {8, "Slash"},  {10, "Unknown"},
};

constexpr EnumNameRow kFileAttachmentIcons[] = {
    {0, "Graph"}, {1, "PushPin"}, {2, "Paperclip"}, {3, "Tag"}, {4, "Unknown"},
};

constexpr EnumNameRow kTextIcons[] = {
    {0, "Comment"},   {1, "Key"},    {2, "Help"}, {3, "NewParagraph"},
    {4, "Paragraph"}, {5, "Insert"}, {6, "Note"}, {7, "Unknown"},
};

// The values run from 0 to 14 without a gap. Adding a name at the end means moving "Unknown" up,
// which also changes the number that unknown names give.
constexpr EnumNameRow kRubberStampIcons[] = {
    {0, "Approved"},
    {1, "Experimental"},
    {2, "NotApproved"},
    {3, "AsIs"},
    {4, "Expired"},
    {5, "NotForPublicRelease"},
    {6, "Confidential"},
    {7, "Final"},
    {8, "Sold"},
    {9, "Departmental"},
    {10, "ForComment"},
    {11, "TopSecret"},
    {12, "ForPublicRelease"},
    {13, "Draft"},
    {14, "Unknown"},
};

// A mapper registered by its constructor, so that a function-local static of it is
// filled exactly once, whichever thread asks first.
class RegisteredMapper : public SimpleEnumMapper {
public:
    // The base is built from the rows before the body runs, so Register() works on a mapper that
    // already has its table.
    explicit RegisteredMapper(std::span<const EnumNameRow> rows) : SimpleEnumMapper(rows) {
        Register();
    }
};

// The table itself is the template argument, so each table gets its own instantiation and with it
// its own static mapper. Passing two tables of equal length still gives two separate mappers.
template <const auto& kRows> const SimpleEnumMapper& MapperOf() {
    // Initialisation of a local static is thread-safe: threads that arrive during the first call
    // wait until the constructor ends. If it throws, the static counts as not built and the next
    // call tries again.
    static const RegisteredMapper mapper(kRows);
    return mapper;
}

} // namespace

// Repeated calls return the same object, so callers may keep the reference.
const SimpleEnumMapper& FieldTypeNames() {
    return MapperOf<kFieldTypes>();
}
const SimpleEnumMapper& AnnotTypeNames() {
    return MapperOf<kAnnotTypes>();
}
const SimpleEnumMapper& LineEndingNames() {
    return MapperOf<kLineEndings>();
}
const SimpleEnumMapper& FileAttachmentIconNames() {
    return MapperOf<kFileAttachmentIcons>();
}
const SimpleEnumMapper& TextIconNames() {
    return MapperOf<kTextIcons>();
}
const SimpleEnumMapper& RubberStampIconNames() {
    return MapperOf<kRubberStampIcons>();
}

} // namespace plx
