/*
 * Walks a page's lines and each line's words in the extractor's order, turning every word into one
 * UTF-16 line of text, with its box in front on request, and passing it to an output batch that is
 * written out at the end.
 */
#include "Apps/Glyphcat/WordListForm.h"

#include <string>

#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/Misc.h"
#include "Apps/Glyphcat/OutputBatch.h"
#include "PDF/TextExtractor.h"

namespace glyphcat {

void WriteWordList(const plx::PDF::TextExtractor& text, AppOptions& opts) {
    using plx::PDF::TextExtractor;
    std::string fields;
    OutputBatch out(opts);
    for (TextExtractor::Line line = text.GetFirstLine(); line.IsValid();
         line = line.GetNextLine()) {
        for (TextExtractor::Word word = line.GetFirstWord(); word.IsValid();
             word = word.GetNextWord()) {
            fields.clear();
            if (opts.m_output_bbox) {
                const plx::PDF::Rect box = word.GetBBox();
                // Corners become origin and size: x1 10, y1 20, x2 50, y2 32 give 10, 20, 40, 12.
                AppendDoubleFields(fields, {box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1});
            }
            out.AddLine([&](plx::UString& text_line) {
                for (char c : fields) text_line.PushBack(static_cast<char16_t>(c));
                text_line.Append(word.GetString(), static_cast<size_t>(word.GetStringLen()));
                text_line.PushBack(u'\n');
            });
        }
    }
    out.Write();
}

} // namespace glyphcat
