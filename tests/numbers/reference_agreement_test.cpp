// The conversion against the exact reference on the hardest texts: decimals
// at, just below and just above the halfway points between neighbouring
// Reals, cut to every length around the 24-bit, 64-bit and 56-bit limits,
// across the whole range and past both of its ends.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/answer.h"
#include "numbers/conversion.h"
#include "tests/reference/big_natural.h"
#include "tests/reference/reference_conversion.h"

namespace korvanex {
namespace {

using reference::BigNatural;

struct Halfway {
    std::uint32_t significand;  // 2^23 .. 2^24 - 1
    int exponent;               // the point lies at (2 * significand + 1) * 2^(exponent - 1)
};

// Small, deterministic and spread over every exponent; the Reals below them
// are significand * 2^exponent, so -151 to 103 lie in the range.
std::vector<Halfway> halfway_points() {
    std::vector<Halfway> points;
    std::uint32_t state = 12345;
    for (int exponent = -150; exponent <= 106; exponent += 4) {
        state = state * 1103515245 + 12345;
        points.push_back({(1u << 23) | (state >> 9), exponent});
    }
    for (const int exponent : {-155, -152, -151, -150, 102, 103, 104}) {
        points.push_back({1u << 23, exponent});
        points.push_back({(1u << 24) - 1, exponent});
    }
    return points;
}

// The point's digits D and decimal exponent x, so that it is exactly D * 10^x.
struct DecimalForm {
    std::string digits;
    int exponent;
};

DecimalForm exact_decimal(Halfway point) {
    const BigNatural odd = 2 * static_cast<std::uint64_t>(point.significand) + 1;
    const int binary_exponent = point.exponent - 1;
    if (binary_exponent >= 0) return {(odd << binary_exponent).to_decimal(), 0};
    // odd * 2^-n is odd * 5^n * 10^-n.
    const auto n = static_cast<unsigned>(-binary_exponent);
    return {(odd * BigNatural::power(5, n)).to_decimal(), binary_exponent};
}

// The first `length` digits, nudged by one in the last of them, as a text.
std::string cut(const DecimalForm& form, std::size_t length, int nudge, bool with_point) {
    length = std::min(length, form.digits.size());
    BigNatural digits = 0;
    for (std::size_t i = 0; i < length; ++i) digits = digits * 10 + static_cast<std::uint64_t>(form.digits[i] - '0');
    if (nudge > 0) digits += 1;
    if (nudge < 0) digits -= 1;
    std::string text = digits.to_decimal();
    int exponent = form.exponent + static_cast<int>(form.digits.size() - length);
    if (with_point && text.size() > 1) {
        exponent += static_cast<int>(text.size() - 1);
        text.insert(1, ".");
    }
    return text + "E" + std::to_string(exponent);
}

std::vector<std::string> hard_texts() {
    std::vector<std::string> texts;
    for (const Halfway point : halfway_points()) {
        const DecimalForm form = exact_decimal(point);
        for (const std::size_t length : {7, 8, 9, 17, 19, 20, 21, 26, 1000}) {
            for (const int nudge : {-1, 0, 1}) {
                texts.push_back(cut(form, length, nudge, false));
                texts.push_back(cut(form, length, nudge, true));
            }
        }
    }
    return texts;
}

std::string describe(const std::string& text, NumberSource source) {
    return "\"" + text + "\" at the " + (source == NumberSource::menu ? "menu" : "answer");
}

TEST(ReferenceAgreement, HalfwayDecimalsConvertAsTheExactModelSays) {
    for (const std::string& text : hard_texts()) {
        for (const NumberSource source : {NumberSource::answer, NumberSource::menu}) {
            const reference::ReferenceNumber expected = reference::reference_to_real(text, source);
            try {
                const Conversion actual = to_real(text, source, {});
                ASSERT_FALSE(expected.overflow) << describe(text, source);
                ASSERT_EQ(actual.value.to_double(), expected.value) << describe(text, source);
                ASSERT_EQ(actual.end, expected.end) << describe(text, source);
            } catch (const RuntimeError& error) {
                ASSERT_TRUE(expected.overflow) << describe(text, source);
                ASSERT_EQ(error.code(), ErrorCode::overflow);
            }
        }
    }
}

// Answers as typed: blanks, suffixes and the text after the number.
TEST(ReferenceAgreement, AnswersAreAcceptedAsTheModelSays) {
    for (const std::string_view number : {"1 2 . 5", "16 777 217", "1.5E-45 ", "&HFFFF", "2.9E-39", "1E38 ", "9.9E37"}) {
        for (const std::string_view tail : {"", " ", "%", " FT", ",5", "\"", "E", "."}) {
            const std::string line = std::string(number) + std::string(tail);
            const reference::ReferenceAnswer expected = reference::reference_number_answer(line);
            std::optional<Real> actual;
            bool overflow = false;
            try {
                actual = convert_number_answer(line, {});
            } catch (const RuntimeError&) {
                overflow = true;
            }
            EXPECT_EQ(overflow, expected.overflow) << line;
            EXPECT_EQ(actual.has_value(), expected.value.has_value()) << line;
            if (actual && expected.value) {
                EXPECT_EQ(actual->to_double(), *expected.value) << line;
            }
            EXPECT_EQ(convert_text_answer(line), reference::reference_text_answer(line)) << line;
        }
    }
}

}  // namespace
}  // namespace korvanex
