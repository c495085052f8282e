#include "Codecs/JP2Boxes.h"

#include <initializer_list>

namespace plx::Platform {

namespace {

// A box: its type and where its contents lie (offsets into the file).
struct Box {
    uint32_t type = 0;
    uint64_t begin = 0;
    uint64_t end = 0;
};

constexpr uint32_t Tag(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
           uint32_t(uint8_t(t[2])) << 8 | uint32_t(uint8_t(t[3]));
}

uint64_t ReadBE(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// The boxes directly inside [begin, end), in order; false when one overruns the range.
bool ListBoxes(const uint8_t* data, uint64_t begin, uint64_t end, std::vector<Box>& out) {
    out.clear();
    uint64_t at = begin;
    while (at < end) {
        if (end - at < 8) return false;
        uint64_t length = ReadBE(data + at, 4);
        const uint32_t type = static_cast<uint32_t>(ReadBE(data + at + 4, 4));
        uint64_t header = 8;
        if (length == 1) {
            if (end - at < 16) return false;
            length = ReadBE(data + at + 8, 8);
            header = 16;
        } else if (length == 0) {
            length = end - at; // to the end of the enclosing range
        }
        if (length < header || length > end - at) return false;
        out.push_back({type, at + header, at + length});
        at += length;
    }
    return true;
}

// The first box of `type` directly inside [begin, end).
bool FindBox(const uint8_t* data, uint64_t begin, uint64_t end, uint32_t type, Box& found) {
    std::vector<Box> boxes;
    if (!ListBoxes(data, begin, end, boxes)) return false;
    for (const Box& box : boxes) {
        if (box.type == type) {
            found = box;
            return true;
        }
    }
    return false;
}

// The box at a path of types, each inside the one before, starting from the whole file.
bool FindPath(const uint8_t* data, uint64_t size, std::initializer_list<uint32_t> path,
              Box& found) {
    Box current{0, 0, size};
    for (uint32_t type : path)
        if (!FindBox(data, current.begin, current.end, type, current)) return false;
    found = current;
    return true;
}

// The brand of the file type box, or 0.
uint32_t Brand(const uint8_t* data, uint64_t size) {
    Box ftyp;
    if (!FindBox(data, 0, size, Tag("ftyp"), ftyp) || ftyp.end - ftyp.begin < 4) return 0;
    return static_cast<uint32_t>(ReadBE(data + ftyp.begin, 4));
}

// The enumerated colour space of a colour specification box (method 1), or 0.
uint32_t EnumeratedColour(const uint8_t* data, const Box& colr) {
    if (colr.end - colr.begin < 7 || data[colr.begin] != 1) return 0;
    return static_cast<uint32_t>(ReadBE(data + colr.begin + 3, 4));
}

// The colour of the first compositing layer: its own colour specification (directly or in
// a colour group), else the one of the JP2 header.
uint32_t LayerColour(const uint8_t* data, uint64_t size) {
    Box layer, box;
    if (FindBox(data, 0, size, Tag("jplh"), layer)) {
        if (FindBox(data, layer.begin, layer.end, Tag("colr"), box))
            return EnumeratedColour(data, box);
        Box group;
        if (FindBox(data, layer.begin, layer.end, Tag("cgrp"), group) &&
            FindBox(data, group.begin, group.end, Tag("colr"), box))
            return EnumeratedColour(data, box);
    }
    if (FindPath(data, size, {Tag("jp2h"), Tag("colr")}, box)) return EnumeratedColour(data, box);
    return 0;
}

// Gathers the fragments listed by a fragment table; all must lie in this file.
bool Gather(const uint8_t* data, uint64_t size, const Box& ftbl, std::vector<uint8_t>& out) {
    Box flst;
    if (!FindBox(data, ftbl.begin, ftbl.end, Tag("flst"), flst) || flst.end - flst.begin < 2)
        return false;
    const uint64_t count = ReadBE(data + flst.begin, 2);
    if (flst.end - flst.begin < 2 + count * 14) return false;
    out.clear();
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + flst.begin + 2 + i * 14;
        const uint64_t offset = ReadBE(entry, 8);
        const uint64_t length = ReadBE(entry + 8, 4);
        const uint64_t reference = ReadBE(entry + 12, 2);
        if (reference != 0 || offset > size || length > size - offset) return false;
        out.insert(out.end(), data + offset, data + offset + length);
    }
    return !out.empty();
}

} // namespace

bool FindJPXCodeStream(const uint8_t* data, uint64_t size, JP2FamilyImage& out) {
    std::vector<Box> boxes;
    if (!ListBoxes(data, 0, size, boxes)) return false;
    // The first compositing layer shows the first code-stream, in file order.
    for (const Box& box : boxes) {
        if (box.type == Tag("jp2c")) {
            out.codestream.assign(data + box.begin, data + box.end);
        } else if (box.type == Tag("ftbl")) {
            if (!Gather(data, size, box, out.codestream)) return false;
        } else {
            continue;
        }
        out.enumerated_colour_space = LayerColour(data, size);
        return !out.codestream.empty();
    }
    return false;
}

bool FindMJ2CodeStream(const uint8_t* data, uint64_t size, JP2FamilyImage& out) {
    if (Brand(data, size) != Tag("mjp2")) return false;
    Box stbl, stsz, chunks;
    if (!FindPath(data, size, {Tag("moov"), Tag("trak"), Tag("mdia"), Tag("minf"), Tag("stbl")},
                  stbl) ||
        !FindBox(data, stbl.begin, stbl.end, Tag("stsz"), stsz) || stsz.end - stsz.begin < 12)
        return false;
    // The first sample's size: the common size, or the first of the table.
    uint64_t length = ReadBE(data + stsz.begin + 4, 4);
    if (length == 0) {
        if (ReadBE(data + stsz.begin + 8, 4) == 0 || stsz.end - stsz.begin < 16) return false;
        length = ReadBE(data + stsz.begin + 12, 4);
    }
    uint64_t offset;
    if (FindBox(data, stbl.begin, stbl.end, Tag("stco"), chunks) &&
        chunks.end - chunks.begin >= 12 && ReadBE(data + chunks.begin + 4, 4) > 0) {
        offset = ReadBE(data + chunks.begin + 8, 4);
    } else if (FindBox(data, stbl.begin, stbl.end, Tag("co64"), chunks) &&
               chunks.end - chunks.begin >= 16 && ReadBE(data + chunks.begin + 4, 4) > 0) {
        offset = ReadBE(data + chunks.begin + 8, 8);
    } else {
        return false;
    }
    if (offset > size || length > size - offset || length == 0) return false;
    // A frame is a contiguous code-stream box (the first field of an interlaced frame), or
    // the code-stream itself.
    std::vector<Box> frame;
    if (ListBoxes(data, offset, offset + length, frame) && !frame.empty() &&
        frame[0].type == Tag("jp2c")) {
        out.codestream.assign(data + frame[0].begin, data + frame[0].end);
    } else {
        out.codestream.assign(data + offset, data + offset + length);
    }
    // The colour of a frame is the code-stream's own (its components, as coded).
    out.enumerated_colour_space = 0;
    return !out.codestream.empty();
}

} // namespace plx::Platform
