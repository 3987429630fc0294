#pragma once
// `korvanex calc` (or `korvanex case`) started as a script starts it: its arguments, what its
// standard input holds or is sent, where its standard output goes, what the
// child sets before it becomes the program (limits, signals, files planted);
// then its status and both streams.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvanex::calc_run {

struct Finished {
    int status = -1;      // as a shell gives it: 128 + the signal for one that ended it
    bool exited = false;  // by itself, not killed by a signal
    std::string out;
    std::string err;
};

enum class Output {
    file,       // read back as `out`
    full,       // /dev/full
    closed,
    no_reader,  // a pipe nobody reads
};

struct Launch {
    std::vector<std::string> arguments = {};  // after "calc"
    std::string input = {};                   // standard input's whole text
    bool input_held = false;             // standard input a pipe, written with send()
    Output output = Output::file;
    std::function<void()> in_child = {};  // run in the child just before the program starts
    std::string command = "calc";         // the program's first argument
};

class Started {
public:
    explicit Started(const Launch& launch);
    ~Started();
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    pid_t pid() const { return child_; }
    void signal(int number) const;
    void send(const std::string& text) const;
    std::string out_so_far() const;
    std::uint64_t resident_bytes() const;
    // Whether the program has a handler for `number` by now.
    bool catches(int number) const;
    // Waits until `ready` holds while the program runs: false if it ended
    // or `patience` passed first.
    bool wait_until(const std::function<bool()>& ready, std::chrono::milliseconds patience) const;
    // None if it is still running after `patience`; it is then killed.
    std::optional<Finished> finished(std::chrono::milliseconds patience = std::chrono::seconds(60));

private:
    bool running() const;

    std::string base_;
    std::string in_;
    std::string out_;
    std::string err_;
    int input_pipe_ = -1;
    pid_t child_ = -1;
    bool reaped_ = false;
};

Finished calc(const std::vector<std::string>& arguments, const std::string& input = "");
Finished korvanex_case(const std::vector<std::string>& arguments, const std::string& input = "");

std::string file_text(const std::string& path);

}  // namespace korvanex::calc_run
