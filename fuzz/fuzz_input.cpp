/*
 * Builds the text for a fuzz target from the bytes after the first, whose lowest bit picks raw
 * characters or pieces.
 */
#include "fuzz_input.h"

#include <array>
#include <string_view>

namespace korvanex::fuzzing {

namespace {

// The 64 pieces divide the 256 byte values evenly, so each entry answers to four of them; a piece
// listed twice comes up twice as often.
constexpr std::array<std::string_view, 64> pieces = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "5", "9", "1", "00000", "99999",
    ".", ".", "E", "e", "D", "d", "-", "+", " ", "\t", "\n", "&", "&H", "&O", "H", "O",
    "%", "#", "!", ",", "\"", "A", "F", "f", "G", "x", "E38", "E-38", "E39", "E-39", "E-45", "E-55",
    "E-56", "E32767", "E99999", "16777216", "16777217", "1.7014118", "2.938736", "5960464477539062",
    "18446744073709551615", "0000000000", "9999999999", "1234567890", "FFFF", "7777", "E11", "E-11",
};

}  // namespace

std::string text_from_fuzz_data(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    const bool raw = (data[0] & 1) != 0;
    std::string text;
    for (std::size_t i = 1; i < size; ++i) {
        if (raw) {
            text += static_cast<char>(data[i]);
        } else {
            // The bytes 0, 1, 42 give "1" and "E38", so "1E38".
            text += pieces[data[i] % pieces.size()];
        }
    }
    return text;
}

}  // namespace korvanex::fuzzing
