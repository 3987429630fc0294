#include "web/page_record.h"

#include <array>
#include <vector>

#include <emscripten.h>

#include "console/safe_text.h"

// The page's side lives in site/record.js as the global korvanexRecord.

EM_JS(void, record_local_time, (char* text, int size), { stringToUTF8(korvanexRecord.localTime(), text, size); });
EM_JS(int, record_case_reference_size, (), { return lengthBytesUTF8(korvanexRecord.caseReference()) + 1; });
EM_JS(void, record_case_reference, (char* text, int size), {
    stringToUTF8(korvanexRecord.caseReference(), text, size);
});
EM_JS(void, record_add_entry, (const char* entry, int length), {
    korvanexRecord.add(UTF8ToString(entry, length));
});
EM_JS(void, record_case_reference_checked, (const char* kept, const char* problem), {
    korvanexRecord.caseReferenceChecked(UTF8ToString(kept), UTF8ToString(problem));
});

namespace korvanex {

namespace {

constexpr int time_size = 32;  // "2026-12-22T14:05:09+01:00" with the closing zero

// The field's whole text: the rule, not the buffer, decides what is kept.
std::string field_text() {
    std::vector<char> text(static_cast<std::size_t>(record_case_reference_size()));
    record_case_reference(text.data(), static_cast<int>(text.size()));
    return text.data();
}

}  // namespace

std::string PageRecord::local_time() {
    std::array<char, time_size> text{};
    record_local_time(text.data(), time_size);
    return text.data();
}

// Whatever the field holds, the entry gets only what the rule keeps.
std::string PageRecord::case_reference(std::string_view) { return check_case_reference(field_text()).kept; }

void PageRecord::write_entry(std::string_view entry) {
    record_add_entry(entry.data(), static_cast<int>(entry.size()));
}

}  // namespace korvanex

// The page asks as the field is typed into, and shows what the rule keeps
// and why it left something out.
extern "C" EMSCRIPTEN_KEEPALIVE void korvanex_check_case_reference(const char* text) {
    const korvanex::CaseReferenceCheck check = korvanex::check_case_reference(text);
    record_case_reference_checked(check.kept.c_str(), check.problem ? check.problem->c_str() : "");
}
