#pragma once
// The terminal's keyboard as the PC keyboard: which byte sequences are which
// keys, and what a typed character is as a key of the console. Pure
// functions, so that every key can be checked without a terminal.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "interfaces/key.h"

namespace korvanex {

// The bytes a terminal sends for one key.
struct KeySequence {
    std::string bytes;
    Key key;
};

// The key sequences of a terminal. `capability` gives the string of a
// terminfo key name, or null where the description has none. The keys the
// description names come first; then the F1 to F10 sequences of xterm-like
// terminals, of the VT220 and of the linux console, for terminals whose
// description names other ones, wherever they do not collide with a sequence
// of the description.
std::vector<KeySequence> key_sequences(const std::function<const char*(const char*)>& capability);

// A typed character as the key of the PC's set. A character the set lacks
// is a key without meaning, which the answer line refuses with the bell, in
// every locale alike: typed text is read as UTF-8 whatever the locale, and
// only what the terminal shows depends on it.
Key character_key(char32_t character);

// An Esc followed at once by bytes that no key sequence names is still one
// key (an Alt combination, or a terminal's key missing from its
// description). Its length in bytes after the Esc, so that all of it is
// swallowed; none while the bytes so far leave it unfinished.
std::optional<std::size_t> unnamed_sequence_length(std::span<const std::uint8_t> after_escape);

}  // namespace korvanex
