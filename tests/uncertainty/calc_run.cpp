/*
 * Launches the program as a child process with chosen arguments and streams, then collects how it
 * ended. The Started constructor writes the input file, forks, redirects the child's streams and
 * executes the program; other methods signal or probe the live child, and finished() polls until
 * it can reap it. Three temporary file names tie these stages together: the child's streams use
 * them, finished() reads the two outputs back and the destructor removes all three. A result must
 * be fetched before destruction, because the destructor kills a child that was not reaped.
 */
#include "tests/uncertainty/calc_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace korvanex::calc_run {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

void open_as(const char* path, int flags, int descriptor) {
    const int opened = open(path, flags, 0600);
    dup2(opened, descriptor);
    close(opened);
}

}  // namespace

Started::Started(const Launch& launch) {
    static int runs = 0;
    base_ = ::testing::TempDir() + "calc-" + std::to_string(getpid()) + "-" + std::to_string(++runs);
    in_ = base_ + ".in";
    out_ = base_ + ".out";
    err_ = base_ + ".err";
    std::ofstream(in_) << launch.input;
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (launch.input_held && pipe(input) != 0) ADD_FAILURE() << "no pipe";
    if (launch.output == Output::no_reader && pipe(output) != 0) ADD_FAILURE() << "no pipe";
    // Closed before the fork, so neither process holds a read end and the child's writes meet a
    // broken pipe.
    if (output[0] >= 0) close(output[0]);
    child_ = fork();
    if (child_ == 0) {
        if (launch.input_held) {
            dup2(input[0], STDIN_FILENO);
            close(input[0]);
            // If the child kept this write end, its own standard input could never reach end of
            // file.
            close(input[1]);
        } else {
            open_as(in_.c_str(), O_RDONLY, STDIN_FILENO);
        }
        switch (launch.output) {
            case Output::file: open_as(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO); break;
            case Output::full: open_as("/dev/full", O_WRONLY, STDOUT_FILENO); break;
            case Output::closed: close(STDOUT_FILENO); break;
            case Output::no_reader:
                dup2(output[1], STDOUT_FILENO);
                close(output[1]);
                break;
        }
        open_as(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
        // Runs after the redirections, so a limit set here does not affect opening those files.
        if (launch.in_child) launch.in_child();
        std::vector<char*> argv = {const_cast<char*>(KORVANEX_PROGRAM), const_cast<char*>(launch.command.c_str())};
        for (const std::string& argument : launch.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(KORVANEX_PROGRAM, argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process; 127 is the
        // shell's status for a command not found.
        _exit(127);
    }
    if (output[1] >= 0) close(output[1]);
    if (launch.input_held) {
        close(input[0]);
        input_pipe_ = input[1];
    }
}

Started::~Started() {
    if (!reaped_) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (input_pipe_ >= 0) close(input_pipe_);
    for (const std::string& path : {in_, out_, err_}) std::remove(path.c_str());
}

void Started::signal(int number) const { kill(child_, number); }

void Started::send(const std::string& text) const {
    if (write(input_pipe_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ADD_FAILURE() << "not sent";
}

std::string Started::out_so_far() const { return file_text(out_); }

std::uint64_t Started::resident_bytes() const {
    std::ifstream statm("/proc/" + std::to_string(child_) + "/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

bool Started::catches(int number) const {
    std::ifstream status("/proc/" + std::to_string(child_) + "/status");
    // SigCgt is a hexadecimal mask with signal n at bit n - 1: for SIGINT, 2, a mask of 2 shifted
    // right by 1 leaves 1.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (number - 1) & 1) != 0;
    return false;
}

// Not ended, and not a zombie either: a signal still reaches it.
bool Started::running() const {
    siginfo_t info{};
    // WNOWAIT leaves an ended child unreaped, so finished() can still collect its status; si_pid
    // stays 0 while nothing has ended.
    return waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

bool Started::wait_until(const std::function<bool()>& ready, std::chrono::milliseconds patience) const {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (running() && std::chrono::steady_clock::now() < end) {
        // Asked again because the child may have ended while ready() ran.
        if (ready()) return running();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

std::optional<Finished> Started::finished(std::chrono::milliseconds patience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    int status = 0;
    while (waitpid(child_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reaped_ = true;
    const bool exited = WIFEXITED(status);
    // A child killed by SIGKILL, 9, gives 128 + 9 = 137 with exited false.
    return Finished{exited ? WEXITSTATUS(status) : 128 + WTERMSIG(status), exited, file_text(out_), file_text(err_)};
}

namespace {

Finished run(const Launch& launch) {
    Started started(launch);
    const std::optional<Finished> run = started.finished();
    if (!run) ADD_FAILURE() << "still running after a minute";
    return run.value_or(Finished{});
}

}  // namespace

Finished calc(const std::vector<std::string>& arguments, const std::string& input) { return run(Launch{arguments, input}); }

Finished korvanex_case(const std::vector<std::string>& arguments, const std::string& input) {
    Launch launch{arguments, input};
    launch.command = "case";
    return run(launch);
}

}  // namespace korvanex::calc_run
