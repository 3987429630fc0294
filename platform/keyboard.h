#pragma once
// The terminal's keyboard as the PC keyboard: what each input that curses
// reads means as a key of the console. Pure functions, so that every key can
// be checked without a terminal.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/key.h"

namespace korvanex {

// One input from curses' wide-character reader.
struct KeyInput {
    bool key_code = false;    // a curses key code (KEY_LEFT, ...), not a character
    std::uint32_t value = 0;  // the key code, or the Unicode character

    static constexpr KeyInput character(char32_t c) { return {false, static_cast<std::uint32_t>(c)}; }
    static constexpr KeyInput code(int c) { return {true, static_cast<std::uint32_t>(c)}; }
};

// A key code that depends on the terminal, found at run time.
struct KeyBinding {
    int code = 0;
    ExtendedKey key = ExtendedKey::other;
};

// The Ctrl-modified keys that curses knows by their extended terminfo names.
struct NamedKey {
    const char* terminfo_name;
    ExtendedKey key;
};
inline constexpr std::array<NamedKey, 5> ctrl_keys = {{
    {"kLFT5", ExtendedKey::ctrl_left},
    {"kRIT5", ExtendedKey::ctrl_right},
    {"kHOM5", ExtendedKey::ctrl_home},
    {"kEND5", ExtendedKey::ctrl_end},
    {"kNXT5", ExtendedKey::ctrl_page_down},
}};

// The key an input stands for. No key for inputs that are not keys (a window
// resize, a mouse event); ExtendedKey::other for every key without a meaning
// here, so that it beeps. An Esc that starts a sequence is handled apart, see
// below.
std::optional<Key> map_key(KeyInput input, std::span<const KeyBinding> terminal_keys);

// A character from the bytes of a UTF-8 terminal, decoded here rather than by
// curses, which drops good bytes that follow a bad one.
struct Utf8Character {
    char32_t character;  // replacement_character for bytes that make none
    std::size_t length;  // bytes it takes; the rest are read afresh
};
inline constexpr char32_t replacement_character = U'\uFFFD';

// None while the bytes are the start of a character that needs more of them.
std::optional<Utf8Character> decode_utf8(std::span<const std::uint8_t> bytes);

// An Esc followed at once by more input is a key that curses did not know
// (an Alt combination, or a terminal's sequence missing from its description).
// Tells whether the inputs read after the Esc so far make up the whole
// sequence, so that all of it is swallowed as one key.
bool escape_sequence_complete(std::span<const KeyInput> after_escape);

}  // namespace korvanex
