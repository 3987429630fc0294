#pragma once
// Where the case record goes: a front end's file, or a browser page's list.
// The core builds each entry whole and hands it over once, as soon as the
// calculation's last result is on the screen.

#include <string>
#include <string_view>

namespace korvanex {

class RecordSink {
public:
    virtual ~RecordSink() = default;

    // The local date and time now, ISO 8601 with the UTC offset, e.g.
    // "2026-12-22T14:05:09+01:00".
    virtual std::string local_time() = 0;

    // The case reference of the entry now being written. A page lets it be
    // typed while the program runs; otherwise it is the one given at start.
    virtual std::string case_reference(std::string_view given_at_start) { return std::string(given_at_start); }

    // One complete entry (UTF-8 lines, each ending in '\n'), kept as one unit
    // that no other writer can split, and durable before this returns. A
    // failure is kept by the sink for the end of the run, never thrown.
    virtual void write_entry(std::string_view entry) = 0;
};

}  // namespace korvanex
