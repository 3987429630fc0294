/*
 * Decodes one UTF-8 character at a time from the front of a byte sequence, with a table of lead
 * bytes that gives the length and the allowed second byte. The two callers differ in what they do
 * with bytes that make no character: typed_character falls back to a single byte, and
 * decode_utf8_text gives up on the whole text. Both step forward by the length the decoder
 * reports.
 */
#include "console/utf8.h"

#include <array>

namespace korvanex {

namespace {

struct ByteRange {
    std::uint8_t lowest;
    std::uint8_t highest;
};

// The well-formed sequences by their lead byte: the range the second byte
// must fall in (which rules out overlong forms, surrogates and values past
// U+10FFFF), every later byte being a continuation 80..BF.
struct Utf8Form {
    ByteRange lead;
    std::size_t length;
    ByteRange second;
};
constexpr ByteRange continuation = {0x80, 0xBF};
constexpr std::array<Utf8Form, 7> multibyte_forms = {{
    {{0xC2, 0xDF}, 2, continuation},
    {{0xE0, 0xE0}, 3, {0xA0, 0xBF}},
    {{0xE1, 0xEC}, 3, continuation},
    {{0xED, 0xED}, 3, {0x80, 0x9F}},
    {{0xEE, 0xEF}, 3, continuation},
    {{0xF0, 0xF0}, 4, {0x90, 0xBF}},
    {{0xF1, 0xF3}, 4, continuation},
}};
constexpr Utf8Form last_form = {{0xF4, 0xF4}, 4, {0x80, 0x8F}};

bool within(std::uint8_t byte, ByteRange range) { return byte >= range.lowest && byte <= range.highest; }

// Null for bytes that can start no character: the continuations 80..BF, C0 and C1, and F5 upwards.
const Utf8Form* form_of(std::uint8_t lead) {
    for (const Utf8Form& form : multibyte_forms)
        if (within(lead, form.lead)) return &form;
    return within(lead, last_form.lead) ? &last_form : nullptr;
}

// Indexed by sequence length. For C3 A9 the length is 2, so C3 & 1F gives 3, and (3 << 6) | 29
// gives U+00E9.
constexpr std::array<std::uint8_t, 5> lead_payload_mask = {0, 0x7F, 0x1F, 0x0F, 0x07};

}  // namespace

Utf8Decoded decode_utf8(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    const std::uint8_t lead = bytes.front();
    if (lead < 0x80) return {Utf8Result::character, lead, 1};
    const Utf8Form* form = form_of(lead);
    if (form == nullptr) return {Utf8Result::invalid, 0, 1};
    char32_t character = lead & lead_payload_mask[form->length];
    for (std::size_t i = 1; i < form->length; ++i) {
        // The end is tested only after the earlier bytes have passed, so E2 82 is incomplete but
        // E0 80 is already invalid.
        if (i >= bytes.size()) return {};
        // Only the lead byte is given up, as the byte that broke the sequence may itself start a
        // character.
        if (!within(bytes[i], i == 1 ? form->second : continuation)) return {Utf8Result::invalid, 0, 1};
        character = (character << 6) | (bytes[i] & 0x3Fu);
    }
    return {Utf8Result::character, character, form->length};
}

Utf8Decoded decode_utf8(std::string_view bytes) {
    return decode_utf8(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<DecodedCharacter> typed_character(std::span<const std::uint8_t> bytes, bool more_may_come) {
    if (bytes.empty()) return std::nullopt;
    const Utf8Decoded decoded = decode_utf8(bytes);
    if (decoded.result == Utf8Result::character) return DecodedCharacter{decoded.character, decoded.length};
    if (decoded.result == Utf8Result::incomplete && more_may_come) return std::nullopt;
    return DecodedCharacter{bytes.front(), 1};
}

std::optional<std::u32string> decode_utf8_text(std::string_view text) {
    std::u32string characters;
    while (!text.empty()) {
        const Utf8Decoded decoded = decode_utf8(text);
        // A character cut short at the end also refuses the text, while an empty text gives an
        // empty string.
        if (decoded.result != Utf8Result::character) return std::nullopt;
        characters.push_back(decoded.character);
        text.remove_prefix(decoded.length);
    }
    return characters;
}

}  // namespace korvanex
