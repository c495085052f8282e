/*
 * Builds a simple font that keeps the dictionary's encoding but takes its metrics and widths from
 * a standard font.
 */
#include "PDF/Font/StandInFont.h"

#include "PDF/Font/Base14Font.h"
#include "PDF/Font/FontNames.h"

namespace plx::PDF::Fnt {

StandInFont::StandInFont(SDF::Obj* font_dict) : SimpleFont(font_dict, WithoutDescriptor{}) {
    // The standard font is settled first, since the metrics, the fallback encoding and the widths
    // all depend on it.
    m_base14_type = ParseStyleSuffix(GetName().c_str());
    if (m_base14_type == Font::e_null) m_base14_type = Font::e_helvetica;
    TakeStandardMetrics();
    if (!InitBaseEncoding(true)) {
        const bool symbolic =
            m_base14_type == Font::e_symbol || m_base14_type == Font::e_zapf_dingbats;
        InstallEncoding(symbolic ? *GetBase14Font(m_base14_type).encoding : kStandardEncoding,
                        symbolic ? e_winansi_encoding : e_standard_encoding);
    }
    AddEncodingDifferences(true);
    InitStandardWidths();
}

StandInFont::~StandInFont() = default;

} // namespace plx::PDF::Fnt
