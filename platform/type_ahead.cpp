/*
 * Turns timestamped bytes into keys, one for each call of next(). arrive() adds bytes at the back
 * of the queue, and next() picks the plain, escape or multibyte path from the front byte. A path
 * ends in take(), which removes the bytes it used, or in undecided(), which leaves the queue alone
 * and gives a deadline. The caller then asks again at that deadline or once more bytes have come.
 */
#include "platform/type_ahead.h"

#include <algorithm>
#include <utility>

#include "console/utf8.h"

namespace korvanex {

namespace {

constexpr std::uint8_t break_byte = 3;  // Ctrl-C
constexpr std::uint8_t escape = 27;

bool starts_with(const std::vector<std::uint8_t>& bytes, const std::string& prefix) {
    return prefix.size() <= bytes.size() &&
           std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// Strictly shorter: a run equal to the whole sequence is a match for starts_with(), not a reason
// to wait for more.
bool is_prefix_of(const std::vector<std::uint8_t>& bytes, const std::string& sequence) {
    return bytes.size() < sequence.size() &&
           std::equal(bytes.begin(), bytes.end(), sequence.begin(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

}  // namespace

void TypeAhead::arrive(std::span<const std::uint8_t> bytes, Clock::time_point at) {
    for (const std::uint8_t byte : bytes) {
        if (byte == break_byte) {
            break_pressed_ = true;
            continue;
        }
        queue_.push_back({byte, at});
    }
}

bool TypeAhead::take_break() { return std::exchange(break_pressed_, false); }

TypeAhead::Next TypeAhead::next(Clock::time_point now) {
    if (queue_.empty()) return {};
    const std::uint8_t first = queue_.front().byte;
    if (first == escape) return next_after_escape(now);
    if (first >= 0x80) return next_multibyte(now);
    return take(1, character_key(first));
}

// The bytes behind the Esc that came with it: each within the escape delay
// of the one before.
std::size_t TypeAhead::attached_to_escape() const {
    std::size_t count = 0;
    for (std::size_t i = 1; i < queue_.size(); ++i) {
        // Gaps are measured between neighbours, not from the Esc. With a delay of 25 ms, bytes at
        // 0, 20, 40 and 70 ms give a count of 2, as the last gap is 30.
        if (queue_[i].at - queue_[i - 1].at > settings_.escape_delay) break;
        ++count;
    }
    return count;
}

TypeAhead::Next TypeAhead::next_after_escape(Clock::time_point now) {
    const std::size_t attached = attached_to_escape();  // also the index of the last of them
    if (attached == 0) {
        if (arrived_lately(0, now)) return undecided(0);
        return take(1, Key::character(escape));
    }
    const std::vector<std::uint8_t> run = bytes(0, attached + 1);
    const KeySequence* named = nullptr;
    bool longer_possible = false;
    for (const KeySequence& sequence : settings_.sequences) {
        // The longest match wins, whatever the order of the settings; of two equally long ones the
        // first stays.
        if (starts_with(run, sequence.bytes) && (named == nullptr || sequence.bytes.size() > named->bytes.size()))
            named = &sequence;
        longer_possible |= is_prefix_of(run, sequence.bytes);
    }
    const auto unnamed = unnamed_sequence_length(std::span(run).subspan(1));
    // Even a complete named key waits while a longer sequence could still grow out of the run, but
    // only until the last attached byte is old enough.
    if ((longer_possible || (named == nullptr && !unnamed)) && arrived_lately(attached, now)) return undecided(attached);
    if (named != nullptr) return take(named->bytes.size(), named->key);
    // The unnamed length leaves out the Esc, hence the 1: a length of 2 takes 3 bytes. Without a
    // length the whole attached run goes as one key.
    return take(1 + unnamed.value_or(attached), Key::of(ExtendedKey::other));
}

// A byte that makes no UTF-8 character is typed as its Latin-1 character, in
// every locale, so that no typed character is lost.
TypeAhead::Next TypeAhead::next_multibyte(Clock::time_point now) {
    // A UTF-8 character has at most 4 bytes.
    const std::vector<std::uint8_t> waiting = bytes(0, std::min<std::size_t>(queue_.size(), 4));
    const std::size_t last = waiting.size() - 1;
    const auto character = typed_character(waiting, arrived_lately(last, now));
    if (!character) return undecided(last);
    return take(character->length, character_key(character->character));
}

std::vector<std::uint8_t> TypeAhead::bytes(std::size_t from, std::size_t count) const {
    std::vector<std::uint8_t> result;
    for (std::size_t i = from; i < from + count && i < queue_.size(); ++i) result.push_back(queue_[i].byte);
    return result;
}

bool TypeAhead::arrived_lately(std::size_t index, Clock::time_point now) const {
    // Strictly less, so at the very time undecided() gives, the bytes are settled and the same
    // deadline is not returned again.
    return now - queue_[index].at < settings_.escape_delay;
}

TypeAhead::Next TypeAhead::undecided(std::size_t index) const {
    return {std::nullopt, queue_[index].at + settings_.escape_delay};
}

TypeAhead::Next TypeAhead::take(std::size_t count, Key key) {
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(std::min(count, queue_.size())));
    return {key, std::nullopt};
}

}  // namespace korvanex
