// Icon drawings of this library's own design, written as plain content-stream text.
#include "PDF/Annots/IconDrawings.h"

namespace plx::PDF::Annots::icons {

// Opens a drawing with its stroke state. The join and cap arguments must be string literals, since
// they are pasted in by literal concatenation: ("1", "0") gives "0 G 0 i 0.59 w 4 M 1 j 0 J []0 d
// ". The trailing blanks keep the last operator apart from the drawing's first number. No fill
// colour is set, so the one written before the drawing holds.
#define PLX_ICON_STATE(join, cap) "0 G 0 i 0.59 w 4 M " join " j " cap " J []0 d  "

const char kComment[] =
    PLX_ICON_STATE("1", "0") "2 17.5 m 18 17.5 l 18 6.5 l 9.5 6.5 l 5 2.5 l 5.5 6.5 l 2 6.5 l h B "
                             "5 14 m 15 14 l S 5 11.5 m 15 11.5 l S 5 9 m 12 9 l S ";

const char kKey[] = PLX_ICON_STATE(
    "1", "1") "10 13 m 10 15.21 8.21 17 6 17 c 3.79 17 2 15.21 2 13 c 2 10.79 3.79 9 6 9 c "
              "8.21 9 10 10.79 10 13 c h B "
              "8.8 10.2 m 17.5 1.5 l 18.9 2.9 l 10.2 11.6 l h B "
              "14.2 4.8 m 16 6.6 l S 12.4 6.6 m 14.2 8.4 l S "
              "5.2 14.6 m 5.2 15.1 5.6 15.5 6.1 15.5 c 6.6 15.5 7 15.1 7 14.6 c "
              "7 14.1 6.6 13.7 6.1 13.7 c 5.6 13.7 5.2 14.1 5.2 14.6 c h S ";

// The 1.5 w comes after the disc is painted, so it thickens the question mark and leaves the
// outline at 0.59.
const char kHelp[] = PLX_ICON_STATE(
    "1", "1") "19 10 m 19 14.97 14.97 19 10 19 c 5.03 19 1 14.97 1 10 c 1 5.03 5.03 1 10 1 c "
              "14.97 1 19 5.03 19 10 c h B "
              "1.5 w 7 13 m 7 15 8.5 16 10 16 c 11.5 16 13 15 13 13 c 13 11.5 10 11 10 8.5 c S "
              "10 5.5 m 10 4 l S ";

const char kNewParagraph[] =
    PLX_ICON_STATE("1", "1") "10 19 m 3 12 l 17 12 l h B "
                             "4 2 m 4 9 l 8 2 l 8 9 l S "
                             "11 2 m 11 9 l 14 9 l 16 9 16 5.5 14 5.5 c 11 5.5 l S ";

const char kParagraph[] = PLX_ICON_STATE(
    "0", "0") "8 19 m 17 19 l 17 17.5 l 15.5 17.5 l 15.5 1 l 14 1 l 14 17.5 l 12 17.5 l 12 1 l "
              "10.5 1 l 10.5 11 l 8 11 l 5 11 3 13 3 15 c 3 17 5 19 8 19 c h B ";

// Spells out the text of PLX_ICON_STATE("0", "0"). The shape is a plain triangle with an extra
// point halfway along each side: (5.27, 8.35) lies midway between (0.54, 0.33) and (10.01, 16.36).
const char kInsert[] = "0 G 0 i 0.59 w 4 M 0 j 0 J []0 d  10.01 0.33 m 0.54 0.33 l 5.27 8.35 l "
                       "10.01 16.36 l 14.74 8.35 l 19.47 0.33 l 10.01 0.33 l h B ";

const char kNote[] = PLX_ICON_STATE(
    "1", "0") "3 19 m 13 19 l 17 15 l 17 1 l 3 1 l h B "
              "13 19 m 13 15 l 17 15 l S "
              "5.5 12 m 14.5 12 l S 5.5 9 m 14.5 9 l S 5.5 6 m 14.5 6 l S 5.5 3.5 m 11 3.5 l S ";

const char kSpeakerWaves[] = PLX_ICON_STATE("1", "1") "13.5 13 m 15.5 11.5 15.5 8.5 13.5 7 c S "
                                                      "15.5 15.5 m 18.5 12.5 18.5 7.5 15.5 4.5 c S "
                                                      "17.5 18 m 21.5 14 21.5 6 17.5 2 c S ";

const char kSpeakerBody[] =
    PLX_ICON_STATE("1", "0") "2 13 m 6 13 l 11 17.5 l 11 2.5 l 6 7 l 2 7 l h B ";

const char kMic[] =
    PLX_ICON_STATE("1", "1") "7 10 m 7 17 l 7 19 13 19 13 17 c 13 10 l 13 8 7 8 7 10 c h B "
                             "4.5 11 m 4.5 6 l 4.5 4 15.5 4 15.5 6 c 15.5 11 l S "
                             "10 4.5 m 10 1.5 l S 6 1.5 m 14 1.5 l S ";

// The 1 g stays in force after the frame, so the icon's fill colour has to be written again before
// the bars.
const char kGraphFrame[] =
    PLX_ICON_STATE("0", "0") "1 g 1.5 1.5 m 18.5 1.5 l 18.5 18.5 l 1.5 18.5 l h B "
                             "3.5 16.5 m 3.5 3.5 l 16.5 3.5 l S ";

// Sets no state of its own: the bars take the stroke state left by the frame and stand on its axis
// at y = 3.5.
const char kGraphBars[] = "5 3.5 m 5 9 l 7.5 9 l 7.5 3.5 l h B "
                          "9 3.5 m 9 14 l 11.5 14 l 11.5 3.5 l h B "
                          "13 3.5 m 13 11 l 15.5 11 l 15.5 3.5 l h B ";

const char kPushPin[] =
    PLX_ICON_STATE("1", "1") "7 19 m 13 19 l 12 17 l 12 12 l 15 9 l 5 9 l 8 12 l 8 17 l h B "
                             "10 9 m 10 1 l S ";

// Strokes only, so the fill colour has no effect here; 1.2 w replaces the 0.59 of the shared
// state.
const char kPaperclip[] = PLX_ICON_STATE(
    "1", "1") "1.2 w 13 6 m 13 15 l 13 18.5 7 18.5 7 15 c 7 4 l 7 1.5 11 1.5 11 4 c 11 13 l "
              "11 14.5 9 14.5 9 13 c 9 6 l S ";

// The hole is stroked over the filled body, not cut out of it, so the fill colour shows inside the
// ring.
const char kTag[] = PLX_ICON_STATE(
    "1", "0") "2 10 m 7 16 l 18 16 l 18 4 l 7 4 l h B "
              "6 10 m 6 10.8 6.7 11.5 7.5 11.5 c 8.3 11.5 9 10.8 9 10 c 9 9.2 8.3 8.5 7.5 8.5 c "
              "6.7 8.5 6 9.2 6 10 c h S "
              "10 12.5 m 16 12.5 l S 10 10 m 16 10 l S 10 7.5 m 16 7.5 l S ";

#undef PLX_ICON_STATE

} // namespace plx::PDF::Annots::icons
