#include "app/calc_record.h"

#include <cstdio>

#include "app/calc_process.h"
#include "console/safe_text.h"
#include "screens/record.h"
#include "uncertainty/record_entry.h"

namespace korvanex {

namespace {

constexpr auto said_after = std::chrono::seconds(10);
constexpr auto wait_step = std::chrono::milliseconds(100);

// The wait for another program's lock, with the signals let in between
// tries, so that Ctrl-C still ends the run.
class LockWaitOfCalc final : public LockWait {
public:
    explicit LockWaitOfCalc(const SignalsHeld& held) : held_(held) {}

    bool wait_for_lock(std::string_view path, std::chrono::steady_clock::duration waited) override {
        if (waited >= said_after && !said_) {
            const std::string name = quoted(path);
            std::fprintf(stderr, "korvanex calc: waiting for the record file %s, locked by another program\n",
                         name.c_str());
            said_ = true;
        }
        held_.wait_letting_signals_in(wait_step);
        return true;
    }

    void lock_wait_ended() noexcept override {}

private:
    const SignalsHeld& held_;
    bool said_ = false;
};

}  // namespace

CalcRecord::CalcRecord(const std::string& path, std::string case_reference)
    : file_(path), case_reference_(std::move(case_reference)) {}

std::optional<std::string> CalcRecord::write(const uncertainty::Analysis& analysis) {
    const std::string entry = record_entry_head(file_, case_reference_) + uncertainty::record_entry_body(analysis) +
                              std::string(record_entry_end);
    const SignalsHeld held;
    LockWaitOfCalc wait(held);
    file_.wait_for_locks_with(&wait);
    file_.write_entry(entry);
    file_.wait_for_locks_with(nullptr);
    return file_.failure();
}

}  // namespace korvanex
