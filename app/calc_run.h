#pragma once
// What `korvanex calc` and `korvanex case` share as commands: their options
// read by the rules every front end shares, the run's threads, a progress
// bar, the methods worked out with Monte Carlo on those threads, and the
// output and its pictures written whole.

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "uncertainty/request/analysis.h"
#include "uncertainty/methods/parallel.h"
#include "uncertainty/request/settings.h"

namespace korvanex {

// A value option as CLI11 sorts the arguments: every text given for it, so
// that the refusals are the program's own words, each naming the option.
struct ValueOption {
    std::string_view name;
    std::string_view needs;  // what its value is: "a whole number"
    std::vector<std::string> given;
};

// A flag as CLI11 sorts the arguments: "true" for each time it is given
// alone, the value given to it otherwise.
struct FlagOption {
    std::string_view names;  // "--help,-h"
    std::vector<std::string> given;
};

// Sorts the arguments among the flags, the value options and the rest
// (`rest`: the calculation and its inputs, a file), each text taken as it
// is, so that every refusal is the program's own: none, or that of an
// unknown option.
std::optional<std::string> sort_arguments(std::span<const std::string_view> arguments, std::initializer_list<FlagOption*> flags,
                                          std::initializer_list<ValueOption*> options, std::vector<std::string>& rest);

// Reads each option's texts by the rules every front end shares, keeping
// the first refusal.
class OptionReader {
public:
    std::optional<std::string> problem;

    void flag(std::string_view name, const FlagOption& option, bool& into);
    // The one text of an option given, none otherwise.
    std::optional<std::string> text(const ValueOption& option);
    void whole_number(const ValueOption& option, uncertainty::WholeNumberRange range, std::uint64_t& into);
    void whole_number(const ValueOption& option, uncertainty::WholeNumberRange range, unsigned& into);
    void coverage(const ValueOption& option, double& into);
    // A number of trials, or auto.
    void trials(const ValueOption& option, bool& adaptive, std::uint64_t& into);
    void digits(const ValueOption& option, int& into);

private:
    void refuse(std::string why);
    std::optional<std::uint64_t> whole(const ValueOption& option, uncertainty::WholeNumberRange range);
};

// Any count of threads is taken; no more than the processors are started.
inline constexpr uncertainty::WholeNumberRange thread_range{1, std::numeric_limits<unsigned>::max()};

// A file an option names, in a message: quoted as what was typed is, but
// whole, since the system bounds a file's name and every part of it counts.
std::string file_named(std::string_view option, std::string_view path);

// The run's threads, as many as asked (0: no count asked) but no more than
// the processors this process may run on, started when its first Monte
// Carlo needs them and kept to its end.
class Pool {
public:
    explicit Pool(unsigned asked);
    uncertainty::Workers& workers();

private:
    unsigned threads_;
    std::optional<uncertainty::Workers> workers_;
};

// Every method, Monte Carlo on the pool's threads with a progress bar (for
// an adaptive run, in batches until its figures are stable). A signal ends
// the run in the middle of it.
uncertainty::Analysis analysed(const uncertainty::Ready& ready, Pool& pool);

// What this process may take, for the one check of a request, the trials
// named as the request gives them ("--trials", a batch line's "'trials'").
std::optional<uncertainty::MemoryLimit> process_memory(std::string_view trials_named);

inline constexpr std::string_view not_enough_memory = "not enough memory for this calculation";

// A picture to write: none where no trial had a result.
struct Picture {
    std::string path;
    std::string svg;
    std::string named;  // in a message: "--svg 'h.svg'"
};

// A command's words: its lines on standard error, each after its name
// ("korvanex calc"), and its output written whole, with the status each gives.
class CommandOutput {
public:
    explicit CommandOutput(std::string_view name) : name_(name) {}

    void say(std::string_view line) const;
    int refuse(std::string_view problem) const;  // a bad request
    int fail(std::string_view problem) const;    // a calculation without a result
    int not_written(std::string_view what, std::string_view reason) const;
    // Written whole, with no signal cutting it short.
    int show(const std::string& text) const;
    // The text, then each picture, with no signal between them: a picture is
    // made beside its place and moved there once the text is out whole, and
    // a run that a signal ends leaves neither.
    int show(const std::string& text, const std::vector<Picture>& pictures) const;

private:
    std::string_view name_;
};

}  // namespace korvanex
