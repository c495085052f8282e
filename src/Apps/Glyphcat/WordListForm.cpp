#include "Apps/Glyphcat/WordListForm.h"

#include <string>

#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/Console.h"
#include "Apps/Glyphcat/Misc.h"
#include "PDF/TextExtractor.h"

namespace glyphcat {

void WriteWordList(const plx::PDF::TextExtractor& text, AppOptions& opts) {
    using plx::PDF::TextExtractor;
    std::string fields;
    for (TextExtractor::Line line = text.GetFirstLine(); line.IsValid();
         line = line.GetNextLine()) {
        for (TextExtractor::Word word = line.GetFirstWord(); word.IsValid();
             word = word.GetNextWord()) {
            fields.clear();
            if (opts.m_output_bbox) {
                const plx::PDF::Rect box = word.GetBBox();
                AppendDoubleFields(fields, {box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1});
            }
            opts.m_text = plx::UString();
            for (char c : fields) opts.m_text.PushBack(static_cast<char16_t>(c));
            opts.m_text.Append(word.GetString(), static_cast<size_t>(word.GetStringLen()));
            opts.m_text.PushBack(u'\n');
            WriteOutput(opts, opts.m_text);
        }
    }
}

} // namespace glyphcat
