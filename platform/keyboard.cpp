#include "platform/keyboard.h"

#include <algorithm>

#include "console/pc_glyphs.h"

// Last, and without its function-like macros (border, erase, ...): its names
// must not meet the program's.
#define NCURSES_NOMACROS
#include <curses.h>

namespace korvanex {

namespace {

struct CursesKey {
    int code;
    Key key;
};

constexpr Key extended(ExtendedKey key) { return Key::of(key); }

constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t enter = 13;
constexpr char32_t delete_character = 127;  // what most terminals send for Backspace

const std::array<CursesKey, 28> curses_keys = {{
    {KEY_UP, extended(ExtendedKey::up)},
    {KEY_DOWN, extended(ExtendedKey::down)},
    {KEY_LEFT, extended(ExtendedKey::left)},
    {KEY_RIGHT, extended(ExtendedKey::right)},
    {KEY_HOME, extended(ExtendedKey::home)},
    {KEY_FIND, extended(ExtendedKey::home)},
    {KEY_A1, extended(ExtendedKey::home)},
    {KEY_END, extended(ExtendedKey::end)},
    {KEY_SELECT, extended(ExtendedKey::end)},
    {KEY_C1, extended(ExtendedKey::end)},
    {KEY_IC, extended(ExtendedKey::insert)},
    {KEY_DC, extended(ExtendedKey::del)},
    {KEY_PPAGE, extended(ExtendedKey::page_up)},
    {KEY_A3, extended(ExtendedKey::page_up)},
    {KEY_NPAGE, extended(ExtendedKey::page_down)},
    {KEY_C3, extended(ExtendedKey::page_down)},
    {KEY_BACKSPACE, Key::character(backspace)},
    {KEY_ENTER, Key::character(enter)},
    {KEY_F(1), extended(ExtendedKey::f1)},
    {KEY_F(2), extended(ExtendedKey::f2)},
    {KEY_F(3), extended(ExtendedKey::f3)},
    {KEY_F(4), extended(ExtendedKey::f4)},
    {KEY_F(5), extended(ExtendedKey::f5)},
    {KEY_F(6), extended(ExtendedKey::f6)},
    {KEY_F(7), extended(ExtendedKey::f7)},
    {KEY_F(8), extended(ExtendedKey::f8)},
    {KEY_F(9), extended(ExtendedKey::f9)},
    {KEY_F(10), extended(ExtendedKey::f10)},
}};

bool is_event(int code) { return code == KEY_RESIZE || code == KEY_MOUSE; }

Key map_key_code(int code, std::span<const KeyBinding> terminal_keys) {
    const auto* fixed = std::find_if(curses_keys.begin(), curses_keys.end(),
                                     [code](const CursesKey& entry) { return entry.code == code; });
    if (fixed != curses_keys.end()) return fixed->key;
    const auto bound = std::find_if(terminal_keys.begin(), terminal_keys.end(),
                                    [code](const KeyBinding& binding) { return binding.code == code; });
    if (bound != terminal_keys.end()) return Key::of(bound->key);
    return Key::of(ExtendedKey::other);
}

Key map_character(char32_t c) {
    if (c == delete_character) return Key::character(backspace);
    if (c == 0) return Key::of(ExtendedKey::other);  // Ctrl+Space: no character of the line
    if (c < 0x80) return Key::character(static_cast<std::uint8_t>(c));
    if (const auto code = pc_code_of(c)) return Key::character(*code);
    return Key::of(ExtendedKey::other);
}

constexpr char32_t control_sequence_introducer = U'[';
constexpr char32_t single_shift_three = U'O';
constexpr std::size_t longest_sequence = 16;

bool is_final_byte(const KeyInput& input) {
    return !input.key_code && input.value >= 0x40 && input.value <= 0x7E;
}

struct Utf8Form {
    std::uint8_t lead_mask;
    std::uint8_t lead_bits;
    std::size_t length;
    char32_t smallest;  // anything less is an overlong form
};
constexpr std::array<Utf8Form, 3> multibyte_forms = {{
    {0xE0, 0xC0, 2, 0x80},
    {0xF0, 0xE0, 3, 0x800},
    {0xF8, 0xF0, 4, 0x10000},
}};
constexpr char32_t largest_character = 0x10FFFF;
constexpr char32_t first_surrogate = 0xD800;
constexpr char32_t last_surrogate = 0xDFFF;

bool is_continuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

bool is_character(char32_t c, const Utf8Form& form) {
    return c >= form.smallest && c <= largest_character && (c < first_surrogate || c > last_surrogate);
}

}  // namespace

std::optional<Utf8Character> decode_utf8(std::span<const std::uint8_t> bytes) {
    const Utf8Character invalid = {replacement_character, 1};
    if (bytes.empty()) return std::nullopt;
    const std::uint8_t lead = bytes.front();
    if (lead < 0x80) return Utf8Character{lead, 1};
    const auto* form = std::find_if(multibyte_forms.begin(), multibyte_forms.end(),
                                    [lead](const Utf8Form& f) { return (lead & f.lead_mask) == f.lead_bits; });
    if (form == multibyte_forms.end()) return invalid;
    char32_t c = lead & static_cast<std::uint8_t>(~form->lead_mask);
    for (std::size_t i = 1; i < form->length; ++i) {
        if (i >= bytes.size()) return std::nullopt;
        if (!is_continuation(bytes[i])) return invalid;
        c = (c << 6) | (bytes[i] & 0x3F);
    }
    if (!is_character(c, *form)) return invalid;
    return Utf8Character{c, form->length};
}

std::optional<Key> map_key(KeyInput input, std::span<const KeyBinding> terminal_keys) {
    if (!input.key_code) return map_character(static_cast<char32_t>(input.value));
    const int code = static_cast<int>(input.value);
    if (is_event(code)) return std::nullopt;
    return map_key_code(code, terminal_keys);
}

bool escape_sequence_complete(std::span<const KeyInput> after_escape) {
    if (after_escape.empty()) return false;
    const KeyInput& first = after_escape.front();
    if (first.key_code || after_escape.back().key_code) return true;
    if (after_escape.size() >= longest_sequence) return true;
    if (first.value == single_shift_three) return after_escape.size() >= 2;
    if (first.value == control_sequence_introducer)
        return after_escape.size() >= 2 && is_final_byte(after_escape.back());
    return true;
}

}  // namespace korvanex
