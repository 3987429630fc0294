#pragma once
// A key as the keyboard delivers it: a character code of the PC's 8-bit set,
// or one of the extended keys that carry no character.

#include <cstdint>

namespace korvanex {

enum class ExtendedKey : std::uint8_t {
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10,
    up, down, left, right,
    home, end, insert, del,
    page_up, page_down,
    ctrl_left, ctrl_right, ctrl_home, ctrl_end, ctrl_page_down,
    other,  // any other extended key: Alt combinations, F11, and so on
};

struct Key {
    bool extended = false;
    std::uint8_t code = 0;                     // the character, when not extended
    ExtendedKey extended_key = ExtendedKey::other;  // the key, when extended

    static constexpr Key character(std::uint8_t code) { return Key{false, code, ExtendedKey::other}; }
    static constexpr Key of(ExtendedKey key) { return Key{true, 0, key}; }
    friend constexpr bool operator==(Key, Key) = default;
};

constexpr int function_key_number(ExtendedKey key) {
    return key <= ExtendedKey::f10 ? static_cast<int>(key) + 1 : 0;
}

}  // namespace korvanex
