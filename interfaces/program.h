#pragma once
// What the program calls itself where it writes for others to read later:
// `--version`, the head of every entry of the case record, the footer of a
// figure. The version is the build's, set once where the project is declared.

#include <string_view>

namespace korvanex {

inline constexpr std::string_view program_and_version = "korvanex " KORVANEX_VERSION;

}  // namespace korvanex
