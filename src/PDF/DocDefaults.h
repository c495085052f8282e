#pragma once

namespace plx::SDF {
class DocImpl;
class Indirect;
} // namespace plx::SDF

namespace plx::PDF {

// Two objects that the page layer falls back on, made once per document on first request
// (under the document's layer lock, so that concurrent callers get the same one) and
// appended to its cross-reference table, which owns them.

// << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>, for
// a content stream that names a font its resources lack. Its entry stays free: it is
// never saved.
SDF::Indirect* DefaultFontResource(SDF::DocImpl& doc);

// A blank letter-size page, << /Type /Page /MediaBox [0 0 612 792] /Resources << /ProcSet
// [/PDF /Text /ImageB /ImageC /ImageI] >> >>, standing in for a broken kid of the page tree.
SDF::Indirect* CreatePageDict(SDF::DocImpl& doc);

} // namespace plx::PDF
