/*
 * Checks the scripted device that stands in for keyboard and screen in the console tests. Small
 * coroutines wait for one key or one pause, and the fixture runs each to its end on the same
 * device, so the script goes on from wait to wait.
 */
#include "platform/scripted_device.h"

#include <gtest/gtest.h>

#include <string>

namespace korvanex {
namespace {

using std::chrono::microseconds;

// The device's two waits, each awaited by a step of its own.
Task<std::optional<Key>> one_key(Device& device) { co_return co_await device.key(); }
Task<> one_pause(Device& device, microseconds duration) { co_await device.pause(duration); }

class ScriptedDeviceTest : public testing::Test {
protected:
    std::optional<Key> wait_for_key() { return device.run(one_key(device)); }
    void sleep(microseconds duration) { device.run(one_pause(device, duration)); }

    ScriptedDevice device;
};

TEST_F(ScriptedDeviceTest, SnapshotTextIs25RowsWithoutTrailingBlanks) {
    Screen screen;
    screen.locate(2, 3);
    screen.print_text("AB  ", Then::stay_on_line);
    screen.locate(25, 79);
    screen.write_character('Z');
    screen.show_cursor(CursorShape::half_block);
    device.present(screen);

    const Snapshot& shown = device.last_snapshot();
    // Row 1 is empty, row 2 holds AB, rows 3 to 24 give 22 line ends and row 25 has 78 blanks
    // before Z: 25 in all.
    EXPECT_EQ(shown.text(), "\n  AB\n" + std::string(22, '\n') + std::string(78, ' ') + "Z\n");
    EXPECT_EQ(shown.cursor, (Position{25, 80}));
    EXPECT_TRUE(shown.cursor_visible);
    EXPECT_EQ(shown.cursor_shape, CursorShape::half_block);
}

TEST_F(ScriptedDeviceTest, GivesTheScriptInOrderThenEnds) {
    device.type("a\r").press(ExtendedKey::f10);

    EXPECT_EQ(wait_for_key(), Key::character('a'));
    EXPECT_EQ(wait_for_key(), Key::character('\r'));
    EXPECT_FALSE(device.script_done());
    EXPECT_EQ(wait_for_key(), Key::of(ExtendedKey::f10));
    EXPECT_TRUE(device.script_done());
    EXPECT_THROW(wait_for_key(), ScriptEnded);
}

TEST_F(ScriptedDeviceTest, BreakKeyEndsTheWaitWithoutAKey) {
    device.press_break().type("x");

    // The break ends the wait with no key and uses up none: x is still there for the next wait.
    EXPECT_EQ(wait_for_key(), std::nullopt);
    EXPECT_TRUE(device.take_break());
    EXPECT_EQ(wait_for_key(), Key::character('x'));
}

TEST_F(ScriptedDeviceTest, BreakInAPauseWaitsForThePauseAfterTheKeysBeforeIt) {
    device.type("1").break_in_next_pause().type("2");

    // The break stands behind the 1 in the script, so a pause before that key is read must not set
    // it off. The 2 can be read past it, and the next pause then raises it once.
    sleep(microseconds(5));
    EXPECT_FALSE(device.take_break());
    EXPECT_EQ(wait_for_key(), Key::character('1'));
    EXPECT_EQ(wait_for_key(), Key::character('2'));
    EXPECT_FALSE(device.take_break());
    sleep(microseconds(7));
    EXPECT_TRUE(device.take_break());
    sleep(microseconds(9));
    EXPECT_FALSE(device.take_break());

    EXPECT_EQ(device.pauses(), (std::vector<microseconds>{microseconds(5), microseconds(7), microseconds(9)}));
}

TEST_F(ScriptedDeviceTest, KeepsOnlyTheLastSnapshotWhenAsked) {
    Screen screen;
    device.keep_only_last_snapshot(true);
    for (int count = 0; count < 3; ++count) {
        screen.write_character('x');
        device.present(screen);
    }
    EXPECT_EQ(device.snapshots().size(), 1u);
    // Three x show that the snapshot kept is the newest.
    EXPECT_EQ(device.last_snapshot().row_text(1).substr(0, 4), "xxx ");
}

}  // namespace
}  // namespace korvanex
