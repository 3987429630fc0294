/*
 * Feeds TypeAhead bytes stamped with invented times and checks which keys it hands back. Bytes go
 * in through arrive; next is given the time of reading and returns a key, or no key and the moment
 * at which the waiting bytes will be decided. As both times are arguments, the tests need neither
 * a keyboard nor a pause. The table of cases reads long after the last arrival, so its keys depend
 * on the gaps between arrivals, while the single tests read at chosen moments in between.
 */
#include "platform/type_ahead.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace korvanex {
namespace {

using namespace std::chrono_literals;
using Clock = TypeAhead::Clock;

// The gaps in the cases lie clearly on either side of this: pieces 10 ms apart join into one key,
// bytes 90 ms or more apart stay separate.
constexpr auto escape_delay = 25ms;
const Clock::time_point start{};

// Bytes that arrive together at a time after the start.
struct Arrival {
    std::chrono::milliseconds at;
    std::string bytes;
};

// Only these three sequences are known, so ESC [ 1 ; 9 C in the cases below is one that no key
// names.
TypeAhead::Settings settings() {
    return {{{"\x1b[A", Key::of(ExtendedKey::up)},
             {"\x1b[21~", Key::of(ExtendedKey::f10)},
             {"\x1bOP", Key::of(ExtendedKey::f1)}},
            escape_delay};
}

// Everything arrives, then the program reads all keys long afterwards.
std::vector<Key> keys_read_later(const std::vector<Arrival>& arrivals) {
    TypeAhead type_ahead(settings());
    for (const Arrival& arrival : arrivals) {
        const std::string& text = arrival.bytes;
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        type_ahead.arrive(bytes, start + arrival.at);
    }
    // Ten seconds is far past the last arrival plus the delay, so nothing can still be undecided
    // and the first empty answer means that all keys are read.
    std::vector<Key> keys;
    while (const auto key = type_ahead.next(start + 10s).key) keys.push_back(*key);
    return keys;
}

Key character(std::uint8_t code) { return Key::character(code); }
Key extended(ExtendedKey key) { return Key::of(key); }
const Key escape = character(27);

struct Case {
    const char* what;
    std::vector<Arrival> arrivals;
    std::vector<Key> keys;
};

// GoogleTest prints a parameter through this operator; without it a failing case would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Case& test) { return out << test.what; }

// "Esc typed and a digit" as EscTypedAndADigit.
std::string test_name(const std::string& what) {
    // GoogleTest takes only letters, digits and underscores in a name and wants each name once.
    // Any other character is dropped and starts a new word, so "a key's sequence" gives
    // "AKeySSequence"; descriptions that differ only in punctuation would collide.
    std::string name;
    bool word_start = true;
    for (const char c : what) {
        // The cast matters: a negative char passed to isalnum is undefined behaviour.
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            word_start = true;
            continue;
        }
        name += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        word_start = false;
    }
    return name;
}

class KeysByArrival : public ::testing::TestWithParam<Case> {};

TEST_P(KeysByArrival, AreToldApartByWhenTheyCame) {
    const Case& test = GetParam();
    EXPECT_EQ(keys_read_later(test.arrivals), test.keys) << test.what;
}

// A hex escape swallows every hex digit after it, so "\x1b" "5" and "\xa9" "B" must stay split
// literals. In the case cut short, E2 opens a UTF-8 character of three bytes, but B cannot
// continue it; E2 is then read as Latin-1 â, PC code 0x83.
INSTANTIATE_TEST_SUITE_P(
    TypedAhead, KeysByArrival,
    ::testing::Values(
        Case{"Esc typed and a digit 100 ms later", {{0ms, "\x1b"}, {100ms, "5"}}, {escape, character('5')}},
        Case{"Alt and a digit, sent together", {{0ms, "\x1b" "5"}}, {extended(ExtendedKey::other)}},
        Case{"a key's sequence in one piece", {{0ms, "\x1b[A"}}, {extended(ExtendedKey::up)}},
        Case{"a key's sequence split within the delay", {{0ms, "\x1b[2"}, {10ms, "1~"}},
             {extended(ExtendedKey::f10)}},
        Case{"a sequence no key names is swallowed whole", {{0ms, "\x1b[1;9Cx"}},
             {extended(ExtendedKey::other), character('x')}},
        Case{"Esc twice by hand", {{0ms, "\x1b"}, {200ms, "\x1b"}}, {escape, escape}},
        Case{"Enter, Esc, a digit, each by hand", {{0ms, "\r"}, {90ms, "\x1b"}, {180ms, "7"}},
             {character(13), escape, character('7')}},
        Case{"a UTF-8 letter between two others", {{0ms, "A\xc3\xa9" "B"}},
             {character('A'), character(0x82), character('B')}},
        Case{"UTF-8 characters the PC set lacks are keys without meaning", {{0ms, "A\xe2\x82\xac" "B\xe4\xb8\xad"}},
             {character('A'), extended(ExtendedKey::other), character('B'), extended(ExtendedKey::other)}},
        Case{"Latin-1 bytes", {{0ms, "A\xe9" "B\xfc" "C"}},
             {character('A'), character(0x82), character('B'), character(0x81), character('C')}},
        Case{"a UTF-8 start that the next key cuts short", {{0ms, "\xe2"}, {100ms, "B"}},
             {character(0x83), character('B')}},
        Case{"a Latin-1 byte that is a C1 control", {{0ms, "\x9b" "B"}},
             {extended(ExtendedKey::other), character('B')}}),
    [](const ::testing::TestParamInfo<Case>& info) { return test_name(info.param.what); });

TEST(TypeAhead, ALoneEscIsDecidedOnlyOnceTheDelayHasPassed) {
    TypeAhead type_ahead(settings());
    const std::vector<std::uint8_t> esc = {27};
    type_ahead.arrive(esc, start);
    // At 10 ms the Esc may still begin a sequence, so next gives no key and names 25 ms as the
    // time to ask again. The limit is inclusive: asked at exactly 25 ms, it gives Esc.
    const TypeAhead::Next early = type_ahead.next(start + 10ms);
    EXPECT_FALSE(early.key);
    EXPECT_EQ(early.decided_by, start + escape_delay);
    EXPECT_EQ(type_ahead.next(start + escape_delay).key, escape);
    EXPECT_FALSE(type_ahead.next(start + 1s).decided_by) << "nothing waits any more";
}

TEST(TypeAhead, ThePrefixOfAKeysSequenceWaitsForTheRest) {
    TypeAhead type_ahead(settings());
    const std::vector<std::uint8_t> begun = {27, '['};
    type_ahead.arrive(begun, start);
    EXPECT_FALSE(type_ahead.next(start + 5ms).key);
    const std::vector<std::uint8_t> rest = {'A'};
    type_ahead.arrive(rest, start + 8ms);
    // The read at 9 ms comes before the delay has run out: a complete sequence is a key at once,
    // only an incomplete one waits.
    EXPECT_EQ(type_ahead.next(start + 9ms).key, extended(ExtendedKey::up));
}

TEST(TypeAhead, TheBreakKeyIsNotedAtOnceAndNeverQueuedBehindTheKeysTypedBeforeIt) {
    TypeAhead type_ahead(settings());
    // Byte 3 is Ctrl+C. Both presses leave the queue and set one mark, which break_pending only
    // looks at and take_break clears; 9, Enter and 1 keep their order.
    const std::vector<std::uint8_t> typed = {'9', '\r', 3, '1', 3};
    type_ahead.arrive(typed, start);
    EXPECT_TRUE(type_ahead.break_pending());
    EXPECT_TRUE(type_ahead.take_break());
    EXPECT_FALSE(type_ahead.take_break()) << "two presses before asking count once";
    std::vector<Key> rest;
    while (const auto key = type_ahead.next(start + 1s).key) rest.push_back(*key);
    EXPECT_EQ(rest, (std::vector<Key>{character('9'), character(13), character('1')}));
}

}  // namespace
}  // namespace korvanex
