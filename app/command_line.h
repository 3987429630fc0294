#pragma once
// The terminal edition's command line: --record FILE, --case TEXT, --help and
// --version, each value given as the next argument or after '='. The program
// takes no other options and no arguments.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvanex {

enum class CommandLineAction { run, show_help, show_version, refuse };

struct CommandLine {
    CommandLineAction action = CommandLineAction::run;
    std::optional<std::string> record_file;
    std::string case_reference;  // empty: none was given
    std::string problem;         // why it is refused, one line
};

// The arguments after the program's name.
CommandLine read_command_line(std::span<const std::string_view> arguments);

// For standard error after a refusal.
std::string_view usage_text();
// For standard output.
std::string_view help_text();
std::string_view version_text();

}  // namespace korvanex
