#pragma once
// What the start-up, menu and screen-flow tests share: whole screens built
// from placed texts, a run of the program that stops where the script ends,
// and a device that keeps the screen shown at each pause.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup.h"
#include "platform/scripted_device.h"

namespace korvanex::testing {

struct Placed {
    int row;
    int column;
    std::string_view text;
};

// The screen as Snapshot::text() gives it, with these texts and blanks elsewhere.
std::string screen_with(const std::vector<Placed>& texts);

// The menu as every pass draws it, waiting for the answer, and what stands
// on it when it is left for a screen.
std::vector<Placed> menu_texts();
std::vector<Placed> with(std::vector<Placed> texts, std::initializer_list<Placed> more);

// Keeps a copy of the screen presented before each pause.
class PauseRecordingDevice : public ScriptedDevice {
public:
    void sleep(std::chrono::microseconds duration) override;
    const std::vector<Snapshot>& shown_in_pauses() const { return shown_in_pauses_; }

private:
    std::vector<Snapshot> shown_in_pauses_;
};

// The exit status, or nothing when the script ran out first. The device runs
// the program: a ScriptedDevice, or any that runs a task as it does.
template <typename RunningDevice>
std::optional<int> run_until_script_ends(RunningDevice& device) {
    try {
        return device.run(run_program(device));
    } catch (const ScriptEnded&) {
        return std::nullopt;
    }
}

class ProgramRun : public ::testing::Test {
protected:
    std::optional<int> run() { return run_until_script_ends(device); }
    const Snapshot& shown() const { return device.last_snapshot(); }

    PauseRecordingDevice device;
};

}  // namespace korvanex::testing
