#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app_test_support.h"
#include "interfaces/key.h"

namespace korvanex::testing {
namespace {

// Two menu passes per round: an illegal entry, then item 9 to its result and
// back through the return prompt.
constexpr std::array<std::string_view, 4> round_answers = {"0\r", "9\r", "60\r", "\r"};
constexpr int passes_per_round = 2;
constexpr int menu_passes = 100'000;
constexpr int warm_up_rounds = 100;
// A run whose stack grows is cut short long before the stack overflows.
constexpr std::uintptr_t stack_growth_limit = 256 * 1024;

// Answers round after round and notes, at every wait for a key, how deep the
// stack is and how much of the heap is in use. Shows nothing and pauses no
// time.
class LongRunDevice : public Device {
public:
    void present(const Screen&) override {}
    void beep() override {}
    bool take_break() override { return false; }

    template <typename T>
    T run(Task<T> program) {
        program.start();
        while (!program.done()) {
            if (awaited() == Awaited::key) resume_with_key(next_key());
            else resume_after_pause();
        }
        return program.result();
    }

    std::uintptr_t deepest_in_warm_up = UINTPTR_MAX;
    std::uintptr_t deepest_after_warm_up = UINTPTR_MAX;
    std::size_t heap_after_warm_up = 0;
    std::size_t heap_at_end = 0;
    int rounds_done() const { return round_; }

private:
    // Where the program is suspended, deepest in its steps.
    void waiting() override { note_stack_depth(); }

    Key next_key() {
        if (answer_ == 0 && key_ == 0) note_round_start();
        if (round_ == menu_passes / passes_per_round || stack_keeps_growing()) throw ScriptEnded{};
        const std::string_view answer = round_answers[answer_];
        const Key key = Key::character(static_cast<std::uint8_t>(answer[key_]));
        if (++key_ == answer.size()) {
            key_ = 0;
            answer_ = (answer_ + 1) % round_answers.size();
            if (answer_ == 0) ++round_;
        }
        return key;
    }

    void note_stack_depth() {
        const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        std::uintptr_t& deepest = round_ < warm_up_rounds ? deepest_in_warm_up : deepest_after_warm_up;
        deepest = std::min(deepest, frame);  // the stack grows downwards
    }

    bool stack_keeps_growing() const {
        return deepest_after_warm_up < deepest_in_warm_up - stack_growth_limit;
    }

    void note_round_start() {
        const std::size_t in_use = mallinfo2().uordblks;
        if (round_ == warm_up_rounds) heap_after_warm_up = in_use;
        heap_at_end = in_use;
    }

    int round_ = 0;
    std::size_t answer_ = 0;
    std::size_t key_ = 0;
};

TEST_F(ProgramRun, HundredThousandMenuPassesKeepTheStackAndTheHeapWhereTheyWere) {
    LongRunDevice long_run;

    EXPECT_FALSE(run_until_script_ends(long_run).has_value());

    EXPECT_EQ(long_run.rounds_done(), menu_passes / passes_per_round);
    EXPECT_GE(long_run.deepest_after_warm_up, long_run.deepest_in_warm_up) << "the stack grew";
    EXPECT_EQ(long_run.heap_at_end, long_run.heap_after_warm_up);
}

}  // namespace
}  // namespace korvanex::testing
