/*
 * Turns the page's key names into console keys in three tries, the first that fits winning: the
 * whole name in a table, then Ctrl+Enter, then a single character with or without Ctrl. The table
 * goes first because names such as "F1" and "Ctrl+Home" are longer than one character and would
 * otherwise end as ExtendedKey::other. No state is kept between calls, so a key's meaning never
 * depends on the keys before it.
 */
#include "web/browser_keys.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "console/pc_glyphs.h"
#include "console/utf8.h"

namespace korvanex {

namespace {

struct NamedKey {
    std::string_view name;
    Key key;
};

constexpr Key extended(ExtendedKey key) { return Key::of(key); }
constexpr Key character(std::uint8_t code) { return Key::character(code); }

constexpr std::string_view ctrl_prefix = "Ctrl+";

// Matched against the whole name, so a Ctrl form needs its own row: "Ctrl+PageUp" has none and
// comes out as ExtendedKey::other.
constexpr std::array<NamedKey, 29> named_keys = {{
    {"F1", extended(ExtendedKey::f1)},
    {"F2", extended(ExtendedKey::f2)},
    {"F3", extended(ExtendedKey::f3)},
    {"F4", extended(ExtendedKey::f4)},
    {"F5", extended(ExtendedKey::f5)},
    {"F6", extended(ExtendedKey::f6)},
    {"F7", extended(ExtendedKey::f7)},
    {"F8", extended(ExtendedKey::f8)},
    {"F9", extended(ExtendedKey::f9)},
    {"F10", extended(ExtendedKey::f10)},
    {"ArrowUp", extended(ExtendedKey::up)},
    {"ArrowDown", extended(ExtendedKey::down)},
    {"ArrowLeft", extended(ExtendedKey::left)},
    {"ArrowRight", extended(ExtendedKey::right)},
    {"Home", extended(ExtendedKey::home)},
    {"End", extended(ExtendedKey::end)},
    {"Insert", extended(ExtendedKey::insert)},
    {"Delete", extended(ExtendedKey::del)},
    {"PageUp", extended(ExtendedKey::page_up)},
    {"PageDown", extended(ExtendedKey::page_down)},
    {"Backspace", character(8)},
    {"Tab", character(9)},
    {"Enter", character(13)},
    {"Escape", character(27)},
    {"Ctrl+ArrowLeft", extended(ExtendedKey::ctrl_left)},
    {"Ctrl+ArrowRight", extended(ExtendedKey::ctrl_right)},
    {"Ctrl+Home", extended(ExtendedKey::ctrl_home)},
    {"Ctrl+End", extended(ExtendedKey::ctrl_end)},
    {"Ctrl+PageDown", extended(ExtendedKey::ctrl_page_down)},
}};

// The control codes of Ctrl with a key that is not a letter, as on the PC.
struct ControlCharacter {
    char32_t with_ctrl;
    std::uint8_t code;
};
// 6 and ^ share a code, as do - and _, so either character of a pair gives the same key.
constexpr std::array<ControlCharacter, 7> control_characters = {{
    {U'[', 27}, {U'\\', 28}, {U']', 29}, {U'6', 30}, {U'^', 30}, {U'-', 31}, {U'_', 31},
}};
constexpr std::uint8_t ctrl_enter = 10;

Key typed_character(char32_t c) {
    // Backspace, Tab, Enter and Escape come by name from the table, so a raw control character is
    // not taken as a key's code.
    if (c < 0x20 || c == 0x7F) return Key::of(ExtendedKey::other);
    if (c < 0x80) return Key::character(static_cast<std::uint8_t>(c));
    if (const auto code = pc_code_of(c)) return Key::character(*code);
    return Key::of(ExtendedKey::other);
}

Key ctrl_character(char32_t c) {
    // The range test comes first because isalpha is undefined for values beyond unsigned char.
    // Either case gives the same code: c becomes C, 0x43, whose low five bits are 3.
    if (c < 0x80 && std::isalpha(static_cast<int>(c)) != 0)
        return Key::character(static_cast<std::uint8_t>(std::toupper(static_cast<int>(c)) & 0x1F));
    const auto* control = std::find_if(control_characters.begin(), control_characters.end(),
                                       [c](const ControlCharacter& entry) { return entry.with_ctrl == c; });
    if (control != control_characters.end()) return Key::character(control->code);
    return Key::of(ExtendedKey::other);
}

}  // namespace

std::optional<Key> map_browser_key(std::string_view name) {
    if (name.empty()) return std::nullopt;
    const auto* named = std::find_if(named_keys.begin(), named_keys.end(),
                                     [name](const NamedKey& entry) { return entry.name == name; });
    if (named != named_keys.end()) return named->key;
    // The length test leaves a bare "Ctrl+" whole, as five characters without a meaning, while
    // "Ctrl++" is Ctrl with the plus character.
    const bool ctrl = name.starts_with(ctrl_prefix) && name.size() > ctrl_prefix.size();
    const std::string_view key = ctrl ? name.substr(ctrl_prefix.size()) : name;
    if (ctrl && key == "Enter") return Key::character(ctrl_enter);
    // A name that is not UTF-8 is refused as a terminal's broken bytes are;
    // any other name of more than one character is a key without a meaning.
    const auto characters = decode_utf8_text(key);
    if (!characters) return std::nullopt;
    if (characters->size() != 1) return Key::of(ExtendedKey::other);
    return ctrl ? ctrl_character(characters->front()) : typed_character(characters->front());
}

}  // namespace korvanex
