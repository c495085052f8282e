#pragma once

// The stored drawings of the note, file-attachment and sound icons: content-stream text for
// a box of 20 by 20 units with its origin at the lower left. Each sets its own stroke
// colour (black), flatness, line width, miter limit, join, cap and dash, and paints with
// the fill colour in force where it fills.
namespace plx::PDF::Annots::icons {

// Notes (Subtype /Text).
extern const char kComment[];
extern const char kKey[];
extern const char kHelp[];
extern const char kNewParagraph[];
extern const char kParagraph[];
extern const char kInsert[];
extern const char kNote[];
// Sound: the waves (strokes only), then the body, which is filled.
extern const char kSpeakerWaves[];
extern const char kSpeakerBody[];
extern const char kMic[];
// File attachments: the graph's frame is white whatever the fill colour; its bars follow.
extern const char kGraphFrame[];
extern const char kGraphBars[];
extern const char kPushPin[];
extern const char kPaperclip[];
extern const char kTag[];

} // namespace plx::PDF::Annots::icons
