// Makes the README's screenshots: runs the program on the scripted device,
// answers its questions, and writes the screen it then waits on as SVG.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/startup.h"
#include "platform/scripted_device.h"
#include "tools/screenshot/svg_writer.h"

namespace {

struct Screenshot {
    std::string_view file;
    std::string_view keys;
    // Text the screen must show, so that a broken program cannot slip a
    // wrong picture into the documentation.
    std::string_view shows;
};

constexpr Screenshot screenshots[] = {
    {"menu.svg", "", "ENTER NUMBER CORRESPONDING FORMULA DESIRED?"},
    {"speed-from-skids.svg", "1\rN\r.75\r100\r", "THE SPEED OF THE CAR WAS ---------> 47.6314 M.P.H."},
};

// The screen the program waits on once the keys are used up.
std::optional<korvanex::Snapshot> screen_after(std::string_view keys) {
    korvanex::ScriptedDevice device;
    device.keep_only_last_snapshot(true);
    device.type(keys);
    try {
        device.run(korvanex::run_program(device));
    } catch (const korvanex::ScriptEnded&) {
        return device.last_snapshot();
    }
    return std::nullopt;
}

bool write(const std::filesystem::path& directory, const Screenshot& screenshot) {
    const std::optional<korvanex::Snapshot> snapshot = screen_after(screenshot.keys);
    if (!snapshot) {
        std::cerr << screenshot.file << ": the program ended before it waited for a key\n";
        return false;
    }
    if (snapshot->text().find(screenshot.shows) == std::string::npos) {
        std::cerr << screenshot.file << ": the screen does not show \"" << screenshot.shows << "\":\n"
                  << snapshot->text();
        return false;
    }
    std::ofstream out(directory / screenshot.file, std::ios::binary);
    out << korvanex::svg::picture_of(*snapshot);
    if (!out) {
        std::cerr << (directory / screenshot.file).string() << ": cannot write\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: korvanex-screenshot DIRECTORY\n";
        return EXIT_FAILURE;
    }
    const std::filesystem::path directory = argv[1];
    // A directory that cannot be made shows as files that cannot be written.
    std::error_code not_made;
    std::filesystem::create_directories(directory, not_made);
    bool all_written = true;
    for (const Screenshot& screenshot : screenshots) all_written = write(directory, screenshot) && all_written;
    return all_written ? EXIT_SUCCESS : EXIT_FAILURE;
}
