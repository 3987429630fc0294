/*
 * Turns the arguments after the program's name into a CommandLine that says what to do and with
 * which record file and case reference. read_command_line makes a CommandLineReader for a single
 * pass: read takes arguments off the front of rest_, and take sends each one by its name to a flag
 * or, through value_for, to the function that checks and stores the value. Bad input is not
 * thrown: refuse keeps it in line_.problem, which stops the loop and outranks the flags when
 * action picks the outcome.
 */
#include "app/command_line.h"

#include <string>

#include "console/safe_text.h"
#include "interfaces/program.h"

namespace korvanex {

namespace {

constexpr std::string_view record_option = "--record";
constexpr std::string_view case_option = "--case";
constexpr std::string_view help_option = "--help";
constexpr std::string_view version_option = "--version";

constexpr std::string_view usage =
    "Usage: korvanex [--record FILE [--case TEXT]]\n"
    "Try 'korvanex --help' for more information.\n";

constexpr std::string_view help =
    "Usage: korvanex [--record FILE [--case TEXT]]\n"
    "       korvanex calc CALCULATION NAME=VALUE... [--json] [--trials N] [--seed N]\n"
    "                     [--coverage P] [--threads N] [--svg FILE]\n"
    "                     [--record FILE [--case TEXT]]\n"
    "       korvanex calc --list [--json] | --batch FILE | CALCULATION --help\n"
    "       korvanex case FILE [--json] [--trials N] [--seed N] [--coverage P]\n"
    "                     [--threads N] [--svg FOLDER]\n"
    "       korvanex --help | --version\n"
    "A text-mode calculator for traffic-accident reconstruction, on a terminal of\n"
    "at least 80 columns and 25 rows.\n"
    "\n"
    "  --record FILE  append an entry to FILE for every calculation that shows a\n"
    "                 result; FILE is created if missing, never truncated\n"
    "  --case TEXT    name the case reference TEXT in the head of every entry\n"
    "  --help         show this help and end\n"
    "  --version      show the version and end\n"
    "  calc           one calculation from the command line, with the uncertainty\n"
    "                 of its inputs: the range, the GUM and Monte Carlo\n"
    "                 (korvanex calc --help)\n"
    "  case           a case: several calculations that share measurements, with\n"
    "                 their correlations, worked out as one (korvanex case --help)\n"
    "\n"
    "Exit status: 0 ended normally, 1 a fatal run-time error, 2 a bad command\n"
    "line, a record file that cannot be used or no usable terminal, 3 an entry\n"
    "could not be written to the record, 70 an internal fault.\n"
    "The manual: man korvanex (in the source tree: man -l doc/korvanex.1).\n";

// Built when the program starts, unlike the constexpr texts above, so version_text must not be
// called while other static objects are being set up. The view it returns stays good until the
// program ends.
const std::string version = std::string(program_and_version) + "\n";

// An option, and the value written after its '=' if there is one.
struct OptionArgument {
    // Both views point into the argument they were cut from and must not outlive it. "--case=" has
    // an attached value that is empty, "--case" has none.
    std::string_view name;
    std::optional<std::string_view> attached_value;
};

OptionArgument split_option(std::string_view argument) {
    // Only the first '=' divides, so "--case=A=B" gives the name --case and the value A=B.
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) return {argument, std::nullopt};
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

// A lone "-" and an empty argument are no options and are refused as unexpected arguments; "-x" is
// one and is refused as unknown.
bool is_option(std::string_view argument) { return argument.size() > 1 && argument.front() == '-'; }

// Good for one read: the arguments are used up on the way, and the flags and line_ keep what was
// found.
class CommandLineReader {
public:
    explicit CommandLineReader(std::span<const std::string_view> arguments) : rest_(arguments) {}
    CommandLine read();

private:
    void take(std::string_view argument);
    std::optional<std::string> value_for(const OptionArgument& option, std::string_view what_it_needs);
    void take_record_file(const std::optional<std::string>& file);
    void take_case_reference(const std::optional<std::string>& reference);
    void refuse(std::string problem);
    CommandLineAction action() const;

    std::span<const std::string_view> rest_;
    CommandLine line_;
    bool help_ = false;
    bool version_ = false;
};

CommandLine CommandLineReader::read() {
    while (!rest_.empty() && line_.problem.empty()) {
        const std::string_view argument = rest_.front();
        // Taken off before take runs, so that value_for finds the option's value at the front. It
        // also makes every turn use up at least one argument, so the loop ends.
        rest_ = rest_.subspan(1);
        take(argument);
    }
    // Can only be judged after the last argument, since the order is free: "--case X --record F"
    // is good. If a problem already stands, refuse keeps that one.
    if (!line_.case_reference.empty() && !line_.record_file) refuse("--case needs --record, or its text goes nowhere");
    // Has to come last, as it reads the problem that the line above may have set.
    line_.action = action();
    return line_;
}

void CommandLineReader::take(std::string_view argument) {
    if (!is_option(argument)) return refuse("unexpected argument " + quoted(argument, '\''));
    const OptionArgument option = split_option(argument);
    if (option.name == help_option || option.name == version_option) {
        // Even "--help=" is refused, because an empty attached value is still a value.
        if (option.attached_value) return refuse(std::string(option.name) + " takes no value");
        (option.name == help_option ? help_ : version_) = true;
        return;
    }
    // The value is fetched before the setter looks for a repeat, so "--record a --record" is
    // refused for the missing file name and not for the second --record.
    if (option.name == record_option) return take_record_file(value_for(option, "a file name"));
    if (option.name == case_option) return take_case_reference(value_for(option, "a text"));
    refuse("unknown option " + quoted(option.name, '\''));
}

// An argument that starts with "--" after the option is taken for the next
// option, its value forgotten; "--record=--name" gives such a value.
std::optional<std::string> CommandLineReader::value_for(const OptionArgument& option,
                                                        std::string_view what_it_needs) {
    std::string_view value;
    if (option.attached_value) {
        value = *option.attached_value;
    } else if (!rest_.empty() && !rest_.front().starts_with("--")) {
        // One dash does not stop a value: "--record -x" names the file -x.
        value = rest_.front();
        rest_ = rest_.subspan(1);
    }
    // Covers an option at the end of the line, one followed by another option, and an empty value
    // such as "--record=". A value that is returned is therefore never empty.
    if (value.empty()) {
        refuse(std::string(option.name) + " needs " + std::string(what_it_needs));
        return std::nullopt;
    }
    return std::string(value);
}

void CommandLineReader::take_record_file(const std::optional<std::string>& file) {
    // No value means that value_for has already refused it, so there is nothing to add.
    if (!file) return;
    if (line_.record_file) return refuse("--record is given more than once");
    line_.record_file = file;
}

void CommandLineReader::take_case_reference(const std::optional<std::string>& reference) {
    if (!reference) return;
    // The empty string can stand for "not given yet" because value_for never returns an empty
    // text.
    if (!line_.case_reference.empty()) return refuse("--case is given more than once");
    // The rule both editions share; a text it refuses is never cut down here.
    const CaseReferenceCheck check = check_case_reference(*reference);
    if (check.problem) return refuse("--case " + *check.problem);
    line_.case_reference = *reference;
}

// The first problem is the one reported.
void CommandLineReader::refuse(std::string problem) {
    // An empty text means no problem, so callers must pass some words or the refusal is lost.
    if (line_.problem.empty()) line_.problem = std::move(problem);
}

// A problem comes before both flags, and help before version: "--help --version" shows the help,
// "--help --bogus" is refused.
CommandLineAction CommandLineReader::action() const {
    if (!line_.problem.empty()) return CommandLineAction::refuse;
    if (help_) return CommandLineAction::show_help;
    if (version_) return CommandLineAction::show_version;
    return CommandLineAction::run;
}

}  // namespace

CommandLine read_command_line(std::span<const std::string_view> arguments) {
    return CommandLineReader(arguments).read();
}

std::string_view usage_text() { return usage; }
std::string_view help_text() { return help; }
std::string_view version_text() { return version; }

}  // namespace korvanex
