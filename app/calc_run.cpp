/*
 * Turns a command's arguments into settings, works out the analysis and writes what comes of it.
 * The arguments are first sorted into raw texts for each option; OptionReader then reads them as
 * values, leaves the caller's default alone when an option is absent or refused, and keeps the
 * first refusal in its problem. Monte Carlo runs on the threads of one Pool, started on first use,
 * while its callbacks draw a progress bar that is erased before the analysis is returned.
 * CommandOutput reports on standard error, returns the exit status and holds signals back while
 * text and pictures go out.
 */
#include "app/calc_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <CLI/CLI.hpp>
#include <unistd.h>

#include "app/calc_command.h"
#include "app/calc_process.h"
#include "console/safe_text.h"

namespace korvanex {

namespace {

using namespace uncertainty;
using Clock = std::chrono::steady_clock;

std::string not_taken(const ValueOption& option, std::string_view rule, std::string_view typed) {
    return std::string(option.name) + " " + std::string(rule) + ", not " + quoted_excerpt(typed, '\'');
}

// A bar on standard error, when it is a terminal and the run has lasted a
// second.
class ProgressBar {
public:
    explicit ProgressBar(std::uint64_t trials)
        : trials_(trials), shown_(isatty(STDERR_FILENO) != 0), started_(Clock::now()) {}
    // Also erases the bar when an exception ends the run, so that the message that follows starts
    // on a clean line.
    ~ProgressBar() { clear(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void show(double share) {
        if (!shown_ || Clock::now() - started_ < std::chrono::seconds(1)) return;
        constexpr int width = 30;
        // The share has to stay from 0 to 1, as both string lengths come from it: 0.5 gives 15
        // marks, 15 dots and 50%.
        const int filled = static_cast<int>(share * width);
        // Marked as shown before the first character goes out, and unmarked in clear() only after
        // the erasing, so the mark covers the whole time a bar can be on the terminal.
        progress_bar_shown(true);
        std::fprintf(stderr, "\rMonte Carlo [%s%s] %3d%% of %llu trials", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(width - filled), '.').c_str(), static_cast<int>(share * 100),
                     static_cast<unsigned long long>(trials_));
        drawn_ = true;
    }
    // An adaptive run does not know its end.
    void show_trials(std::uint64_t trials) {
        if (!shown_ || Clock::now() - started_ < std::chrono::seconds(1)) return;
        progress_bar_shown(true);
        std::fprintf(stderr, "\rMonte Carlo, trials until the figures are stable: %llu so far",
                     static_cast<unsigned long long>(trials));
        drawn_ = true;
    }
    void clear() {
        // Back to the start of the line, then the terminal's sequence that erases to its end;
        // nothing is sent if no bar was drawn.
        if (drawn_) std::fputs("\r\033[K", stderr);
        drawn_ = false;
        progress_bar_shown(false);
    }

private:
    std::uint64_t trials_;
    bool shown_;
    bool drawn_ = false;
    Clock::time_point started_;
};

// An option CLI11 does not know, named without its value, if it has a name.
std::string unknown_option(std::string_view argument) {
    // The value after the equals sign stays out of the message: "--colour=red" is named as
    // "--colour". A text such as "--=5" has only dashes before the sign, so it is quoted whole.
    const std::string_view name = argument.substr(0, argument.find('='));
    return "unknown option " + quoted_excerpt(name.find_first_not_of('-') == std::string_view::npos ? argument : name, '\'');
}

}  // namespace

std::optional<std::string> sort_arguments(std::span<const std::string_view> arguments, std::initializer_list<FlagOption*> flags,
                                          std::initializer_list<ValueOption*> options, std::vector<std::string>& rest) {
    CLI::App app;
    // Takes away CLI11's built-in help, which would otherwise act on --help itself instead of
    // leaving it to the caller's flags.
    app.set_help_flag();
    app.allow_extras();
    for (FlagOption* flag : flags) app.add_flag(std::string(flag->names), flag->given);
    // A missing value and a repeated option both get through the parser, so that text() can refuse
    // them in its own words. One mention takes one value at most, which leaves the words after it
    // to the rest.
    for (ValueOption* option : options)
        app.add_option(std::string(option->name), option->given)
            ->expected(0, 1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->allow_extra_args(false);
    app.add_option("arguments", rest);
    // CLI11 takes the words of a vector from its back, so they go in reversed.
    std::vector<std::string> words(arguments.rbegin(), arguments.rend());
    try {
        app.parse(words);
    } catch (const CLI::ParseError&) {
        // Every text is taken as it is, so this is not expected; the message
        // stays the program's own all the same.
        return std::string("the options cannot be read");
    }
    for (const std::string& extra : app.remaining())
        if (extra != "--") return unknown_option(extra);
    return std::nullopt;
}

void OptionReader::flag(std::string_view name, const FlagOption& option, bool& into) {
    const std::vector<std::string>& given = option.given;
    // An option not given leaves the caller's value as it was, here and in the readers below.
    if (given.empty()) return;
    // CLI11 gives a flag typed alone as "true".
    if (std::any_of(given.begin(), given.end(), [](const std::string& text) { return text != "true"; }))
        return refuse(std::string(name) + " takes no value");
    into = true;
}

// None stands for an option not given and for a refused one alike; only problem tells them apart,
// so it has to be looked at once the options are read.
std::optional<std::string> OptionReader::text(const ValueOption& option) {
    if (option.given.empty()) return std::nullopt;
    if (option.given.size() > 1) refuse(std::string(option.name) + " is given more than once");
    else if (option.given.front().empty()) refuse(std::string(option.name) + " needs " + std::string(option.needs));
    else return option.given.front();
    return std::nullopt;
}

std::optional<std::uint64_t> OptionReader::whole(const ValueOption& option, WholeNumberRange range) {
    const auto typed = text(option);
    if (!typed) return std::nullopt;
    const auto value = range.read(*typed);
    if (!value) refuse(not_taken(option, range.rule(), *typed));
    return value;
}

void OptionReader::whole_number(const ValueOption& option, WholeNumberRange range, std::uint64_t& into) {
    if (const auto value = whole(option, range)) into = *value;
}

void OptionReader::whole_number(const ValueOption& option, WholeNumberRange range, unsigned& into) {
    // The range given has to end within unsigned, as thread_range does, or the cast would drop the
    // upper bits.
    if (const auto value = whole(option, range)) into = static_cast<unsigned>(*value);
}

void OptionReader::coverage(const ValueOption& option, double& into) {
    const auto typed = text(option);
    if (!typed) return;
    const auto value = read_coverage(*typed);
    if (!value) return refuse(not_taken(option, coverage_rule, *typed));
    into = *value;
}

void OptionReader::trials(const ValueOption& option, bool& adaptive, std::uint64_t& into) {
    const auto typed = text(option);
    if (!typed) return;
    const auto value = read_trials(*typed);
    if (!value) return refuse(not_taken(option, trials_rule(), *typed));
    // Both are set together, and only after the text has been read, so a refusal cannot leave one
    // of them changed without the other.
    adaptive = value->adaptive;
    into = value->trials;
}

void OptionReader::digits(const ValueOption& option, int& into) {
    if (const auto value = whole(option, digits_range)) into = static_cast<int>(*value);
}

void OptionReader::refuse(std::string why) {
    // Reading goes on after a refusal, so the order in which a command reads its options decides
    // which problem is reported.
    if (!problem) problem = std::move(why);
}

std::string file_named(std::string_view option, std::string_view path) {
    return std::string(option) + " " + quoted(path, '\'');
}

// More would only wait for the processors.
Pool::Pool(unsigned asked) {
    const unsigned usable = usable_processors();
    // With 8 usable processors, 16 asked gives 8 threads, 3 gives 3, and 0 gives all 8.
    threads_ = asked > 0 ? std::min(asked, usable) : usable;
}

Workers& Pool::workers() {
    if (!workers_) workers_.emplace(threads_);
    return *workers_;
}

namespace {

// The threads start with the first work worth sharing: a run that a few
// batches settle needs none.
class SharedWhenWorthIt final : public ParallelFor {
public:
    explicit SharedWhenWorthIt(Pool& pool) : pool_(pool) {}
    void operator()(std::size_t count, IndexedWork work) const override {
        // A single piece of work runs on the calling thread and does not touch the pool, so its
        // threads stay unstarted.
        if (count < 2) return serially(count, work);
        pool_.workers().for_each(count, work);
    }

private:
    Pool& pool_;
};

Analysis analysed_adaptively(Analysis analysis, Pool& pool) {
    const Case& prepared = analysis.prepared;
    ProgressBar bar(0);
    const SharedWhenWorthIt parallel(pool);
    MonteCarlo monte_carlo = monte_carlo_of(prepared);
    AdaptiveRun run = run_adaptive_monte_carlo(monte_carlo, prepared.coverage, prepared.digits,
                                               adaptive_most_trials(prepared, process_memory("")), parallel,
                                               [&bar](std::uint64_t trials) { bar.show_trials(trials); });
    bar.clear();
    // The settings now carry the number of trials the run came to. It is read here because the
    // outcome is moved away two lines below.
    analysis.prepared.trials = run.outcome.trials;
    analysis.monte_carlo = std::move(run.results);
    analysis.adaptive = std::move(run.outcome);
    return analysis;
}

}  // namespace

Analysis analysed(const Ready& ready, Pool& pool) {
    Analysis analysis = analysis_before_monte_carlo(ready);
    // Without an uncertain input there is nothing to draw at random, so no thread starts and no
    // bar appears.
    if (!ready.prepared.uncertain()) return analysis;
    if (ready.prepared.adaptive) return analysed_adaptively(std::move(analysis), pool);
    MonteCarlo monte_carlo = monte_carlo_of(ready.prepared);
    ProgressBar bar(ready.prepared.trials);
    Workers& workers = pool.workers();
    run_monte_carlo(monte_carlo, workers, [&bar](double share) { bar.show(share); });
    bar.clear();
    analysis.monte_carlo = monte_carlo.results(ready.prepared.coverage, workers.parallel_for());
    return analysis;
}

std::optional<MemoryLimit> process_memory(std::string_view trials_named) {
    const std::optional<std::uint64_t> memory = memory_this_process_may_take();
    // None is passed on as none, so a caller can tell an unknown amount from a small one.
    if (!memory) return std::nullopt;
    return MemoryLimit{*memory, "this process", trials_named};
}

void CommandOutput::say(std::string_view line) const {
    // The lengths are given because a string_view need not end in a null character.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(name_.size()), name_.data(), static_cast<int>(line.size()), line.data());
}

int CommandOutput::refuse(std::string_view problem) const {
    say(problem);
    return exit_calc_bad_argument;
}

int CommandOutput::fail(std::string_view problem) const {
    say(problem);
    return exit_calc_failed;
}

int CommandOutput::not_written(std::string_view what, std::string_view reason) const {
    say(std::string(what) + ": " + std::string(reason));
    return exit_calc_not_written;
}

int CommandOutput::show(const std::string& text) const { return show(text, {}); }

int CommandOutput::show(const std::string& text, const std::vector<Picture>& pictures) const {
    // Held from before the first byte until the last picture is dealt with.
    const SignalsHeld held;
    // Text that did not go out whole ends it here, before any picture is begun.
    if (auto problem = write_standard_output(text)) return not_written("standard output", *problem);
    int status = 0;
    for (const Picture& wanted : pictures) {
        // A signal that came in meanwhile stops the pictures not yet begun; the status is the one
        // gathered so far.
        if (held.signal_waiting()) break;
        PictureFile picture(wanted.path);
        std::optional<std::string> problem =
            wanted.svg.empty() ? "not written: no trial had a result, so there is no histogram" : picture.write(wanted.svg);
        // Only a picture written without a problem is moved to its path.
        if (!problem) problem = picture.move_into_place(held);
        // One picture's failure does not stop the next, but the status keeps it even if later ones
        // succeed.
        if (problem) status = not_written(wanted.named, *problem);
    }
    return status;
}

}  // namespace korvanex
