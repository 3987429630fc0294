/*
 * Feeds typed lines to the two answer converters and checks what each line yields: a value, an
 * empty optional when the line is refused, or, for numbers, a thrown overflow. Refusal is an
 * ordinary return value and shares a table with the accepted lines, while overflow has a suite of
 * its own that catches the error.
 */
#include "numbers/answer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace korvanex {
namespace {

using namespace literals;

struct NumberAnswerCase {
    std::string_view typed;
    std::optional<Real> result;  // empty: "?Redo from start"
};

std::ostream& operator<<(std::ostream& out, const NumberAnswerCase& c) { return out << '"' << c.typed << '"'; }

class NumberAnswer : public testing::TestWithParam<NumberAnswerCase> {};

TEST_P(NumberAnswer, AcceptsOnlyOneNumber) {
    // Comparing whole optionals keeps a blank line, which counts as 0, apart from a refused one:
    // "" must give 0 and "X" no value.
    EXPECT_EQ(convert_number_answer(GetParam().typed, {}), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Answers, NumberAnswer, testing::Values(
    NumberAnswerCase{"1 2 . 5", 12.5_r},
    NumberAnswerCase{"5%", 5_r},
    NumberAnswerCase{"5 %", 5_r},
    NumberAnswerCase{"1,2", std::nullopt},
    NumberAnswerCase{"12 FT", std::nullopt},
    NumberAnswerCase{"1.2.3", std::nullopt},
    NumberAnswerCase{"$5", std::nullopt},
    NumberAnswerCase{"5%%", std::nullopt},
    NumberAnswerCase{"X", std::nullopt},
    NumberAnswerCase{"END", std::nullopt},
    NumberAnswerCase{"1E-39", 0_r},
    NumberAnswerCase{"", 0_r},
    NumberAnswerCase{"   ", 0_r},
    NumberAnswerCase{"  .75  ", 0.75_r},
    NumberAnswerCase{"\t100\t", 100_r},
    NumberAnswerCase{"-0.7", -0.7_r}));

class OverflowingAnswer : public testing::TestWithParam<std::string_view> {};

TEST_P(OverflowingAnswer, RaisesTheError) {
    try {
        (void)convert_number_answer(GetParam(), {});
        ADD_FAILURE() << "no error for " << GetParam();
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.code(), ErrorCode::overflow);
    }
}

// "1E39 FT" has the tail that gets "12 FT" refused, yet it must throw: overflow takes precedence
// over the refusal. &H10000 is 65536, one more than 16 bits hold.
INSTANTIATE_TEST_SUITE_P(TooLarge, OverflowingAnswer, testing::Values("1E99", "1.8E38", "1E39", "&H10000", "1E39 FT"));

struct TextAnswerCase {
    std::string_view typed;
    std::optional<std::string_view> result;  // empty: "?Redo from start"
};

std::ostream& operator<<(std::ostream& out, const TextAnswerCase& c) { return out << '"' << c.typed << '"'; }

class TextAnswer : public testing::TestWithParam<TextAnswerCase> {};

TEST_P(TextAnswer, TakesOneText) {
    const std::optional<std::string> text = convert_text_answer(GetParam().typed);
    // Leaves the test on a mismatch, so the expected optional holds a text when it is dereferenced
    // below.
    ASSERT_EQ(text.has_value(), GetParam().result.has_value());
    if (text) {
        EXPECT_EQ(*text, *GetParam().result);
    }
}

// Spaces are trimmed outside quotes and kept inside them, and the closing quote may be missing.
// Tabs, which a number skips, stay part of a text.
INSTANTIATE_TEST_SUITE_P(Answers, TextAnswer, testing::Values(
    TextAnswerCase{"  hello  ", "hello"},
    TextAnswerCase{"\"  hi, there  \"", "  hi, there  "},
    TextAnswerCase{"a,b", std::nullopt},
    TextAnswerCase{"\"END\"x", std::nullopt},
    TextAnswerCase{"\"abc", "abc"},
    TextAnswerCase{"a\"b", "a\"b"},
    TextAnswerCase{"", ""},
    TextAnswerCase{"   ", ""},
    TextAnswerCase{"end", "end"},
    TextAnswerCase{"  END  ", "END"},
    TextAnswerCase{"\"END\"  ", "END"},
    TextAnswerCase{"  \"\"", ""},
    TextAnswerCase{"a,", std::nullopt},
    TextAnswerCase{",", std::nullopt},
    TextAnswerCase{"N\t", "N\t"},
    TextAnswerCase{"\tY", "\tY"}));

}  // namespace
}  // namespace korvanex
