#pragma once
// Text that goes into a line of the case record or of a one-line message:
// nothing in it may end the line, forge another one, send the terminal a
// control sequence or turn the text's direction for whoever reads it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvanex {

// A character that a common reader takes as a line break or a control, or
// that turns or marks the direction of the text around it: the C0 and C1
// controls, DEL, U+2028 and U+2029, the bidirectional embeddings, overrides
// and isolates (U+202A..U+202E, U+2066..U+2069) and the direction marks
// (U+200E, U+200F, U+061C).
bool is_line_or_direction_control(char32_t character);

// An answer line's text, in PC codes, as the record's UTF-8: each code as the
// character the PC shows for it, and a control code as its visible symbol
// (code 7 as U+2407), so that nothing typed can break a line of the record.
std::string record_text(std::string_view pc_codes);

// The one rule for a case reference, in both editions: UTF-8 text of at most
// 80 characters without any line or direction control; otherwise it is
// taken exactly as given, blanks included.
inline constexpr std::size_t case_reference_limit = 80;

struct CaseReferenceCheck {
    std::string kept;                    // the text without what the rule leaves out
    std::optional<std::string> problem;  // why the text as given is refused, to follow its name
};

CaseReferenceCheck check_case_reference(std::string_view text);

// The text between two `quote` characters for a one-line message: a quote
// and a backslash get a backslash before them, a byte that is not UTF-8 and
// every line or direction control are written as \xHH or \uHHHH.
std::string quoted(std::string_view text, char quote = '"');

// Free text in a line of output read on a terminal: a byte that is not UTF-8
// and every line or direction control written as \xHH or \uHHHH, the rest
// as it is.
std::string visible(std::string_view text);

// The same for a message that names what was typed: a text of more than 80
// characters keeps its first 79 and "…", so that a huge value gives a short
// message.
inline constexpr std::size_t excerpt_limit = 80;
std::string quoted_excerpt(std::string_view text, char quote = '"');

}  // namespace korvanex
