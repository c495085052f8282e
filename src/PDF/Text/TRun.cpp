#include "PDF/Text/TRun.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "PDF/Text/LineJoin.h"
#include "PDF/Text/TPara.h"
#include "PDF/Text/WordGap.h"

namespace plx::PDF {

TRun::TRun(SDF::Obj* font_dict, double run_height, uint8_t red, uint8_t green, uint8_t blue,
           uint64_t index, double base, std::pmr::memory_resource* storage)
    : Block(e_run), frags(storage), font(font_dict), element_index(index),
      color{red, green, blue}, baseline(base) {
    height = run_height;
}

void TRun::AddFragment(WordFrag&& frag) {
    if (frags.empty()) {
        box = frag.box;
        quad = frag.quad;
    } else {
        GrowBox(box, frag.box);
        Common::UnionQuads(quad.data(), frag.quad.data(), 1);
    }
    glyph_count += static_cast<int32_t>(frag.glyphs.size());
    baseline = frag.baseline;
    frags.push_back(std::move(frag));
}

double TRun::GetMeanCharWidth() const {
    return MeanCharWidth(std::fabs(box.x2 - box.x1), glyph_count, height);
}

Block* TRun::IsJoinable(Block* other) {
    if (other->GetKind() != e_run) return other->IsJoinable(this);
    auto* run = static_cast<TRun*>(other);
    if (LineJoinScore(*this, *run) >= 0) return nullptr;
    auto line = std::make_unique<TLine>();
    line->AddRun(std::unique_ptr<TRun>(this));
    line->AddRun(std::unique_ptr<TRun>(run));
    return line.release();
}

Block* TRun::Join(Block* other) {
    if (other->GetKind() == e_para || !IsParagraphContinuation(*this, *other)) return nullptr;
    auto para = std::make_unique<TPara>();
    para->AddLine(WrapInLine(std::unique_ptr<TRun>(this)));
    para->AddLine(AsLine(other));
    return para.release();
}

} // namespace plx::PDF
