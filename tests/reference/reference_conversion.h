#pragma once
// A slow, exact model of number conversion, written apart from the program's
// own: every value is a fraction of big natural numbers, rounded step by step
// as the rules say. The fuzz targets and the agreement tests compare the
// program against it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "numbers/conversion.h"

namespace korvanex::reference {

struct ReferenceNumber {
    bool overflow = false;
    double value = 0;     // the Real's value when there is no overflow
    std::size_t end = 0;  // where the number ended
};

ReferenceNumber reference_to_real(std::string_view text, NumberSource source);

struct ReferenceAnswer {
    bool overflow = false;
    std::optional<double> value;  // empty: not accepted
};

ReferenceAnswer reference_number_answer(std::string_view line);

std::optional<std::string> reference_text_answer(std::string_view line);

}  // namespace korvanex::reference
