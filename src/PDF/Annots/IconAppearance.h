#pragma once

#include <string>

namespace plx::PDF {
class Annot;
}

namespace plx::PDF::Annots {

// The appearance of the icon kinds (notes, file attachments, sounds): stored content text
// for a 20 by 20 box, written without a filter.

// The fill colour of the icon as "r g b rg " (six significant digits each): white when the
// annotation has no C, else C converted to RGB.
std::string IconFillOperator(const Annot& annot);

// Stores `content` as the annotation's normal appearance: the data of its existing normal
// appearance is replaced, or a new stream of its document is made; the stream is stamped
// with the box (0, 0, 20, 20), whatever the annotation's rectangle.
void StoreIconAppearance(Annot& annot, const std::string& content);

} // namespace plx::PDF::Annots
