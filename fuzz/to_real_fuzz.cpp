// to_real against the exact reference, for numeric answers and menu texts.

#include <cstdio>
#include <cstdlib>

#include "fuzz_input.h"
#include "tests/reference/reference_conversion.h"

namespace {

void expect_agreement(const std::string& text, korvanex::NumberSource source) {
    const korvanex::reference::ReferenceNumber expected = korvanex::reference::reference_to_real(text, source);
    bool overflow = false;
    // Keeps its default when to_real throws, so the report below still has something to print.
    korvanex::Conversion actual{};
    try {
        actual = korvanex::to_real(text, source, {});
    } catch (const korvanex::RuntimeError& error) {
        overflow = error.code() == korvanex::ErrorCode::overflow;
        // Overflow is the one error accepted from to_real; another code stops the run without a
        // report.
        if (!overflow) std::abort();
    }
    // After an overflow on both sides there is no value or end to compare. Otherwise the end must
    // match too, since it decides whether the rest of an answer line is accepted.
    const bool agree = overflow == expected.overflow &&
                       (overflow || (actual.value.to_double() == expected.value && actual.end == expected.end));
    if (!agree) {
        // %a prints the exact bits, so values that differ only in the last one can be told apart.
        std::fprintf(stderr, "to_real(\"%s\", %s): %s %a end %zu, reference %s %a end %zu\n", text.c_str(),
                     source == korvanex::NumberSource::menu ? "menu" : "answer", overflow ? "overflow" : "value",
                     actual.value.to_double(), actual.end, expected.overflow ? "overflow" : "value", expected.value,
                     expected.end);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = korvanex::fuzzing::text_from_fuzz_data(data, size);
    // Both sources get the same text because they round differently: an answer's mantissa below
    // 2^24 is rounded to a Real once, a menu's first to 56 bits and then to 24.
    expect_agreement(text, korvanex::NumberSource::answer);
    expect_agreement(text, korvanex::NumberSource::menu);
    return 0;
}
