/*
 * Turns glyph outlines into Type 2 charstrings as they are added and later wraps them in a
 * CID-keyed CFF font. AddGlyph appends to m_char_strings and notes where each glyph ends;
 * WriteCIDFont then writes the tables into m_output, repeating the whole font until the offsets
 * stored in the DICTs agree with where the tables landed. Bytes go to the stream chosen by Target
 * and advance that stream's counter, and the counters supply the offsets. Glyphs must be added
 * before the font is asked for, and a finished font clears them.
 */
#include "PDF/Font/Program/CFFWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Common/Exception.h"

namespace plx::PDF::Fnt {

namespace {

constexpr double kNoPointMin = 99999999;
constexpr double kNoPointMax = -99999999;
// SIDs 0 to 390 are the standard strings; a font's own strings follow them.
constexpr uint16_t kFirstOwnStringID = 391;
constexpr char kRegistry[] = "Kelvora";
constexpr char kOrdering[] = "Identity";
constexpr int kMaxPasses = 5;
constexpr uint32_t kMaxGlyphs = 65535;

// The alignment zones of the Private DICT, written as differences.
constexpr int32_t kBlueValues[] = {-16, 0, 424, 438, 656, 670, 676, 692, 738, 746};
constexpr int32_t kOtherBlues[] = {-244, -244, 260, 266, 400, 400};
constexpr int32_t kFamilyBlues[] = {-16, 0, 416, 428, 646, 658, 676, 692, 732, 742};
constexpr int32_t kFamilyOtherBlues[] = {-242, -242, 256, 263, 394, 394};

// Charstring operators.
constexpr uint8_t kRLineTo = 5;
constexpr uint8_t kRRCurveTo = 8;
constexpr uint8_t kEndChar = 14;
constexpr uint8_t kRMoveTo = 21;
constexpr uint8_t kEscape = 12;
constexpr uint8_t kAdd = 10;
constexpr uint8_t kMul = 24;

// A double kept within the 32-bit range before it is converted.
int32_t ClampToInt32(double v) {
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

} // namespace

CFFWriter::CFFWriter()
    : m_char_strings(16000, false), m_output(32000, false), m_char_strings_writer(&m_char_strings),
      m_output_writer(&m_output), mp_target(&m_output_writer), mp_position(&m_output_size) {
    m_bbox[0] = m_bbox[1] = kNoPointMin;
    m_bbox[2] = m_bbox[3] = kNoPointMax;
}

void CFFWriter::Target(bool char_strings) {
    mp_target = char_strings ? &m_char_strings_writer : &m_output_writer;
    mp_position = char_strings ? &m_char_strings_size : &m_output_size;
}

void CFFWriter::PutBytes(const void* data, size_t n) {
    mp_target->WriteBuffer(data, n);
    *mp_position += static_cast<uint32_t>(n);
}

void CFFWriter::PutUInt16(uint32_t v) {
    Put(static_cast<uint8_t>(v >> 8));
    Put(static_cast<uint8_t>(v));
}

void CFFWriter::WriteUInt32BE(uint32_t v) {
    Put(static_cast<uint8_t>(v >> 24));
    Put(static_cast<uint8_t>(v >> 16));
    Put(static_cast<uint8_t>(v >> 8));
    Put(static_cast<uint8_t>(v));
}

// The ranges follow the CFF operand encoding, and the added constants put the prefix in the high
// byte: 108 gives 63232, bytes 247 and 0, and -108 gives 64256, bytes 251 and 0. A prefix of 28
// announces a plain 16-bit value.
bool CFFWriter::WriteShortInt(int32_t v) {
    if (v >= -107 && v <= 107) {
        Put(static_cast<uint8_t>(v + 139));
    } else if (v >= 108 && v <= 1131) {
        PutUInt16(static_cast<uint32_t>(v + 63124));
    } else if (v >= -1131 && v <= -108) {
        PutUInt16(static_cast<uint32_t>(64148 - v));
    } else if (v >= -32768 && v <= 32767) {
        Put(28);
        PutUInt16(static_cast<uint16_t>(v));
    } else {
        return false;
    }
    return true;
}

void CFFWriter::WriteDictInt(int32_t v) {
    if (WriteShortInt(v)) return;
    // Prefix 29 is a 32-bit integer in a DICT but an operator in a charstring, so
    // WriteCharStringInt has to take another way.
    Put(29);
    WriteUInt32BE(static_cast<uint32_t>(v));
}

// Whole values take the integer form. Others are printed with six significant digits and packed
// two nibbles per byte after prefix 30: 0.001 becomes the nibbles 0, 10, 0, 0, 1, 15 and so the
// bytes 0x0A, 0x00, 0x1F.
void CFFWriter::WriteDictReal(double v) {
    if (v == std::trunc(v) && std::fabs(v) < 2147483647.0) {
        WriteDictInt(static_cast<int32_t>(v));
        return;
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%g", v);
    uint8_t nibbles[sizeof(text) + 1];
    size_t count = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            nibbles[count++] = static_cast<uint8_t>(c - '0');
        } else if (c == '.') {
            nibbles[count++] = 10;
        } else if (c == 'e' || c == 'E') {
            if (p[1] == '-') {
                nibbles[count++] = 12;
                ++p;
            } else {
                nibbles[count++] = 11;
                if (p[1] == '+') ++p;
            }
        } else if (c == '-') {
            nibbles[count++] = 14;
        } else {
            nibbles[count++] = 13;
        }
    }
    nibbles[count++] = 15;
    Put(30);
    for (size_t i = 0; i < count; i += 2) {
        const uint8_t low = i + 1 < count ? nibbles[i + 1] : 15;
        Put(static_cast<uint8_t>(nibbles[i] << 4 | low));
    }
}

// Charstring arithmetic is postfix, so operands come before their operator: 40000 is written as
// 39, 1024, mul, 64, add. The shift rounds down, which keeps negative values right: -40000 gives
// -40 and 960. A high part beyond 16 bits is split again by the recursion.
void CFFWriter::WriteCharStringInt(int32_t v) {
    if (WriteShortInt(v)) return;
    // Beyond the 16-bit operand: (v >> 10) * 1024 + (v & 1023).
    WriteCharStringInt(v >> 10);
    WriteCharStringInt(1024);
    Put(kEscape);
    Put(kMul);
    WriteCharStringInt(v & 1023);
    Put(kEscape);
    Put(kAdd);
}

void CFFWriter::WriteCharStringNumber(double v) {
    const double whole = std::floor(v);
    if (whole == v) {
        WriteCharStringInt(ClampToInt32(v));
        return;
    }
    if (v >= -32768 && v < 32768) {
        // 16.16 fixed point.
        Put(255);
        WriteUInt32BE(static_cast<uint32_t>(static_cast<int32_t>(v * 65536)));
        return;
    }
    // Rounding down leaves a fraction that is never negative: -40000.25 becomes -40001 plus 0.75,
    // the latter in 16.16 fixed point.
    WriteCharStringInt(ClampToInt32(whole));
    Put(255);
    WriteUInt32BE(static_cast<uint32_t>(static_cast<int32_t>((v - whole) * 65536)));
    Put(kEscape);
    Put(kAdd);
}

// A new identifier is 391 plus the string's position in m_strings, so that vector must keep the
// order of registration, in which WriteStringIndex writes it.
uint16_t CFFWriter::GetStringID(const std::string& text) {
    auto it = m_string_ids.find(text);
    if (it != m_string_ids.end()) return it->second;
    const auto sid = static_cast<uint16_t>(kFirstOwnStringID + m_strings.size());
    m_string_ids.emplace(text, sid);
    m_strings.push_back(text);
    return sid;
}

void CFFWriter::AddGlyph(double width, const std::vector<uint8_t>& oprs,
                         const std::vector<double>& pts) {
    Target(true);
    WriteCharString(width * m_scale + 0.5, oprs, pts);
    m_glyph_ends.push_back(m_char_strings_size);
    ++m_glyph_count;
    Target(false);
}

void CFFWriter::WriteCharString(double width, const std::vector<uint8_t>& oprs,
                                const std::vector<double>& pts) {
    // The width goes ahead of the first operator's own operands, where Type 2 expects it; without
    // an outline it precedes endchar. The Private DICT sets no nominal width, so the number is not
    // a difference.
    WriteCharStringNumber(width);
    double prev_x = 0;
    double prev_y = 0;
    size_t next = 0;
    // The next point of the path, scaled and with y pointing up; the bounding box grows
    // with it, unscaled.
    auto point = [&](double& x, double& y) {
        PLX_VERIFY(next + 1 < pts.size(), "Bad glyph path");
        const double px = pts[next];
        const double py = pts[next + 1];
        next += 2;
        m_bbox[0] = std::min(m_bbox[0], px);
        m_bbox[1] = std::min(m_bbox[1], -py);
        m_bbox[2] = std::max(m_bbox[2], px);
        m_bbox[3] = std::max(m_bbox[3], -py);
        x = px * m_scale;
        y = -py * m_scale;
    };
    auto delta = [&](double x, double y) {
        // Operands are relative to the point before, so prev moves on after each point, a curve's
        // control points included.
        WriteCharStringNumber(x - prev_x);
        WriteCharStringNumber(y - prev_y);
        prev_x = x;
        prev_y = y;
    };
    for (const uint8_t op : oprs) {
        double x[3];
        double y[3];
        switch (op) {
        case 1:
            point(x[0], y[0]);
            delta(x[0], y[0]);
            Put(kRMoveTo);
            break;
        case 2:
            point(x[0], y[0]);
            delta(x[0], y[0]);
            Put(kRLineTo);
            break;
        case 3:
            for (int i = 0; i < 3; ++i) point(x[i], y[i]);
            for (int i = 0; i < 3; ++i) delta(x[i], y[i]);
            Put(kRRCurveTo);
            break;
        case 4: {
            // A quadratic segment becomes the cubic that draws the same curve.
            double cx = 0;
            double cy = 0;
            point(cx, cy);
            point(x[2], y[2]);
            // The cubic's control points lie two thirds of the way from each end to the
            // quadratic's control point: from 0 to 90 with control 30 they are 20 and 50. They are
            // computed before delta moves prev.
            x[0] = prev_x + (cx - prev_x) * 2 / 3;
            y[0] = prev_y + (cy - prev_y) * 2 / 3;
            x[1] = x[2] + (cx - x[2]) * 2 / 3;
            y[1] = y[2] + (cy - y[2]) * 2 / 3;
            for (int i = 0; i < 3; ++i) delta(x[i], y[i]);
            Put(kRRCurveTo);
            break;
        }
        default:
            // closepath is implied by the next moveto and by endchar.
            break;
        }
    }
    Put(kEndChar);
}

// ROS has to be the first operator of the Top DICT, since it marks the font as CID-keyed.
void CFFWriter::WriteROS() {
    WriteDictInt(GetStringID(kRegistry));
    WriteDictInt(GetStringID(kOrdering));
    WriteDictInt(0);
    Put(kEscape);
    Put(30);
}

void CFFWriter::WriteBBoxAndMatrix() {
    for (const double v : m_bbox) WriteDictReal(v * m_scale);
    Put(5);
    WriteDictReal(0.001);
    WriteDictInt(0);
    WriteDictInt(0);
    WriteDictReal(0.001);
    WriteDictInt(0);
    WriteDictInt(0);
    Put(kEscape);
    Put(7);
}

void CFFWriter::WriteTopDict(const Layout& used, const std::set<uint16_t>& cids) {
    WriteROS();
    // The CID count is the highest CID plus one, and the set is sorted: CIDs 3 and 17 give 18.
    WriteDictInt(cids.empty() ? 0 : int32_t(*cids.rbegin()) + 1);
    Put(kEscape);
    Put(34);
    WriteBBoxAndMatrix();
    // The offsets come from the previous pass and are zero in the first. Their operands vary in
    // length, one byte for 0 but three for 5000, so a new offset can move everything behind it.
    WriteDictInt(static_cast<int32_t>(used.charset));
    Put(15);
    WriteDictInt(static_cast<int32_t>(used.char_strings));
    Put(17);
    WriteDictInt(5);
    Put(kEscape);
    Put(31);
    WriteDictInt(static_cast<int32_t>(used.fd_select));
    Put(kEscape);
    Put(37);
    WriteDictInt(static_cast<int32_t>(used.fd_array));
    Put(kEscape);
    Put(36);
}

void CFFWriter::WriteStringIndex() {
    PutUInt16(static_cast<uint32_t>(m_strings.size()));
    if (m_strings.empty()) return;
    Put(4);
    // INDEX offsets count from 1, and there is one more of them than there are items: strings of 7
    // and 8 bytes give 1, 8 and 16.
    uint32_t offset = 1;
    WriteUInt32BE(offset);
    for (const std::string& s : m_strings) {
        offset += static_cast<uint32_t>(s.size());
        WriteUInt32BE(offset);
    }
    for (const std::string& s : m_strings) PutBytes(s.data(), s.size());
}

void CFFWriter::WriteCharset(const std::set<uint16_t>& cids) {
    Put(0);
    for (const uint16_t cid : cids) PutUInt16(cid);
}

void CFFWriter::WriteFDSelect() {
    // Format 3 with a single range: the glyphs from 0 on use font DICT 0, and the glyph count
    // closes the range.
    Put(3);
    PutUInt16(1);
    PutUInt16(0);
    Put(0);
    PutUInt16(m_glyph_count);
}

void CFFWriter::WriteCharStrings() {
    PutUInt16(m_glyph_count);
    if (m_glyph_count == 0) return;
    Put(4);
    WriteUInt32BE(1);
    for (const uint32_t end : m_glyph_ends) WriteUInt32BE(end + 1);
    m_char_strings_writer.ReturnWindow();
    PutBytes(m_char_strings.GetBuffer(), m_char_strings_size);
}

void CFFWriter::WritePass(const Layout& used, Layout& measured, const std::string& font_name,
                          const std::set<uint16_t>& cids) {
    // Each pass starts over at 0, because m_output_size doubles as the offset from the start of
    // the font.
    m_output_writer.SetFilter(&m_output);
    m_output.ResetBuffer();
    m_output_size = 0;
    Target(false);

    static constexpr uint8_t kHeader[] = {1, 0, 4, 4};
    PutBytes(kHeader, sizeof(kHeader));

    PutUInt16(1);
    Put(4);
    WriteUInt32BE(1);
    WriteUInt32BE(1 + static_cast<uint32_t>(font_name.size()));
    PutBytes(font_name.data(), font_name.size());

    PutUInt16(1);
    Put(4);
    WriteUInt32BE(1);
    // The DICT's length is known only once it is written, so its end offset gets a four-byte
    // placeholder that Patch fills without moving anything.
    const uint32_t top_end_at = m_output_size;
    WriteUInt32BE(0);
    const uint32_t top_start = m_output_size;
    WriteTopDict(used, cids);
    measured.top_dict_length = m_output_size - top_start;

    WriteStringIndex();
    // An empty global subroutine INDEX, which the format requires even when there are no
    // subroutines.
    PutUInt16(0);

    measured.charset = m_output_size;
    WriteCharset(cids);
    measured.fd_select = m_output_size;
    WriteFDSelect();
    measured.char_strings = m_output_size;
    WriteCharStrings();

    measured.fd_array = m_output_size;
    PutUInt16(1);
    Put(4);
    WriteUInt32BE(1);
    const uint32_t font_end_at = m_output_size;
    WriteUInt32BE(0);
    const uint32_t font_start = m_output_size;
    // An identity matrix, because the Top DICT already scales by 0.001.
    WriteDictInt(1);
    WriteDictInt(0);
    WriteDictInt(0);
    WriteDictInt(1);
    WriteDictInt(0);
    WriteDictInt(0);
    Put(kEscape);
    Put(7);
    WriteDictInt(GetStringID(font_name));
    Put(kEscape);
    Put(38);
    WriteDictInt(static_cast<int32_t>(used.private_length));
    WriteDictInt(static_cast<int32_t>(used.private_offset));
    Put(18);
    measured.font_dict_length = m_output_size - font_start;

    measured.private_offset = m_output_size;
    auto deltas = [this](const int32_t* values, size_t count, uint8_t op) {
        int32_t prev = 0;
        for (size_t i = 0; i < count; ++i) {
            // Each value is stored as the step from the one before: -16, 0, 424, 438 become -16,
            // 16, 424, 14.
            WriteDictInt(values[i] - prev);
            prev = values[i];
        }
        Put(op);
    };
    deltas(kBlueValues, std::size(kBlueValues), 6);
    deltas(kOtherBlues, std::size(kOtherBlues), 7);
    deltas(kFamilyBlues, std::size(kFamilyBlues), 8);
    deltas(kFamilyOtherBlues, std::size(kFamilyOtherBlues), 9);
    WriteDictInt(36);
    Put(10);
    WriteDictInt(136);
    Put(11);
    measured.private_length = m_output_size - measured.private_offset;
    PutUInt16(0);

    // Patch changes the filter's buffer directly, so pending output has to arrive there first.
    m_output_writer.Flush();
    Patch(top_end_at, measured.top_dict_length + 1);
    Patch(font_end_at, measured.font_dict_length + 1);
}

void CFFWriter::Patch(uint32_t at, uint32_t value) {
    uint8_t* p = m_output.GetBuffer() + at;
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

const uint8_t* CFFWriter::WriteCIDFont(uint32_t& length, const std::string& font_name,
                                       const std::string& second_name,
                                       const std::set<uint16_t>& cids) {
    PLX_VERIFY(m_glyph_count <= kMaxGlyphs, "Too many glyphs");
    PLX_VERIFY(cids.size() + 1 == m_glyph_count && !cids.count(0),
               "The CIDs do not match the glyphs");
    // The strings are registered before the first pass: the font DICT asks for its name after the
    // string INDEX is written, too late for a new string to be in it.
    GetStringID(font_name);
    GetStringID(second_name);
    GetStringID(kRegistry);
    GetStringID(kOrdering);
    // The DICTs hold offsets of what follows them, and their own size depends on those
    // offsets: each pass writes with the layout the pass before measured, until the
    // layout written is the layout measured.
    Layout used;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        Layout measured;
        WritePass(used, measured, font_name, cids);
        // The first pass cannot match, since it was written with zero offsets. Once both layouts
        // agree, the offsets in the buffer are the true ones.
        if (measured == used) {
            length = m_output_size;
            // Reset leaves m_output alone, so the bytes returned next are still there.
            Reset();
            return m_output.GetBuffer();
        }
        used = measured;
    }
    return nullptr;
}

void CFFWriter::Reset() {
    m_glyph_count = 0;
    m_glyph_ends.clear();
    m_char_strings_writer.SetFilter(&m_char_strings);
    m_char_strings.ResetBuffer();
    m_char_strings_size = 0;
    // Both containers are cleared together: identifiers are counted from the size of m_strings,
    // and a leftover map entry would name a string no longer in the INDEX.
    m_string_ids.clear();
    m_strings.clear();
    m_bbox[0] = m_bbox[1] = kNoPointMin;
    m_bbox[2] = m_bbox[3] = kNoPointMax;
}

} // namespace plx::PDF::Fnt
