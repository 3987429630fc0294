#include "web/page_record.h"

#include <array>

#include <emscripten.h>

// The page's side lives in site/record.js as the global korvanexRecord.

EM_JS(void, record_local_time, (char* text, int size), { stringToUTF8(korvanexRecord.localTime(), text, size); });
EM_JS(void, record_case_reference, (char* text, int size), {
    stringToUTF8(korvanexRecord.caseReference(), text, size);
});
EM_JS(void, record_add_entry, (const char* entry, int length), {
    korvanexRecord.add(UTF8ToString(entry, length));
});

namespace korvanex {

namespace {

// "2026-12-22T14:05:09+01:00", and the field's 80 characters of up to four
// UTF-8 bytes each with the closing zero.
constexpr int time_size = 32;
constexpr int case_reference_size = 4 * 80 + 1;

}  // namespace

std::string PageRecord::local_time() {
    std::array<char, time_size> text{};
    record_local_time(text.data(), time_size);
    return text.data();
}

std::string PageRecord::case_reference(std::string_view) {
    std::array<char, case_reference_size> text{};
    record_case_reference(text.data(), case_reference_size);
    return text.data();
}

void PageRecord::write_entry(std::string_view entry) {
    record_add_entry(entry.data(), static_cast<int>(entry.size()));
}

}  // namespace korvanex
