#pragma once

namespace plx::PDF {

class Block;
class TRun;

// How well run `b` continues run `a` on one line: negative when they join (the more
// negative, the better), positive when they stay apart. Runs on other baselines or of very
// different heights score 1000000 and 100000, runs that overlap by more than 0.3 of the
// height a positive score that grows with the overlap.
double LineJoinScore(const TRun& a, const TRun& b);

// True when `line` (a line or a run) is the next line of `block`'s paragraph: similar
// height, overlapping by at least 85 % of its width, between 0.5 and 4 heights below or
// above, and, for a paragraph with known spacing, within 10 % of that spacing.
bool IsParagraphContinuation(const Block& block, const Block& line);

} // namespace plx::PDF
