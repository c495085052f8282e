#pragma once

#include <cstdint>
#include <string>

#include "PDF/Annots/Markup.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Stamp: a rubber stamp named by Name (see
// RubberStampIconNames()). Its appearance is a rounded box in the stamp's colour with the
// name in capitals (a blank before each inner capital) fitted inside it, turned by
// Rotate; the rectangle grows to at least 15 high and 5 per letter wide.
class RubberStamp : public Markup {
public:
    // Icon codes of GetIcon (the order of RubberStampIconNames()).
    enum Icon : int32_t {
        e_Approved = 0,
        e_Experimental = 1,
        e_NotApproved = 2,
        e_AsIs = 3,
        e_Expired = 4,
        e_NotForPublicRelease = 5,
        e_Confidential = 6,
        e_Final = 7,
        e_Sold = 8,
        e_Departmental = 9,
        e_ForComment = 10,
        e_TopSecret = 11,
        e_ForPublicRelease = 12,
        e_Draft = 13,
        e_Unknown = 14,
    };

    using Markup::Markup;

    // The code of Name; e_Draft when Name is missing, e_Unknown for a name not listed.
    int32_t GetIcon() const;
    // The text of Name, or "Draft" when it is missing.
    std::string GetIconName() const;

    // A stamp of an unknown name that already has an appearance keeps it (stored again as
    // the plain normal appearance).
    void RefreshAppearanceImpl() override;
};

} // namespace plx::PDF::Annots
