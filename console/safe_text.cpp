/*
 * Makes text fit for a single line of a record or message by replacing, escaping or refusing
 * characters that would break the line or turn its direction. One table of ranges decides what
 * counts as such a character for the case reference check and for the escaped forms. Text in PC
 * codes goes its own way through record_text, which turns each code into a visible glyph. Input in
 * UTF-8 is decoded one character at a time, and a byte that does not decode is handled alone so
 * that reading can go on behind it.
 */
#include "console/safe_text.h"

#include <array>

#include "console/pc_glyphs.h"
#include "console/utf8.h"
#include "numbers/display.h"

namespace korvanex {

namespace {

struct CharacterRange {
    char32_t first;
    char32_t last;
};

// Both ends of a range belong to it. A range added here changes what check_case_reference refuses
// and what quoted and visible escape.
constexpr std::array<CharacterRange, 7> line_and_direction_controls = {{
    {0x0000, 0x001F},  // C0 controls, the line feed among them
    {0x007F, 0x009F},  // DEL and the C1 controls, NEL among them
    {0x061C, 0x061C},  // Arabic letter mark
    {0x200E, 0x200F},  // left-to-right and right-to-left marks
    {0x2028, 0x2029},  // line and paragraph separators
    {0x202A, 0x202E},  // embeddings and overrides
    {0x2066, 0x2069},  // isolates
}};

constexpr char32_t control_pictures = 0x2400;  // U+2400 + code: the code's visible symbol
// Has a constant of its own because adding 0x7F to control_pictures would give U+247F, not the
// symbol for DEL.
constexpr char32_t delete_picture = 0x2421;
constexpr std::uint8_t delete_code = 0x7F;
constexpr std::uint8_t first_printable = 0x20;

std::string code_point_name(char32_t character) { return "U+" + hexadecimal_digits(character, 4); }

}  // namespace

bool is_line_or_direction_control(char32_t character) {
    for (const CharacterRange& range : line_and_direction_controls)
        if (character >= range.first && character <= range.last) return true;
    return false;
}

std::string record_text(std::string_view pc_codes) {
    std::string text;
    for (const char byte : pc_codes) {
        // Plain char may be signed; without the cast, codes from 128 up could be negative and pass
        // for control codes.
        const auto code = static_cast<std::uint8_t>(byte);
        if (code < first_printable) text += utf8_encode(control_pictures + code);
        else if (code == delete_code) text += utf8_encode(delete_picture);
        else text += utf8_encode(pc_glyph(code));
    }
    return text;
}

CaseReferenceCheck check_case_reference(std::string_view text) {
    CaseReferenceCheck check;
    // Keeps the first problem found; later ones do not replace it.
    const auto refuse = [&check](std::string problem) {
        if (!check.problem) check.problem = std::move(problem);
    };
    std::size_t characters = 0;
    while (!text.empty()) {
        const Utf8Decoded decoded = decode_utf8(text);
        const std::size_t length = decoded.result == Utf8Result::character ? decoded.length : 1;
        const std::string_view bytes = text.substr(0, length);
        text.remove_prefix(length);
        if (decoded.result != Utf8Result::character) {
            refuse("must be UTF-8 text");
        } else if (is_line_or_direction_control(decoded.character)) {
            refuse("may not hold " + code_point_name(decoded.character) +
                   ", a control, line-break or direction character");
        } else if (characters == case_reference_limit) {
            // Reached by the 81st acceptable character, so kept holds the first 80. Refused bytes
            // and controls do not count towards the limit, and an empty text passes without a
            // problem.
            refuse("may hold at most " + std::to_string(case_reference_limit) + " characters");
            break;
        } else {
            check.kept += bytes;
            ++characters;
        }
    }
    return check;
}

namespace {

// Each byte that is not UTF-8 and each line or direction control written as
// \xHH or \uHHHH, and a backslash before `quote` and a backslash where one
// is given.
std::string escaped(std::string_view text, std::optional<char> quote) {
    std::string out;
    while (!text.empty()) {
        const Utf8Decoded decoded = decode_utf8(text);
        if (decoded.result != Utf8Result::character) {
            out += "\\x" + hexadecimal_digits(static_cast<unsigned char>(text.front()), 2);
            text.remove_prefix(1);
            continue;
        }
        const char32_t character = decoded.character;
        // Without a quote, as in visible, backslashes and quotes pass unchanged.
        if (quote && (character == static_cast<char32_t>(*quote) || character == U'\\')) out += '\\';
        if (is_line_or_direction_control(character))
            out += (character < 0x80 ? "\\x" : "\\u") + hexadecimal_digits(character, character < 0x80 ? 2 : 4);
        else
            out += text.substr(0, decoded.length);
        text.remove_prefix(decoded.length);
    }
    return out;
}

}  // namespace

std::string quoted(std::string_view text, char quote) { return quote + escaped(text, quote) + quote; }

std::string visible(std::string_view text) { return escaped(text, std::nullopt); }

std::string quoted_excerpt(std::string_view text, char quote) {
    std::size_t kept = 0;  // the bytes of the first excerpt_limit - 1 characters
    std::string_view rest = text;
    for (std::size_t characters = 0; !rest.empty(); ++characters) {
        // Notes where the 80th character begins, so a cut falls between whole characters. A text
        // of exactly 80 ends the loop and is quoted in full; one of 81 keeps 79 and the ellipsis.
        if (characters == excerpt_limit - 1) kept = text.size() - rest.size();
        // The cut comes before the escaping, so the limit counts characters of the source, and the
        // escaped result may be longer.
        if (characters == excerpt_limit) return quoted(std::string(text.substr(0, kept)) + "…", quote);
        const Utf8Decoded decoded = decode_utf8(rest);
        rest.remove_prefix(decoded.result == Utf8Result::character ? decoded.length : 1);
    }
    return quoted(text, quote);
}

}  // namespace korvanex
