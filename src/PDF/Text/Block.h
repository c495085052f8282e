#pragma once

#include <cstddef>
#include <cstdint>

#include "PDF/Text/BoxGeometry.h"

namespace plx::PDF {

struct EmitContext;
class TextResultBuilder;

// A block of a page's text layout: a run (TRun, the glyphs of one text element, or of
// elements that carry on one word), a line (TLine, runs) or a paragraph (TPara, lines). The
// merging passes join blocks through the virtual operations without knowing their kinds; the
// writing of the layout lets every block emit itself.
//
// Ownership: a block belongs to one owner at a time (the pending group, a layout, a flow,
// or the line or paragraph it was joined into). IsJoinable and Join, when they succeed,
// take both blocks over: the answer owns them (or their parts; a block emptied on the way is
// deleted), and the caller gives up its pointers to both.
class Block {
public:
    enum Kind : uint8_t { e_run, e_line, e_para };

    explicit Block(Kind kind) : m_kind(kind) {}
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    virtual ~Block() = default;

    Kind GetKind() const { return m_kind; }

    // The lowest y at which a later block can still join this one on a line, and in a
    // paragraph.
    virtual double GetLowerLimit() const = 0;
    virtual double GetParaLowerLimit() const = 0;
    // The block that holds this one and `other` on one line, or null when they do not join.
    virtual Block* IsJoinable(Block* other) = 0;
    // The paragraph that holds this one and `other`, or null when `other` does not continue
    // this block as its next line.
    virtual Block* Join(Block* other) = 0;
    virtual void Emit(TextResultBuilder& out, const EmitContext& context) = 0;

    // Takes a new child's height into the mean of `children` heights (the new one counted).
    void AverageInHeight(double child_height, size_t children) {
        if (height == child_height) return;
        const double n = static_cast<double>(children);
        height = (height * (n - 1) + child_height) / n;
    }

    double GetCenterX() const { return (box.x1 + box.x2) * 0.5; }
    double GetCenterY() const { return (box.y1 + box.y2) * 0.5; }

    // Bounding box in the de-rotated frame of the text.
    Box box;
    // A run's text height; the mean of the children's heights for lines and paragraphs.
    double height = 0;
    // Runs only: the text element mapped text space to the page without turning or
    // mirroring it. (Beside the kind, so that the small members of a run that follow fill
    // the rest of their word: a page holds thousands of blocks.)
    bool upright = false;

private:
    Kind m_kind;
};

} // namespace plx::PDF
