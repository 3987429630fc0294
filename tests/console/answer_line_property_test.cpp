// Long random key sequences into the line editor. Every prefix of a sequence
// is replayed on a fresh console and ended with Enter, so the line and its
// echo are checked after every key without a model of the editor.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"

namespace korvanex {
namespace {

// With 701 prefixes of 0 to 700 keys, one seed replays 245,350 keys, so the cost grows with the
// square of this number. Too few keys would leave the line short of its limit and fail the last
// check of the test.
constexpr std::size_t keys_per_sequence = 700;
constexpr std::uint8_t enter = 13;
constexpr std::uint8_t marker = '#';

// Gives the first `count` keys of the sequence, then Enter, and remembers
// the screen as it stood while the editor waited for the Enter.
class PrefixDevice : public Device {
public:
    // Holds a reference to the keys, so the vector must outlive the device. `count` may not exceed
    // its size, because next_key() indexes without a check.
    PrefixDevice(const std::vector<Key>& keys, std::size_t count) : keys_(keys), count_(count) {}

    void present(const Screen& screen) override {
        cursor_ = screen.cursor();
        cursor_visible_ = screen.cursor_visible();
        scrolls_ = screen.scrolls();
    }

    // Hands the editor one key per wait until the line is done.
    template <typename T>
    T run(Task<T> line) {
        line.start();
        while (!line.done()) resume_with_key(next_key());
        return line.result();
    }

    void beep() override {}
    bool take_break() override { return false; }

    Position cursor() const { return cursor_; }
    bool cursor_visible() const { return cursor_visible_; }
    std::uint64_t scrolls() const { return scrolls_; }

private:
    // With a count of 2 the calls give keys 0 and 1, then Enter, which moves `next_` to 3; a
    // fourth call throws, so an editor that misses the Enter cannot loop forever.
    Key next_key() {
        if (next_ < count_) return keys_[next_++];
        if (next_ > count_) throw std::logic_error("the editor asked for a key after Enter");
        ++next_;
        return Key::character(enter);
    }

    const std::vector<Key>& keys_;
    std::size_t count_;
    std::size_t next_ = 0;
    Position cursor_{};
    bool cursor_visible_ = false;
    std::uint64_t scrolls_ = 0;
};

// Every code but Enter and the break character; Tab, Esc and the editing
// codes among them.
std::uint8_t random_control_code(std::mt19937& random) {
    // Codes 0 to 31 without 3 and 13, plus 127, make 31.
    static constexpr std::array<std::uint8_t, 31> codes = {0,  1,  2,  4,  5,  6,  7,  8,  9,  10, 11,
                                                           12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                                           24, 25, 26, 27, 28, 29, 30, 31, 127};
    return codes[std::uniform_int_distribution<std::size_t>(0, codes.size() - 1)(random)];
}

Key random_key(std::mt19937& random) {
    const int kind = std::uniform_int_distribution<int>(0, 99)(random);
    if (kind < 60) {
        // Drawing 127 gives 255 instead, so all codes from 32 to 255 but 127 are equally likely;
        // 127 comes from the control codes.
        const int code = std::uniform_int_distribution<int>(32, 254)(random);
        return Key::character(static_cast<std::uint8_t>(code == 127 ? 255 : code));
    }
    if (kind < 70) return Key::character(random_control_code(random));
    const int extended = std::uniform_int_distribution<int>(0, static_cast<int>(ExtendedKey::other))(random);
    return Key::of(static_cast<ExtendedKey>(extended));
}

// No text here holds Enter or code 3, so a soft key cannot end the line before the device's own
// Enter does. They do hold a backspace, a tab and code 29, so editing codes also arrive through
// soft keys.
void define_soft_keys(LineInput& input) {
    input.define_soft_key(1, "abc");
    input.define_soft_key(4, "x\by");
    input.define_soft_key(7, "0123456789ABCDE");
    input.define_soft_key(9, "\x1dZ\t");
}

int offset_of(Position position) { return (position.row - 1) * Screen::columns + position.column - 1; }

const Cell& cell_at(const Screen& screen, int offset) {
    return screen.cell(offset / Screen::columns + 1, offset % Screen::columns + 1);
}

// The start position after the text area scrolled `scrolls` times.
Position moved_up(Position start, std::uint64_t scrolls) {
    // The subtraction is signed, as an unsigned one would wrap round. A start in row 24 after two
    // scrolls is row 22; the lower bound of 1 keeps offsets from going negative.
    const auto row = std::max<std::int64_t>(1, start.row - static_cast<std::int64_t>(scrolls));
    return Position{static_cast<int>(row), start.column};
}

// Before the start only the markers written there (those left after
// scrolling), then the line, then blanks to the end of the screen.
::testing::AssertionResult shows_line(const Screen& screen, Position start, const std::string& line) {
    const int first = offset_of(moved_up(start, screen.scrolls()));
    const int end = first + static_cast<int>(line.size());
    for (int offset = 0; offset < Screen::rows * Screen::columns; ++offset) {
        std::uint8_t expected = ' ';
        if (offset < first) expected = marker;
        if (offset >= first && offset < end) expected = static_cast<std::uint8_t>(line[offset - first]);
        if (cell_at(screen, offset).character != expected) {
            // The plus signs promote the bytes to int, so that numbers are printed and not raw
            // characters.
            return ::testing::AssertionFailure() << "cell " << offset << " holds " << +cell_at(screen, offset).character
                                                 << " instead of " << +expected;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult cursor_inside(const PrefixDevice& device, Position start, std::size_t length) {
    // Takes the scrolls the device remembered, not the console's, because they belong to the same
    // moment as the cursor. An offset of first + length is allowed: it is the place behind the
    // last character.
    const int first = offset_of(moved_up(start, device.scrolls()));
    const int cursor = offset_of(device.cursor());
    if (!device.cursor_visible()) return ::testing::AssertionFailure() << "the cursor was hidden";
    if (device.cursor().row > Screen::text_rows || cursor < first || cursor > first + static_cast<int>(length)) {
        return ::testing::AssertionFailure() << "cursor at row " << device.cursor().row << ", column "
                                             << device.cursor().column;
    }
    return ::testing::AssertionSuccess();
}

class RandomKeys : public testing::TestWithParam<unsigned> {};

TEST_P(RandomKeys, KeepTheLineAndItsEchoInStep) {
    std::mt19937 random(GetParam());
    std::vector<Key> keys(keys_per_sequence);
    std::generate(keys.begin(), keys.end(), [&] { return random_key(random); });
    // Seed 5 starts in row 24, seed 6 in row 1. The 16 seeds use each of the six rows at least
    // twice, so lines near the bottom that must scroll are covered.
    constexpr std::array<int, 6> start_rows = {1, 2, 12, 21, 23, 24};
    const Position start{start_rows[GetParam() % start_rows.size()],
                         std::uniform_int_distribution<int>(1, Screen::columns)(random)};

    bool reached_full_line = false;
    for (std::size_t count = 0; count <= keys.size(); ++count) {
        PrefixDevice device(keys, count);
        Console console(device);
        define_soft_keys(console);
        // The markers fill the cells up to the one before the start, which also brings the cursor
        // to the start without a locate.
        console.write_text(std::string(static_cast<std::size_t>(offset_of(start)), static_cast<char>(marker)));

        const std::string line = device.run(console.read_line());

        ASSERT_LE(line.size(), LineInput::max_line_length) << "after " << count << " keys";
        ASSERT_TRUE(shows_line(console, start, line)) << "after " << count << " keys";
        ASSERT_TRUE(cursor_inside(device, start, line.size())) << "after " << count << " keys";
        reached_full_line = reached_full_line || line.size() == LineInput::max_line_length;
    }
    // Guards against a sequence that passes without ever testing the length limit.
    EXPECT_TRUE(reached_full_line) << "the sequence never filled the line";
}

// The end of the range is excluded, so the seeds are 1 to 16.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomKeys, testing::Range(1u, 17u));

}  // namespace
}  // namespace korvanex
