#pragma once
// The case record in a web page: each entry goes to the page's list, which
// offers the whole record as a download and a print view; the case reference
// is what the page's field holds when an entry is written, under the rule the
// terminal edition's --case follows. Nothing is stored
// in the browser or sent anywhere. Runs only in the WebAssembly build.

#include <string>
#include <string_view>

#include "interfaces/record_sink.h"

namespace korvanex {

class PageRecord final : public RecordSink {
public:
    std::string local_time() override;
    std::string case_reference(std::string_view given_at_start) override;
    void write_entry(std::string_view entry) override;
};

}  // namespace korvanex
