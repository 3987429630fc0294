#pragma once
// `korvanex calc`: a calculation from the command line, with the
// uncertainty of its inputs carried into its results.
//
//   korvanex calc CALCULATION NAME=VALUE... [--json] [--trials N] [--seed N]
//                 [--coverage P] [--threads N] [--svg FILE]
//   korvanex calc --list [--json]
//   korvanex calc CALCULATION --help
//   korvanex calc --batch FILE

#include <span>
#include <string_view>

namespace korvanex {

inline constexpr int exit_calc_bad_argument = 2;
inline constexpr int exit_calc_failed = 1;
inline constexpr int exit_calc_interrupted = 130;

// The arguments after "calc"; the exit status.
int run_calc_command(std::span<const std::string_view> arguments);

std::string_view calc_usage_text();

}  // namespace korvanex
