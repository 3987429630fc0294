#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#define NCURSES_NOMACROS
#include <curses.h>

namespace korvanex {
namespace {

constexpr int ctrl_left_code = KEY_MAX + 7;  // as curses numbers a terminal's extended keys
const std::vector<KeyBinding> terminal_keys = {{ctrl_left_code, ExtendedKey::ctrl_left}};

struct Mapping {
    const char* what;
    KeyInput input;
    Key key;
};

class KeyMapping : public ::testing::TestWithParam<Mapping> {};

TEST_P(KeyMapping, GivesThePcKey) {
    const Mapping& mapping = GetParam();
    EXPECT_EQ(map_key(mapping.input, terminal_keys), mapping.key) << mapping.what;
}

Key character(std::uint8_t code) { return Key::character(code); }
Key extended(ExtendedKey key) { return Key::of(key); }

INSTANTIATE_TEST_SUITE_P(
    Characters, KeyMapping,
    ::testing::Values(Mapping{"a letter", KeyInput::character(U'A'), character('A')},
                      Mapping{"Enter", KeyInput::character(U'\r'), character(13)},
                      Mapping{"Ctrl+J stays apart from Enter", KeyInput::character(U'\n'), character(10)},
                      Mapping{"the Backspace key sends 127", KeyInput::character(127), character(8)},
                      Mapping{"Ctrl+H", KeyInput::character(8), character(8)},
                      Mapping{"Ctrl-C, the break character", KeyInput::character(3), character(3)},
                      Mapping{"Tab", KeyInput::character(U'\t'), character(9)},
                      Mapping{"a control character", KeyInput::character(20), character(20)},
                      Mapping{"Ctrl+Space", KeyInput::character(0), extended(ExtendedKey::other)},
                      Mapping{"a letter of the PC set", KeyInput::character(U'\u00E9'), character(0x82)},
                      Mapping{"the last code of the set", KeyInput::character(U'\u00A0'), character(0xFF)},
                      Mapping{"a character without a PC code", KeyInput::character(U'\u20AC'),
                              extended(ExtendedKey::other)},
                      Mapping{"a glyph of a control code is no key", KeyInput::character(U'\u263A'),
                              extended(ExtendedKey::other)},
                      Mapping{"beyond the 16-bit plane", KeyInput::character(U'\U0001F600'),
                              extended(ExtendedKey::other)}));

INSTANTIATE_TEST_SUITE_P(
    KeyCodes, KeyMapping,
    ::testing::Values(Mapping{"F1", KeyInput::code(KEY_F(1)), extended(ExtendedKey::f1)},
                      Mapping{"F10", KeyInput::code(KEY_F(10)), extended(ExtendedKey::f10)},
                      Mapping{"F11", KeyInput::code(KEY_F(11)), extended(ExtendedKey::other)},
                      Mapping{"Shift+F1", KeyInput::code(KEY_F(13)), extended(ExtendedKey::other)},
                      Mapping{"Left", KeyInput::code(KEY_LEFT), extended(ExtendedKey::left)},
                      Mapping{"Right", KeyInput::code(KEY_RIGHT), extended(ExtendedKey::right)},
                      Mapping{"Up", KeyInput::code(KEY_UP), extended(ExtendedKey::up)},
                      Mapping{"Down", KeyInput::code(KEY_DOWN), extended(ExtendedKey::down)},
                      Mapping{"Home", KeyInput::code(KEY_HOME), extended(ExtendedKey::home)},
                      Mapping{"Home as some terminals send it", KeyInput::code(KEY_FIND), extended(ExtendedKey::home)},
                      Mapping{"End", KeyInput::code(KEY_END), extended(ExtendedKey::end)},
                      Mapping{"Ins", KeyInput::code(KEY_IC), extended(ExtendedKey::insert)},
                      Mapping{"Del", KeyInput::code(KEY_DC), extended(ExtendedKey::del)},
                      Mapping{"Page Up", KeyInput::code(KEY_PPAGE), extended(ExtendedKey::page_up)},
                      Mapping{"Page Down", KeyInput::code(KEY_NPAGE), extended(ExtendedKey::page_down)},
                      Mapping{"Backspace as a key code", KeyInput::code(KEY_BACKSPACE), character(8)},
                      Mapping{"Enter of the keypad", KeyInput::code(KEY_ENTER), character(13)},
                      Mapping{"a key of this terminal", KeyInput::code(ctrl_left_code),
                              extended(ExtendedKey::ctrl_left)},
                      Mapping{"Shift+Tab", KeyInput::code(KEY_BTAB), extended(ExtendedKey::other)},
                      Mapping{"an unknown key code", KeyInput::code(KEY_MAX + 99), extended(ExtendedKey::other)}));

TEST(KeyMapping, AWindowResizeAndAMouseEventAreNoKeys) {
    EXPECT_FALSE(map_key(KeyInput::code(KEY_RESIZE), terminal_keys));
    EXPECT_FALSE(map_key(KeyInput::code(KEY_MOUSE), terminal_keys));
}

std::vector<KeyInput> typed(const std::string& text) {
    std::vector<KeyInput> inputs;
    for (const char c : text) inputs.push_back(KeyInput::character(static_cast<unsigned char>(c)));
    return inputs;
}

struct Sequence {
    const char* what;
    std::vector<KeyInput> after_escape;
    bool complete;
};

class EscapeSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(EscapeSequence, EndsWhereTheKeyEnds) {
    const Sequence& sequence = GetParam();
    EXPECT_EQ(escape_sequence_complete(sequence.after_escape), sequence.complete) << sequence.what;
}

INSTANTIATE_TEST_SUITE_P(
    AfterAnEsc, EscapeSequence,
    ::testing::Values(Sequence{"nothing yet", {}, false},
                      Sequence{"Alt and a letter", typed("x"), true},
                      Sequence{"a control sequence begun", typed("["), false},
                      Sequence{"its parameters", typed("[1;9"), false},
                      Sequence{"its final character", typed("[1;9C"), true},
                      Sequence{"a tilde key", typed("[24;3~"), true},
                      Sequence{"a single shift begun", typed("O"), false},
                      Sequence{"a single shift ended", typed("OP"), true},
                      Sequence{"Alt and a key curses knows", {KeyInput::code(KEY_LEFT)}, true},
                      Sequence{"a key curses knows inside", {KeyInput::character(U'['), KeyInput::code(KEY_UP)},
                               true},
                      Sequence{"a sequence that never ends is cut", typed("[" + std::string(15, '1')), true}));

struct Decoding {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::optional<Utf8Character> result;
};

class Utf8Decoding : public ::testing::TestWithParam<Decoding> {};

TEST_P(Utf8Decoding, TakesWholeCharactersAndLeavesTheRestOfABadOne) {
    const Decoding& decoding = GetParam();
    const auto result = decode_utf8(decoding.bytes);
    ASSERT_EQ(result.has_value(), decoding.result.has_value()) << decoding.what;
    if (!result) return;
    EXPECT_EQ(result->character, decoding.result->character) << decoding.what;
    EXPECT_EQ(result->length, decoding.result->length) << decoding.what;
}

constexpr Utf8Character bad_byte = {replacement_character, 1};

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Decoding,
    ::testing::Values(Decoding{"nothing", {}, std::nullopt},
                      Decoding{"ASCII", {0x41, 0x42}, Utf8Character{U'A', 1}},
                      Decoding{"two bytes", {0xC3, 0xA9}, Utf8Character{U'\u00E9', 2}},
                      Decoding{"three bytes", {0xE2, 0x98, 0xBA}, Utf8Character{U'\u263A', 3}},
                      Decoding{"four bytes", {0xF0, 0x9F, 0x98, 0x80}, Utf8Character{U'\U0001F600', 4}},
                      Decoding{"a start that needs more", {0xE2, 0x98}, std::nullopt},
                      Decoding{"a byte that starts nothing", {0xFF, 0x41}, bad_byte},
                      Decoding{"a lone continuation", {0x80}, bad_byte},
                      Decoding{"a start cut short by a letter", {0xC3, 0x28}, bad_byte},
                      Decoding{"an overlong form", {0xC0, 0x80}, bad_byte},
                      Decoding{"a surrogate", {0xED, 0xA0, 0x80}, bad_byte},
                      Decoding{"beyond the last character", {0xF4, 0x90, 0x80, 0x80}, bad_byte}));

}  // namespace
}  // namespace korvanex
