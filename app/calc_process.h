#pragma once
// `korvanex calc` as a process among others: its standard descriptors, a
// signal that ends it at any moment, every write checked, the --svg picture
// made where nobody else's file can be touched, and the memory it may take.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <signal.h>

namespace korvanex {

// A standard descriptor found closed is opened on /dev/null, so that no file
// the run opens takes its number; reading or writing it then fails as a
// closed descriptor does (EBADF), and is reported.
void take_standard_descriptors();

// From here on, SIGINT, SIGTERM, SIGHUP and SIGQUIT end the run at once with
// status 128 + the signal's number, and the other signals that would end it
// (SIGPIPE, SIGXFSZ, ...) by the signal itself; either way the picture's
// temporary file is removed and the progress bar wiped first. A signal the
// caller ignores (as nohup does) stays ignored.
void end_on_signals();
int signal_status(int signal);

// While one is held, those signals wait, so that what is being written goes
// out whole; the one that came meanwhile ends the run when it is let go.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

    bool signal_waiting() const;
    // Waits up to `patience` with the signals let in: one that comes (or
    // came meanwhile) ends the run there.
    void wait_letting_signals_in(std::chrono::milliseconds patience) const;

private:
    sigset_t previous_{};
};

// For the handler: whether the progress bar stands on standard error.
void progress_bar_shown(bool shown);

// Writes all of `text`; the reason it could not, as strerror words it.
std::optional<std::string> write_standard_output(std::string_view text);

// The lines of a descriptor, read as they come, without their line ends; a
// failed read is an error of its own, never the end of the input.
class InputLines {
public:
    explicit InputLines(int descriptor) : descriptor_(descriptor) {}
    // False at the end of the input or at an error.
    bool next(std::string& line);
    const std::optional<std::string>& error() const { return error_; }

private:
    bool fill();

    int descriptor_;
    std::string buffer_;
    std::size_t start_ = 0;    // of the next line
    std::size_t scanned_ = 0;  // where no line end was found before
    bool ended_ = false;
    std::optional<std::string> error_;
};

// Why `path` cannot be the picture: it is empty, a folder, a device or
// another kind of file, a symbolic link, read-only, or in a folder that
// cannot be written or does not exist.
std::optional<std::string> picture_path_problem(const std::string& path);

// The picture is written into a file of its own made beside PATH (never one
// that was there), and moved over PATH only when the run has succeeded.
class PictureFile {
public:
    explicit PictureFile(std::string path) : path_(std::move(path)) {}
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // The reason the file could not be written; none when it waits to be
    // moved into place.
    std::optional<std::string> write(std::string_view svg);
    // Moves it over PATH, unless a signal waits to end the run.
    std::optional<std::string> move_into_place(const SignalsHeld& held);

private:
    void remove_temporary();

    std::string path_;
    std::string temporary_;
    int mode_ = -1;  // the mode of the file replaced, if any
};

// The bytes this process may still take, as its first call finds them: the
// least of the machine's memory, the limits of its address space and data
// and of its control group.
std::optional<std::uint64_t> memory_this_process_may_take();

}  // namespace korvanex
