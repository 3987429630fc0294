#pragma once
// The case record of `korvanex calc` and `korvanex case`: the same file as the terminal
// edition's `--record`, with every guarantee it has there (opened before any
// work and refused as it refuses one, each entry whole under a lock on a
// line of its own, flushed to the disk, a lost entry reported), and an entry
// per calculation or case with its uncertainty.

#include <optional>
#include <string>

#include "platform/record_file.h"
#include "uncertainty/reports/record_entry.h"
#include "uncertainty/request/analysis.h"

namespace korvanex {

class CalcRecord {
public:
    // Throws RecordFileUnusable, whose message names the file and why.
    CalcRecord(const std::string& path, std::string case_reference);

    // The entry of the analysis, written whole with no signal cutting it
    // short; another program's lock, or a device that takes no more for now,
    // is waited for with the signals let in, and after 10 seconds standard
    // error says so. The failure as one line for standard error, or none
    // when the entry has gone in.
    std::optional<std::string> write(const uncertainty::Analysis& analysis, uncertainty::EntryOf entry);

    // A run with no result leaves no trace: a file it created stays only
    // with an entry.
    void remove_if_created_empty() { file_.remove_if_created_empty(); }

private:
    RecordFile file_;
    std::string case_reference_;
};

}  // namespace korvanex
