#pragma once
// Turns fuzz data into a text to convert. The first byte chooses: taken as
// it is, or each byte read as one of the pieces numbers are made of, which
// reaches the far corners of the rules (long mantissas, exponents at their
// limits, halfway values) far sooner than random bytes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvanex::fuzzing {

std::string text_from_fuzz_data(const std::uint8_t* data, std::size_t size);

}  // namespace korvanex::fuzzing
