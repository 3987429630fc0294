// The one UTF-8 decoder of every front end and of the command line.

#include "console/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvanex {
namespace {

// Input bytes and the full result expected from decoding the character at their start; bytes after
// that character are ignored.
struct Decoding {
    const char* what;
    std::string bytes;
    Utf8Decoded decoded;
};

constexpr Utf8Decoded character(char32_t c, std::size_t length) { return {Utf8Result::character, c, length}; }
// The length 1 lets a caller step over just the bad byte and try again at the next one.
constexpr Utf8Decoded invalid = {Utf8Result::invalid, 0, 1};
// The length 0 says that nothing was used up: the same bytes have to be offered again once more
// have arrived.
constexpr Utf8Decoded incomplete = {Utf8Result::incomplete, 0, 0};

// Incomplete means that more bytes could still finish a character; invalid means that none could.
// E2 98 may go on, but E0 80 is refused at once because it could only encode values below U+0800,
// which have shorter forms. In the same way ED A0 can only lead to a surrogate and F4 90 only to
// values above U+10FFFF.
TEST(Utf8Decoder, TakesOnlyTheShortestFormOfAScalarValue) {
    const std::vector<Decoding> cases = {
        {"nothing", "", incomplete},
        {"ASCII", "AB", character(U'A', 1)},
        {"two bytes", "\xC3\xA9", character(U'\u00E9', 2)},
        {"three bytes", "\xE2\x98\xBA", character(U'\u263A', 3)},
        {"four bytes", "\xF0\x9F\x98\x80", character(U'\U0001F600', 4)},
        {"the last scalar value", "\xF4\x8F\xBF\xBF", character(U'\U0010FFFF', 4)},
        {"the first and last BMP values past the surrogates", "\xEE\x80\x80", character(U'\uE000', 3)},
        {"a start that needs more", "\xE2\x98", incomplete},
        {"a four-byte start that needs more", "\xF0\x9F\x98", incomplete},
        {"a byte that starts nothing", "\xFF" "A", invalid},
        {"a lone continuation", "\x80", invalid},
        {"a start cut short by a letter", "\xC3(", invalid},
        {"an overlong two-byte form", "\xC0\x80", invalid},
        {"an overlong two-byte form of a letter", "\xC1\xBF", invalid},
        {"an overlong three-byte form, told at its second byte", "\xE0\x80", invalid},
        {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", invalid},
        {"a surrogate, told at its second byte", "\xED\xA0", invalid},
        {"beyond U+10FFFF, told at its second byte", "\xF4\x90", invalid},
        {"a lead byte past F4", "\xF5\x80\x80\x80", invalid},
        {"a third byte that is no continuation", "\xE2\x98" "A", invalid},
    };
    for (const Decoding& decoding : cases) {
        const Utf8Decoded decoded = decode_utf8(decoding.bytes);
        EXPECT_EQ(decoded.result, decoding.decoded.result) << decoding.what;
        EXPECT_EQ(decoded.character, decoding.decoded.character) << decoding.what;
        EXPECT_EQ(decoded.length, decoding.decoded.length) << decoding.what;
    }
}

// Typed bytes, whether further input may follow them, and the character expected; nullopt means
// that none can be given yet.
struct Typed {
    const char* what;
    std::string bytes;
    bool more_may_come;
    std::optional<DecodedCharacter> typed;
};

// The span only points into the string, so the string must outlive its use.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// When the bytes can't form a UTF-8 character, the first one alone is taken as Latin-1 and the
// rest are left for the next call. E9 alone waits while more may come, since it could start a
// three-byte character; followed by B it can't, so it is é at once. E2 98 with nothing to follow
// yields â with length 1 and leaves 98 behind.
TEST(Utf8Decoder, TypedBytesThatMakeNoCharacterAreLatin1) {
    const std::vector<Typed> cases = {
        {"a UTF-8 letter", "\xC3\xA9", false, DecodedCharacter{U'\u00E9', 2}},
        {"a Latin-1 letter before an ASCII one", "\xE9" "B", true, DecodedCharacter{U'\u00E9', 1}},
        {"a Latin-1 letter that could start a character waits", "\xE9", true, std::nullopt},
        {"... and is Latin-1 once nothing more comes", "\xE9", false, DecodedCharacter{U'\u00E9', 1}},
        {"a start cut short", "\xE2\x98", false, DecodedCharacter{U'\u00E2', 1}},
        {"a lone continuation", "\xBA", true, DecodedCharacter{U'\u00BA', 1}},
        {"a surrogate's first byte", "\xED\xA0\x80", true, DecodedCharacter{U'\u00ED', 1}},
        {"nothing typed", "", false, std::nullopt},
    };
    for (const Typed& typed : cases) {
        const auto character = typed_character(bytes_of(typed.bytes), typed.more_may_come);
        // Has to be an ASSERT: once both sides are known to agree, the test below for an empty
        // result also covers reading the expected value.
        ASSERT_EQ(character.has_value(), typed.typed.has_value()) << typed.what;
        if (!character) continue;
        EXPECT_EQ(character->character, typed.typed->character) << typed.what;
        EXPECT_EQ(character->length, typed.typed->length) << typed.what;
    }
}

// One bad or unfinished sequence makes the whole text fail, so the good characters before it
// aren't returned either. An empty text is a success with no characters.
TEST(Utf8Decoder, AWholeTextIsDecodedOnlyIfEveryByteIsPartOfACharacter) {
    EXPECT_EQ(decode_utf8_text("K-7 \xC3\xA9\xF0\x9F\x98\x80"), std::u32string(U"K-7 \u00E9\U0001F600"));
    EXPECT_EQ(decode_utf8_text(""), std::u32string());
    for (const char* broken : {"K\xE9", "K\xE2\x98", "\xED\xA0\x80", "\xC0\xAF"})
        EXPECT_FALSE(decode_utf8_text(broken)) << broken;
}

}  // namespace
}  // namespace korvanex
