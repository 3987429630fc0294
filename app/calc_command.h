#pragma once
// `korvanex calc`: a calculation from the command line, with the
// uncertainty of its inputs carried into its results.
//
//   korvanex calc CALCULATION NAME=VALUE... [--json] [--trials N|auto]
//                 [--digits N] [--seed N] [--coverage P] [--threads N] [--svg FILE]
//   korvanex calc --list [--json]
//   korvanex calc CALCULATION --help
//   korvanex calc --batch FILE

#include <span>
#include <string_view>

namespace korvanex {

inline constexpr int exit_calc_failed = 1;
inline constexpr int exit_calc_bad_argument = 2;
// Standard output, the --svg picture or the batch file.
inline constexpr int exit_calc_not_written = 3;
inline constexpr int exit_calc_out_of_memory = 4;
// A signal that ends the run gives 128 + its number: 130 for SIGINT.

// The arguments after "calc"; the exit status.
int run_calc_command(std::span<const std::string_view> arguments);

std::string_view calc_usage_text();

}  // namespace korvanex
