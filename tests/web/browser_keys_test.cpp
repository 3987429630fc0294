// The page's key names as the console's keys.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "web/browser_keys.h"

namespace korvanex {
namespace {

// The name goes to map_browser_key as it stands and also labels a failed check.
struct KeyCase {
    std::string name;
    Key key;
};

constexpr Key character(std::uint8_t code) { return Key::character(code); }
constexpr Key extended(ExtendedKey key) { return Key::of(key); }

// Several names may share a key: Escape and Ctrl+[ both give 27, Backspace and Ctrl+h both 8. A
// letter with Ctrl gives its place in the alphabet, so Ctrl+e is 5 and Ctrl+r is 18.
const KeyCase key_cases[] = {
    {"a", character('a')},
    {"7", character('7')},
    {" ", character(' ')},
    {"\xC3\xA9", character(0x82)},  // é is code 130 of the PC set
    {"\xE2\x94\x80", character(0xC4)},  // a box-drawing line, code 196
    {"\xE2\x82\xAC", extended(ExtendedKey::other)},  // the euro sign is not in the set
    {"F1", extended(ExtendedKey::f1)},
    {"F10", extended(ExtendedKey::f10)},
    {"F11", extended(ExtendedKey::other)},
    {"ArrowLeft", extended(ExtendedKey::left)},
    {"Home", extended(ExtendedKey::home)},
    {"End", extended(ExtendedKey::end)},
    {"Insert", extended(ExtendedKey::insert)},
    {"Delete", extended(ExtendedKey::del)},
    {"PageDown", extended(ExtendedKey::page_down)},
    {"Backspace", character(8)},
    {"Tab", character(9)},
    {"Enter", character(13)},
    {"Escape", character(27)},
    {"Ctrl+End", extended(ExtendedKey::ctrl_end)},
    {"Ctrl+ArrowRight", extended(ExtendedKey::ctrl_right)},
    {"Ctrl+PageDown", extended(ExtendedKey::ctrl_page_down)},
    {"Ctrl+Enter", character(10)},
    {"Ctrl+h", character(8)},
    {"Ctrl+H", character(8)},
    {"Ctrl+e", character(5)},
    {"Ctrl+r", character(18)},
    {"Ctrl+n", character(14)},
    {"Ctrl+]", character(29)},
    {"Ctrl+\\", character(28)},
    {"Ctrl+[", character(27)},
    {"Ctrl+c", character(3)},
    {"Ctrl+1", extended(ExtendedKey::other)},
    {"PrintScreen", extended(ExtendedKey::other)},
};

TEST(BrowserKeys, EachNameIsItsKey) {
    for (const KeyCase& entry : key_cases) {
        // The assertion ends the test at a name without a key, because the next check dereferences
        // the optional.
        const std::optional<Key> key = map_browser_key(entry.name);
        ASSERT_TRUE(key.has_value()) << entry.name;
        EXPECT_EQ(*key, entry.key) << entry.name;
    }
}

// As the terminal's broken bytes and the command line's are, by the same decoder.
TEST(BrowserKeys, AnEmptyNameOrOneThatIsNotUtf8IsNoKey) {
    // In order: no bytes, a three-byte lead alone, a two-byte lead alone, an overlong form, the
    // surrogate U+D800, U+110000 beyond the last code point, and a bad byte behind the Ctrl+
    // prefix.
    for (const char* name : {"", "\xE9", "\xC3", "\xC0\xA9", "\xED\xA0\x80", "\xF4\x90\x80\x80", "Ctrl+\xFF"})
        EXPECT_FALSE(map_browser_key(name).has_value()) << name;
}

// Valid text that means nothing still gives a key, ExtendedKey::other; only empty or broken names
// above give an empty optional.
TEST(BrowserKeys, ANameOfSeveralCharactersIsAKeyWithoutAMeaning) {
    EXPECT_EQ(map_browser_key("ab"), extended(ExtendedKey::other));
    EXPECT_EQ(map_browser_key("Ctrl+ab"), extended(ExtendedKey::other));
}

}  // namespace
}  // namespace korvanex
