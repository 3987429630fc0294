#include "app/calc_record.h"

#include <cstdio>

#include "app/calc_process.h"
#include "console/safe_text.h"
#include "screens/record.h"

namespace korvanex {

namespace {

constexpr auto said_after = std::chrono::seconds(10);
constexpr auto wait_step = std::chrono::milliseconds(100);

// The waits of the record file, for another program's lock or for a device
// that takes no more of the entry for now, with the signals let in between
// tries, so that Ctrl-C still ends the run; after 10 seconds standard error
// says what the run waits for, once.
class RecordWaitOfCalc final : public LockWait {
public:
    explicit RecordWaitOfCalc(const SignalsHeld& held) : held_(held) {}

    bool wait_for_lock(std::string_view path, std::chrono::steady_clock::duration waited) override {
        return wait(waited, "waiting for the record file " + quoted(path) + ", locked by another program");
    }
    bool wait_for_write(std::string_view path, std::chrono::steady_clock::duration waited) override {
        return wait(waited, "waiting for the record file " + quoted(path) + " to take the entry");
    }
    void lock_wait_ended() noexcept override {}

private:
    bool wait(std::chrono::steady_clock::duration waited, const std::string& notice) {
        if (waited >= said_after && !said_) {
            std::fprintf(stderr, "korvanex calc: %s\n", notice.c_str());
            said_ = true;
        }
        held_.wait_letting_signals_in(wait_step);
        return true;
    }

    const SignalsHeld& held_;
    bool said_ = false;
};

}  // namespace

CalcRecord::CalcRecord(const std::string& path, std::string case_reference)
    : file_(path), case_reference_(std::move(case_reference)) {}

std::optional<std::string> CalcRecord::write(const uncertainty::Analysis& analysis, uncertainty::EntryOf of) {
    const std::string entry = record_entry_head(file_, case_reference_) + uncertainty::record_entry_body(analysis, of) +
                              std::string(record_entry_end);
    const SignalsHeld held;
    RecordWaitOfCalc wait(held);
    file_.wait_for_locks_with(&wait);
    file_.write_entry(entry);
    file_.wait_for_locks_with(nullptr);
    return file_.failure();
}

}  // namespace korvanex
