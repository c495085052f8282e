#pragma once

#include <cstdint>

namespace plx::PDF {

class Block;

// Whether a line is the next line of a paragraph: the one place where the text engine answers
// it. The stage that asks measures once (NextLineEvidence::OfDrawnNext while the page is read
// and a group of lines is built, NextLineEvidence::OfPlaced in the paragraph pass);
// JudgeNextLine decides against the thresholds of Paragraphs (Rules/Thresholds.h).

// The rule that decided, in the order the judge asks them.
enum class ParagraphRule : uint8_t {
    e_beside,          // met by its place, the line stands neither above nor below
    e_other_size,      // heights too different
    e_no_overlap,      // the line does not overlap the one it would follow
    e_narrow_overlap,  // it overlaps too little of its own width
    e_step,            // it stands too close or too far, below or above
    e_other_direction, // drawn next, it steps the other way than the paragraph does
    e_closer,          // it stands closer than the paragraph's spacing
    e_wider,           // it stands further than the paragraph's spacing
    e_next,            // the next line
};

// What a line shows about going on a paragraph, measured against the paragraph's line it
// would follow (its last, or its first for a line above it).
struct NextLineEvidence {
    // How the line was met: drawn right after the group's last line while the page is read,
    // or by its place in the paragraph pass.
    bool drawn_next = false;
    // Met by its place: the line stands neither wholly above nor wholly below the paragraph.
    bool beside = false;
    double height_spread = 0; // between the paragraph's height and the line's
    double ref_height = 0;    // of the paragraph's line it would follow
    double overlap = 0;       // along the line between the two, negative where they overlap
    double width = 0;         // of the line
    // From the line it would follow down to this one, between their bottoms (drawn next:
    // signed, positive down; met by its place: its size), and the paragraph's mean spacing
    // of lines (0 while unknown).
    double step = 0;
    double spacing = 0;

    // The group being built, whose last line is `last`, mean height `mean_height` and mean
    // spacing `mean_spacing` (0 while unknown), and the run drawn next.
    static NextLineEvidence OfDrawnNext(const Block& last, const Block& run, double mean_height,
                                        double mean_spacing);
    // A run, line or paragraph `block` and a line or run `line` met by its place.
    static NextLineEvidence OfPlaced(const Block& block, const Block& line);
};

struct NextLineVerdict {
    bool next;
    ParagraphRule rule;
};

NextLineVerdict JudgeNextLine(const NextLineEvidence& e);

} // namespace plx::PDF
