#pragma once
// A record sink that keeps the entries in memory with a fixed clock, and a
// run of the whole program on the scripted device that records into it.

#include <string>
#include <string_view>
#include <vector>

#include "interfaces/record_sink.h"

namespace korvanex::testing {

class MemorySink : public RecordSink {
public:
    static constexpr std::string_view time = "2026-12-22T14:05:09+01:00";
    std::string local_time() override { return std::string(time); }
    void write_entry(std::string_view entry) override { entries.emplace_back(entry); }

    std::vector<std::string> entries;
};

struct RecordedRun {
    bool ended = false;
    int status = 0;
    std::vector<std::string> entries;
};

// The program typed `keys`, until it ends or the keys run out.
RecordedRun run_recorded(std::string_view keys, std::string case_reference = "");

}  // namespace korvanex::testing
