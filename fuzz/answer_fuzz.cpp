// The conversions of numeric and text answers against the exact reference.

#include <cstdio>
#include <cstdlib>

#include "fuzz_input.h"
#include "numbers/answer.h"
#include "tests/reference/reference_conversion.h"

namespace {

void expect_number_agreement(const std::string& line) {
    const korvanex::reference::ReferenceAnswer expected = korvanex::reference::reference_number_answer(line);
    bool overflow = false;
    std::optional<korvanex::Real> actual;
    // An overflow leaves `actual` empty, as a rejected line does, so the flag is what tells the
    // two apart.
    try {
        actual = korvanex::convert_number_answer(line, {});
    } catch (const korvanex::RuntimeError&) {
        overflow = true;
    }
    // The order of the tests matters: the reference's value is read only once both sides are known
    // to have one. The values must then be equal as doubles, with no tolerance.
    const bool agree = overflow == expected.overflow && actual.has_value() == expected.value.has_value() &&
                       (!actual || actual->to_double() == *expected.value);
    if (!agree) {
        std::fprintf(stderr, "convert_number_answer(\"%s\") differs from the reference\n", line.c_str());
        // The fuzzer takes the abort as a crash and keeps the input that led to it.
        std::abort();
    }
}

void expect_text_agreement(const std::string& line) {
    // A rejected line is an empty optional, which differs from an accepted empty text.
    if (korvanex::convert_text_answer(line) != korvanex::reference::reference_text_answer(line)) {
        std::fprintf(stderr, "convert_text_answer(\"%s\") differs from the reference\n", line.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line = korvanex::fuzzing::text_from_fuzz_data(data, size);
    expect_number_agreement(line);
    expect_text_agreement(line);
    return 0;
}
