#pragma once
// `korvanex case`: a case of several calculations that share measurements,
// read from a file and worked out as one.
//
//   korvanex case FILE [--json] [--trials N] [--seed N] [--coverage P]
//                 [--threads N] [--svg FOLDER]

#include <span>
#include <string_view>

namespace korvanex {

// The arguments after "case"; the exit status, as `korvanex calc` gives it.
int run_case_command(std::span<const std::string_view> arguments);

}  // namespace korvanex
