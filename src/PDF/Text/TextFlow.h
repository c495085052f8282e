#pragma once

#include <memory>
#include <vector>

#include "PDF/Text/Block.h"
#include "PDF/Text/BoxGeometry.h"

namespace plx::PDF {

// Blocks of a page in reading order, such as the paragraphs of one column; owns them.
struct TextFlow {
    // Appends `block` (taken over); the first block gives the flow its box, later ones grow it.
    void AddBlock(std::unique_ptr<Block> block) {
        if (blocks.empty())
            box = block->box;
        else
            GrowBox(box, block->box);
        blocks.push_back(std::move(block));
    }

    std::vector<std::unique_ptr<Block>> blocks;
    Box box;
};

// The flows of a page in order: those of the first text angle met come first.
using FlowChain = std::vector<TextFlow>;

} // namespace plx::PDF
