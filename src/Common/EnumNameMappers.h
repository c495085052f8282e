#pragma once

#include "Common/SimpleEnumMapper.h"

namespace plx {

// The process-wide name tables of the enumerations that the annotation and form code reads
// from and writes to PDF. Each is built and registered on first use (safely from any thread)
// and lives until the process ends. Every list ends with "Unknown" as its highest value,
// which unknown names map to.

// Form-field types: 0 "Button" ... 5 "Signature", 6 "Unknown".
const SimpleEnumMapper& FieldTypeNames();
// Annotation subtypes: 0 "Text" ... 27 "RichMedia", 28 "Unknown".
const SimpleEnumMapper& AnnotTypeNames();
// Line-ending styles: 0 "Square" ... 9 "None", 10 "Unknown".
const SimpleEnumMapper& LineEndingNames();
// File-attachment icons: 0 "Graph" ... 3 "Tag", 4 "Unknown".
const SimpleEnumMapper& FileAttachmentIconNames();
// Text-annotation icons: 0 "Comment" ... 6 "Note", 7 "Unknown".
const SimpleEnumMapper& TextIconNames();
// Rubber-stamp icons: 0 "Approved" ... 13 "Draft", 14 "Unknown".
const SimpleEnumMapper& RubberStampIconNames();

} // namespace plx
