#pragma once

#include <cstdint>

namespace plx::SDF {

// The codes of the problems that a document records while reading goes on
// (IssueRecorder). The numbers are part of the record that callers read back, so they never
// change; sites and tests use these names.
enum IssueCode : int32_t {
    // The token parser: a keyword that the hook refuses (or the end of the input) closes an
    // array or a dictionary. The cross-reference reader: the renumbering retry runs, or
    // entry 0 is not free. Document opening: the repair starts.
    e_issue_malformed_structure = 11,
    // Content reading: a malformed operator or one without its operands, a refused
    // recursion, a keyword inside an array or dictionary, a /Contents entry that is not a
    // stream.
    e_issue_malformed_content = 12,
    // An object is loaded from an object stream (recorded with the object stream).
    e_issue_object_in_object_stream = 14,
    // A cross-reference stream was read (issue levels 1 and 2).
    e_issue_xref_stream = 15,
    // No header in the first 1024 bytes, a header longer than 30 bytes, or one not at
    // offset 0.
    e_issue_header_misplaced = 121,
    // A header at offset 0 without the binary comment line after it.
    e_issue_no_binary_comment = 122,
    // The file does not begin with a strict header line (issue level 3 and higher).
    e_issue_header_not_strict = 123,
    // The first trailer's /ID is missing or not a direct array of two strings.
    e_issue_trailer_id_malformed = 131,
    // The file does not end with the startxref number, "%%EOF" and at most one end of line.
    e_issue_file_end_malformed = 133,
    // The /ID of the last trailer read differs from the first trailer's.
    e_issue_trailer_id_differs = 134,
    // A subsection's first number is not followed by exactly one space and a digit.
    e_issue_subsection_spacing = 141,
    // The line after "xref" does not begin with a digit.
    e_issue_xref_line_not_digit = 142,
    // A hexadecimal string has an odd number of digits.
    e_issue_odd_hex_string = 161,
    // Object loading, recorded with the object: no end of line after "stream".
    e_issue_no_eol_after_stream = 171,
    // The object number is not followed by one space and a digit.
    e_issue_object_number_spacing = 181,
    // The generation is not followed by one space and "obj".
    e_issue_generation_spacing = 182,
    // No end of line just before the object header.
    e_issue_no_eol_before_object = 183,
    // The closing keyword stands on the value's line.
    e_issue_end_keyword_on_value_line = 184,
    // No end of line after "obj".
    e_issue_no_eol_after_obj = 185,
    // No end of line after the closing keyword.
    e_issue_no_eol_after_end_keyword = 186,
    // A name is not valid UTF-8 (issue level 3 and higher).
    e_issue_name_not_utf8 = 187,
    // Images: an ICC profile with more than two problems, and one whose channel count
    // differs from the colour space's.
    e_issue_icc_profile_invalid = 232,
    e_issue_icc_channel_count = 233,
    // An XObject that yields no element.
    e_issue_xobject_without_element = 271,
    // Fonts: an embedded font program that cannot be opened, and a font file stream that
    // does not fit the font's kind.
    e_issue_font_program_unreadable = 321,
    e_issue_font_file_kind = 341,
    // Inline images: an LZW-compressed one, and one with a filter outside the short list.
    e_issue_inline_image_lzw = 1101,
    e_issue_inline_image_filter = 1103,
    // An array of more than 8191 elements, a dictionary of more than 8190 entries.
    e_issue_array_too_long = 1121,
    e_issue_dict_too_long = 1122,
    // A name longer than 127 bytes, a number token that is not a number, or a whole number
    // outside the signed 32-bit range.
    e_issue_token_out_of_range = 1123,
    // An unrecognised content operator other than "endstream".
    e_issue_unknown_operator = 2101,
    // An unrecognised blend-mode name (issue level 3 and higher).
    e_issue_unknown_blend_mode = 21021,
};

} // namespace plx::SDF
