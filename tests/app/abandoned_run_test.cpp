// A run that is never resumed again, as a page closed in the middle of a
// question leaves it: destroying the program's task at any wait, however
// deep in its steps, frees every frame and everything they hold. The heap in
// use is compared here; the sanitizer build's leak check sees the rest.

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <string_view>

#include "app/startup.h"
#include "interfaces/device.h"
#include "interfaces/key.h"

namespace korvanex::testing {
namespace {

struct Abandoned {};

// Types the keys and gives up the run at its n-th wait, a key's or a pause's.
class AbandoningDevice : public Device {
public:
    AbandoningDevice(std::string_view keys, int last_wait) : keys_(keys), last_wait_(last_wait) {}

    void present(const Screen&) override {}
    void beep() override {}
    bool take_break() override { return false; }

    void run(Task<int> program) {
        program.start();
        for (int wait = 1; !program.done(); ++wait) {
            if (wait == last_wait_ || (awaited() == Awaited::key && keys_.empty())) throw Abandoned{};
            if (awaited() == Awaited::pause) {
                resume_after_pause();
                continue;
            }
            const char key = keys_.front();
            keys_.remove_prefix(1);
            resume_with_key(Key::character(static_cast<std::uint8_t>(key)));
        }
    }

private:
    std::string_view keys_;
    int last_wait_;
};

struct Wait {
    const char* name;
    const char* keys;
    int last_wait;  // 0: where the keys run out
};

void PrintTo(const Wait& wait, std::ostream* out) { *out << wait.name; }

void run_and_abandon(const Wait& wait) {
    AbandoningDevice device(wait.keys, wait.last_wait);
    EXPECT_THROW(device.run(run_program(device)), Abandoned);
}

class AbandonedRun : public ::testing::TestWithParam<Wait> {};

TEST_P(AbandonedRun, LeavesTheHeapAsItWas) {
    // The first runs make what lives for the whole program (the formulas,
    // the run-time's own buffers); a frame left behind would then show in
    // every run after them.
    for (int run = 0; run < 2; ++run) run_and_abandon(GetParam());
    const std::size_t before = mallinfo2().uordblks;
    for (int run = 0; run < 5; ++run) run_and_abandon(GetParam());
    EXPECT_EQ(mallinfo2().uordblks, before);
}

INSTANTIATE_TEST_SUITE_P(
    AtEachKindOfWait, AbandonedRun,
    ::testing::Values(Wait{"TitlePause", "", 1}, Wait{"MenuQuestion", "", 0}, Wait{"HalfTypedAnswer", "9\r12", 0},
                      Wait{"NumberQuestion", "9\r", 0}, Wait{"QuestionForEnter", "9\r60\r", 0},
                      Wait{"TextQuestionForEnter", "12\r", 0}, Wait{"DelayAfterTheAnswer", "5\r7\r", 6},
                      Wait{"DelayOfAnIllegalEntry", "0\r", 4},
                      Wait{"DeepInTheDamageTables", "11\r\r", 0}),
    [](const ::testing::TestParamInfo<Wait>& info) { return info.param.name; });

}  // namespace
}  // namespace korvanex::testing
