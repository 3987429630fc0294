/*
 * Turns what a terminal sends into keys of the console, without keeping any state between calls.
 * One function builds a table of escape sequences, asking the terminal's own description first and
 * then filling in well-known function key sequences, so an earlier entry wins over a later one
 * with the same bytes. Another maps a single decoded character to a key. The last measures input
 * after an Esc that the table does not name, and answers with a length or with nothing while more
 * bytes are needed.
 */
#include "platform/keyboard.h"

#include <algorithm>
#include <array>

#include "console/pc_glyphs.h"
#include "console/utf8.h"

namespace korvanex {

namespace {

constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t enter = 13;
constexpr char32_t delete_character = 127;  // what most terminals send for Backspace
constexpr char32_t escape = 27;

struct NamedKey {
    const char* terminfo_name;
    Key key;
};

constexpr Key extended(ExtendedKey key) { return Key::of(key); }

// Several names may lead to one key, since descriptions differ in which they fill in. If two names
// give the same bytes, the one listed first here keeps them, so the order of the rows matters.
const std::array<NamedKey, 33> named_keys = {{
    {"kcuu1", extended(ExtendedKey::up)},
    {"kcud1", extended(ExtendedKey::down)},
    {"kcub1", extended(ExtendedKey::left)},
    {"kcuf1", extended(ExtendedKey::right)},
    {"khome", extended(ExtendedKey::home)},
    {"kfnd", extended(ExtendedKey::home)},
    {"ka1", extended(ExtendedKey::home)},
    {"kend", extended(ExtendedKey::end)},
    {"kslt", extended(ExtendedKey::end)},
    {"kc1", extended(ExtendedKey::end)},
    {"kich1", extended(ExtendedKey::insert)},
    {"kdch1", extended(ExtendedKey::del)},
    {"kpp", extended(ExtendedKey::page_up)},
    {"ka3", extended(ExtendedKey::page_up)},
    {"knp", extended(ExtendedKey::page_down)},
    {"kc3", extended(ExtendedKey::page_down)},
    {"kbs", Key::character(backspace)},
    {"kent", Key::character(enter)},
    {"kf1", extended(ExtendedKey::f1)},
    {"kf2", extended(ExtendedKey::f2)},
    {"kf3", extended(ExtendedKey::f3)},
    {"kf4", extended(ExtendedKey::f4)},
    {"kf5", extended(ExtendedKey::f5)},
    {"kf6", extended(ExtendedKey::f6)},
    {"kf7", extended(ExtendedKey::f7)},
    {"kf8", extended(ExtendedKey::f8)},
    {"kf9", extended(ExtendedKey::f9)},
    {"kf10", extended(ExtendedKey::f10)},
    // The Ctrl-modified keys, by their extended names.
    {"kLFT5", extended(ExtendedKey::ctrl_left)},
    {"kRIT5", extended(ExtendedKey::ctrl_right)},
    {"kHOM5", extended(ExtendedKey::ctrl_home)},
    {"kEND5", extended(ExtendedKey::ctrl_end)},
    {"kNXT5", extended(ExtendedKey::ctrl_page_down)},
}};

struct CommonSequence {
    const char* bytes;
    ExtendedKey key;
};

const std::array<CommonSequence, 19> common_function_keys = {{
    // xterm and the terminals that follow it
    {"\x1bOP", ExtendedKey::f1},
    {"\x1bOQ", ExtendedKey::f2},
    {"\x1bOR", ExtendedKey::f3},
    {"\x1bOS", ExtendedKey::f4},
    {"\x1b[15~", ExtendedKey::f5},
    {"\x1b[17~", ExtendedKey::f6},
    {"\x1b[18~", ExtendedKey::f7},
    {"\x1b[19~", ExtendedKey::f8},
    {"\x1b[20~", ExtendedKey::f9},
    {"\x1b[21~", ExtendedKey::f10},
    // the VT220's and rxvt's first five
    {"\x1b[11~", ExtendedKey::f1},
    {"\x1b[12~", ExtendedKey::f2},
    {"\x1b[13~", ExtendedKey::f3},
    {"\x1b[14~", ExtendedKey::f4},
    // the linux console's first five; from F6 on it sends xterm's
    {"\x1b[[A", ExtendedKey::f1},
    {"\x1b[[B", ExtendedKey::f2},
    {"\x1b[[C", ExtendedKey::f3},
    {"\x1b[[D", ExtendedKey::f4},
    {"\x1b[[E", ExtendedKey::f5},
}};

bool collides(const std::vector<KeySequence>& sequences, const std::string& bytes) {
    return std::any_of(sequences.begin(), sequences.end(),
                       [&bytes](const KeySequence& known) { return known.bytes == bytes; });
}

constexpr std::uint8_t control_sequence_introducer = '[';
constexpr std::uint8_t single_shift_three = 'O';
// Counted after the Esc, with the introducer included.
constexpr std::size_t longest_sequence = 16;

// The introducer `[` is 0x5B and so passes this test itself; a search has to start behind it.
bool is_final_byte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

std::vector<KeySequence> key_sequences(const std::function<const char*(const char*)>& capability) {
    std::vector<KeySequence> sequences;
    for (const NamedKey& named : named_keys) {
        // An empty string is dropped by the test of its first byte, before the second is read.
        const char* bytes = capability(named.terminfo_name);
        // Keys that send one control character are read as that character.
        if (bytes == nullptr || bytes[0] != static_cast<char>(escape) || bytes[1] == '\0') continue;
        if (!collides(sequences, bytes)) sequences.push_back({bytes, named.key});
    }
    // These come last so that they only fill gaps: if the description gives `\x1bOP` to some other
    // key, that meaning stays and F1 is not added for it.
    for (const CommonSequence& common : common_function_keys) {
        if (!collides(sequences, common.bytes)) sequences.push_back({common.bytes, Key::of(common.key)});
    }
    return sequences;
}

Key character_key(char32_t c) {
    // Must come before the ASCII test below, which 127 would pass as well.
    if (c == delete_character) return Key::character(backspace);
    if (c == 0) return Key::of(ExtendedKey::other);  // Ctrl+Space: no character of the line
    // Control characters from 1 to 31 pass through here unchanged, so 13 arrives as Enter.
    if (c < 0x80) return Key::character(static_cast<std::uint8_t>(c));
    if (const auto code = pc_code_of(c)) return Key::character(*code);
    return Key::of(ExtendedKey::other);
}

std::optional<std::size_t> unnamed_sequence_length(std::span<const std::uint8_t> after_escape) {
    if (after_escape.empty()) return std::nullopt;
    const std::uint8_t first = after_escape.front();
    // One byte follows the `O`; until it is there, the sequence counts as unfinished.
    if (first == single_shift_three) return after_escape.size() >= 2 ? std::optional<std::size_t>(2) : std::nullopt;
    if (first == control_sequence_introducer) {
        // For `[1;3P` the search passes `1`, `;` and `3`, stops at `P` with i = 4 and gives 5, the
        // introducer included.
        for (std::size_t i = 1; i < after_escape.size() && i < longest_sequence; ++i)
            if (is_final_byte(after_escape[i])) return i + 1;
        // Without a final byte in the first 16, the sequence is cut there, so that malformed input
        // cannot keep the caller waiting for an end.
        if (after_escape.size() >= longest_sequence) return longest_sequence;
        return std::nullopt;
    }
    // Alt and one character, which may take several bytes.
    const Utf8Decoded character = decode_utf8(after_escape);
    // Only a character cut off in the middle asks for more bytes; any other result ends here with
    // the length the decoder reports.
    if (character.result == Utf8Result::incomplete) return std::nullopt;
    return character.length;
}

}  // namespace korvanex
