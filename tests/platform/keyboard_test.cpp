/*
 * Checks the three steps by which terminal input becomes PC keys: a single character is mapped to
 * a key, a terminal's description is turned into a list of byte sequences with their keys, and an
 * escape sequence found in no list is measured so that it can be skipped whole. The character and
 * length checks are tables of parameters. The sequence checks read descriptions held in maps, so
 * the result does not depend on the terminal the tests run in.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace korvanex {
namespace {

// The code is the key's number in the PC character set, not in Unicode: é is typed as U+00E9 but
// expected as 0x82.
Key character(std::uint8_t code) { return Key::character(code); }
Key extended(ExtendedKey key) { return Key::of(key); }

struct Mapping {
    const char* what;
    char32_t typed;
    Key key;
};

class CharacterKey : public ::testing::TestWithParam<Mapping> {};

TEST_P(CharacterKey, GivesThePcKey) {
    const Mapping& mapping = GetParam();
    EXPECT_EQ(character_key(mapping.typed), mapping.key) << mapping.what;
}

// Codes 127 and 8 both become 8, while 13 and 10 stay apart. Code 0 gives the key without meaning,
// not character(0). U+263A is the picture the PC shows for code 1, yet typing it must not produce
// that control code.
INSTANTIATE_TEST_SUITE_P(
    Characters, CharacterKey,
    ::testing::Values(Mapping{"a letter", U'A', character('A')},
                      Mapping{"Enter", U'\r', character(13)},
                      Mapping{"Ctrl+J stays apart from Enter", U'\n', character(10)},
                      Mapping{"the Backspace key sends 127", 127, character(8)},
                      Mapping{"Ctrl+H", 8, character(8)},
                      Mapping{"Tab", U'\t', character(9)},
                      Mapping{"a control character", 20, character(20)},
                      Mapping{"Ctrl+Space", 0, extended(ExtendedKey::other)},
                      Mapping{"a letter of the PC set", U'\u00E9', character(0x82)},
                      Mapping{"the last code of the set", U'\u00A0', character(0xFF)},
                      Mapping{"a character without a PC code", U'\u20AC', extended(ExtendedKey::other)},
                      Mapping{"a glyph of a control code is no key", U'\u263A', extended(ExtendedKey::other)},
                      Mapping{"beyond the 16-bit plane", U'\U0001F600', extended(ExtendedKey::other)}));

// A description as vt100 has it: F1 to F4 as xterm sends them, F5 to F10 its own.
const std::map<std::string, std::string> vt100 = {
    {"kcuu1", "\x1bOA"}, {"kf1", "\x1bOP"}, {"kf4", "\x1bOS"}, {"kf5", "\x1bOt"},
    {"kf10", "\x1bOx"},  {"kbs", "\x08"},
};

// The lookup returns nullptr for a name the map lacks. Its pointers lead into the map's own
// strings, so the description has to live until key_sequences returns; a temporary map in the call
// does.
std::vector<KeySequence> sequences_of(const std::map<std::string, std::string>& description) {
    return key_sequences([&description](const char* name) -> const char* {
        const auto found = description.find(name);
        return found == description.end() ? nullptr : found->second.c_str();
    });
}

// Compares whole sequences and takes the first match, so a second entry with the same bytes would
// go unseen here.
std::optional<Key> key_of(const std::vector<KeySequence>& sequences, const std::string& bytes) {
    for (const KeySequence& sequence : sequences)
        if (sequence.bytes == bytes) return sequence.key;
    return std::nullopt;
}

// The first three sequences stand in the vt100 map. The next three do not, so key_sequences must
// have added them: F10 answers to both ESC O x and ESC [ 21 ~.
TEST(KeySequences, TheDescriptionsKeysComeFirstAndTheCommonFunctionKeysFillTheGaps) {
    const std::vector<KeySequence> sequences = sequences_of(vt100);
    EXPECT_EQ(key_of(sequences, "\x1bOA"), extended(ExtendedKey::up));
    EXPECT_EQ(key_of(sequences, "\x1bOx"), extended(ExtendedKey::f10));
    EXPECT_EQ(key_of(sequences, "\x1bOt"), extended(ExtendedKey::f5));
    EXPECT_EQ(key_of(sequences, "\x1b[21~"), extended(ExtendedKey::f10)) << "xterm's F10";
    EXPECT_EQ(key_of(sequences, "\x1b[[E"), extended(ExtendedKey::f5)) << "the linux console's F5";
    EXPECT_EQ(key_of(sequences, "\x1b[11~"), extended(ExtendedKey::f1)) << "the VT220's F1";
    EXPECT_FALSE(key_of(sequences, "\x08")) << "a key of one control character is read as that character";
}

TEST(KeySequences, AKeyTheDescriptionDefinesKeepsItsSequence) {
    // An entry that gives xterm's F10 sequence to another key keeps it for that key.
    const std::vector<KeySequence> sequences = sequences_of({{"kend", "\x1b[21~"}, {"kf1", "\x1b[[A"}});
    EXPECT_EQ(key_of(sequences, "\x1b[21~"), extended(ExtendedKey::end));
    // key_of stops at the first match, so only a count shows that F10 was not added a second time
    // under the bytes that now mean End.
    int found = 0;
    for (const KeySequence& sequence : sequences) found += sequence.bytes == "\x1b[21~" ? 1 : 0;
    EXPECT_EQ(found, 1);
}

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Both the bytes and the length leave out the Esc itself. A length of nullopt means the bytes so
// far do not settle where the key ends.
struct Unnamed {
    const char* what;
    std::string after_escape;
    std::optional<std::size_t> length;
};

class UnnamedSequence : public ::testing::TestWithParam<Unnamed> {};

TEST_P(UnnamedSequence, EndsWhereTheKeyEnds) {
    const Unnamed& sequence = GetParam();
    EXPECT_EQ(unnamed_sequence_length(bytes_of(sequence.after_escape)), sequence.length) << sequence.what;
}

// In "[1;9Cx" the final character C is the fifth byte, so the length is 5 and x remains as a key
// of its own. The last case has 21 bytes and no final character; the cut at 16 keeps such input
// from waiting forever.
INSTANTIATE_TEST_SUITE_P(
    AfterAnEsc, UnnamedSequence,
    ::testing::Values(Unnamed{"nothing yet", "", std::nullopt},
                      Unnamed{"Alt and a letter", "x5", 1},
                      Unnamed{"Alt and a character of two bytes", "\xc3\xa9", 2},
                      Unnamed{"a control sequence begun", "[", std::nullopt},
                      Unnamed{"its parameters", "[1;9", std::nullopt},
                      Unnamed{"its final character", "[1;9Cx", 5},
                      Unnamed{"a tilde key", "[24;3~", 6},
                      Unnamed{"a single shift begun", "O", std::nullopt},
                      Unnamed{"a single shift ended", "OPx", 2},
                      Unnamed{"a sequence that never ends is cut", "[" + std::string(20, '1'), 16}));

}  // namespace
}  // namespace korvanex
