#pragma once
// UTF-8 as every front end and the command line read it: one validated
// decoder. Only the shortest form of a Unicode scalar value is a character;
// overlong forms, surrogates and values past U+10FFFF are not, and a broken
// sequence is told as soon as the byte that breaks it is seen.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvanex {

enum class Utf8Result { character, incomplete, invalid };

struct Utf8Decoded {
    Utf8Result result = Utf8Result::incomplete;
    char32_t character = 0;  // with Utf8Result::character
    std::size_t length = 0;  // the bytes it takes: the character's, 1 for an invalid byte, 0 if incomplete
};

// The character the bytes start with. Incomplete while they are the start of
// a character that needs more of them (and for no bytes at all).
Utf8Decoded decode_utf8(std::span<const std::uint8_t> bytes);
Utf8Decoded decode_utf8(std::string_view bytes);

struct DecodedCharacter {
    char32_t character;
    std::size_t length;  // bytes it takes; the rest are read afresh
};

// Typed text: a byte that makes no UTF-8 character is the Latin-1 character
// of its number, so that no typed byte is lost. None while more bytes may
// still finish the character; once `more_may_come` is false, a character cut
// short gives its first byte as Latin-1.
std::optional<DecodedCharacter> typed_character(std::span<const std::uint8_t> bytes, bool more_may_come);

// The characters of a text that is UTF-8 from its first byte to its last;
// none if any part of it is not.
std::optional<std::u32string> decode_utf8_text(std::string_view text);

}  // namespace korvanex
