/*
 * Checks how to_real reads a number from the start of a text, which value it gives and where it
 * stops. Text that is no number is not an error here: it gives 0 and leaves the rest to the
 * caller, while a value that is too large throws. Tables that hold for both sources run through
 * each of them, and separate tables cover the texts where the rounding depends on the source or is
 * worth pinning down for one of them.
 */
#include "numbers/conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace korvanex {
namespace {

using namespace literals;

// Expected values are written as the exact double of a Real. The decimal 3.87, for example, has to
// appear as 3.86999988555908203125, its nearest neighbour with 24 significant bits.
Real exact(double value) { return Real::exactly(value).value(); }

// The end is an offset into the same text, so a text read completely leaves an empty rest. An end
// beyond the text would make substr throw.
std::string_view rest_of(std::string_view text, const Conversion& conversion) {
    return text.substr(conversion.end);
}

struct ConversionCase {
    std::string_view text;
    double value;
    std::string_view rest;
};

std::ostream& operator<<(std::ostream& out, const ConversionCase& c) { return out << '"' << c.text << '"'; }

// Both sources read these alike.
class CommonConversion : public testing::TestWithParam<ConversionCase> {};

// The rest matters as much as the value. "END" leaves "ND" because the E is taken as an exponent
// mark even without digits before it, and "--5" leaves "-5" because one sign is taken. Hexadecimal
// and octal texts are 16-bit two's complement: &H8000 is 32768 - 65536 = -32768.
TEST_P(CommonConversion, ValueAndRest) {
    const ConversionCase& c = GetParam();
    for (const NumberSource source : {NumberSource::answer, NumberSource::menu}) {
        const Conversion conversion = to_real(c.text, source, {});
        EXPECT_EQ(conversion.value, exact(c.value));
        EXPECT_EQ(rest_of(c.text, conversion), c.rest);
    }
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, CommonConversion, testing::Values(
    ConversionCase{"1 000", 1000, ""},
    ConversionCase{"- 5", -5, ""},
    ConversionCase{"12.", 12, ""},
    ConversionCase{"-.5", -0.5, ""},
    ConversionCase{"1,000", 1, ",000"},
    ConversionCase{"1.2.3", (1.2_r).to_double(), ".3"},
    ConversionCase{"12ABC", 12, "ABC"},
    ConversionCase{"ABC", 0, "ABC"},
    ConversionCase{"3.87%", 3.86999988555908203125, ""},
    ConversionCase{"5D2", 500, ""},
    ConversionCase{"5e2", 500, ""},
    ConversionCase{"1E", 1, ""},
    ConversionCase{"1E-", 1, ""},
    ConversionCase{"&HFFFF", -1, ""},
    ConversionCase{"&H7FFF", 32767, ""},
    ConversionCase{"&17", 15, ""},
    ConversionCase{"&H1G", 1, "G"},
    ConversionCase{"0.01E40", 0x1.2ced32p+126, ""},
    ConversionCase{"0E39", 0, ""},
    ConversionCase{"0E-40", 0, ""},
    ConversionCase{"0.000E-50", 0, ""},
    ConversionCase{"1E-39", 0, ""}));

INSTANTIATE_TEST_SUITE_P(Reading, CommonConversion, testing::Values(
    ConversionCase{"", 0, ""},
    ConversionCase{"-", 0, ""},
    ConversionCase{".", 0, ""},
    ConversionCase{"+5", 5, ""},
    ConversionCase{"--5", 0, "-5"},
    ConversionCase{"\t1\n2 ", 12, ""},
    ConversionCase{"  1 2 FT", 12, "FT"},
    ConversionCase{"1.2e1", 12, ""},
    ConversionCase{"1d1", 10, ""},
    ConversionCase{"1E+2", 100, ""},
    ConversionCase{"1E2%", 100, "%"},
    ConversionCase{"5%%", 5, "%"},
    ConversionCase{"5#", 5, ""},
    ConversionCase{"5!x", 5, "x"},
    ConversionCase{"3ABC", 3, "ABC"},
    ConversionCase{"END", 0, "ND"},
    ConversionCase{"&hc", 12, ""},
    ConversionCase{"&O14", 12, ""},
    ConversionCase{"&o177777", -1, ""},
    ConversionCase{"& H 8000", -32768, ""},
    ConversionCase{"&H0000FFFF", -1, ""},
    ConversionCase{"&19", 1, "9"},
    ConversionCase{"&", 0, ""},
    ConversionCase{"-&H1", 0, "&H1"},
    ConversionCase{"&HC%", 12, "%"},
    ConversionCase{"1E-32767", 0, ""},
    ConversionCase{"1E-99999", 0, ""},
    ConversionCase{"1E-2147483648", 0, ""},
    ConversionCase{"1.5E-56", 0, ""}));

// An exponent counts at most 32767, and 32767 digits after the point take
// all of it back.
TEST(Conversion, ExponentIsCappedBeforeTheDigitsCount) {
    // The 32766 zeros and the 1 make 32767 digits after the point, so the capped exponent gives
    // 32767 - 32767 = 0 and the value 1. Capping after the subtraction would leave 99999 - 32767 =
    // 67232, which overflows.
    const std::string text = "0." + std::string(32766, '0') + "1E99999";
    EXPECT_EQ(to_real(text, NumberSource::menu, {}).value, 1_r);
}

TEST(Conversion, DigitsBeyondSixtyFourBitsStillScaleBeforeThePoint) {
    // 2^64 - 1 fits the mantissa; the 21st digit does not, but still counts.
    EXPECT_EQ(to_real("18446744073709551615", NumberSource::menu, {}).value, exact(0x1p64));
    // The first twenty digits are 2^64 - 1 and fill the mantissa. The dropped 9 still multiplies
    // by ten, which gives 1.25 * 2^67.
    EXPECT_EQ(to_real("184467440737095516159", NumberSource::menu, {}).value, exact(0x1.4p67));
    // Here the twentieth digit is already too much, as 18446744073709551619 exceeds 2^64 - 1.
    // Nineteen digits stay and the three dropped ones become E3.
    EXPECT_EQ(to_real("1844674407370955161999", NumberSource::menu, {}).value, 1844674407370955161E3_r);
    const std::string many_digits = "1" + std::string(38, '0');
    EXPECT_EQ(to_real(many_digits, NumberSource::menu, {}).value, 1E38_r);
    // Dropped digits after the point must leave the scale alone. If they counted like those before
    // it, ".999" would multiply the value by 1000.
    EXPECT_EQ(to_real(many_digits + ".999", NumberSource::menu, {}).value, 1E38_r);
}

TEST(Conversion, DroppedDigitsDoNotRound) {
    // 1 + 2^-24 lies halfway between 1 and the next Real; the digits that
    // would lift this text above it fall beyond the mantissa.
    EXPECT_EQ(to_real("1.0000000596046447753906251", NumberSource::menu, {}).value, 1_r);
}

TEST(Conversion, LongMantissasAreRoundedTwice) {
    // Just below the halfway point 1 + 3 * 2^-24; at 56 bits it becomes that
    // point, which goes to the even neighbour.
    EXPECT_EQ(to_real("1.0000001788139343261", NumberSource::menu, {}).value, exact(0x1.000004p+0));
    // Rounded once, this text would give the lower neighbour, 0x1.000002p+0. Twenty digits are too
    // many for the short path of an answer, so both sources round twice.
    EXPECT_EQ(to_real("1.0000001788139343261", NumberSource::answer, {}).value, exact(0x1.000004p+0));
}

struct SourceCase {
    std::string_view text;
    NumberSource source;
    double value;
};

std::ostream& operator<<(std::ostream& out, const SourceCase& c) {
    // The same text occurs with both sources and different results, so a failing case has to name
    // its source too.
    return out << '"' << c.text << "\" at the " << (c.source == NumberSource::menu ? "menu" : "answer");
}

class SourceConversion : public testing::TestWithParam<SourceCase> {};

// The underflow limit is tested one unit apart: 2938736E-45 still gives 2^-128, while 2938735E-45
// lies below it and gives 0.
TEST_P(SourceConversion, Value) {
    const SourceCase& c = GetParam();
    EXPECT_EQ(to_real(c.text, c.source, {}).value, exact(c.value));
}

// 16777217 is 2^24 + 1, halfway between two Reals, and goes down to the even 16777216. 16777219 is
// halfway as well, but its even neighbour is the upper one, 16777220.
INSTANTIATE_TEST_SUITE_P(EdgeCases, SourceConversion, testing::Values(
    SourceCase{"16777217", NumberSource::answer, 16777216},
    SourceCase{"16777219", NumberSource::answer, 16777220},
    SourceCase{"1.701411E38", NumberSource::answer, 0x1.fffffp+126},
    SourceCase{"1E-38", NumberSource::answer, 0x1.b38fbap-127},
    SourceCase{"2.9E-39", NumberSource::answer, 0},
    SourceCase{"11.9999999", NumberSource::menu, 12},
    SourceCase{"12.0000001", NumberSource::menu, 12},
    SourceCase{"0.99999999", NumberSource::menu, 1},
    SourceCase{"12.4", NumberSource::menu, 0x1.8cccccp+3}));

// With a short mantissa an answer is rounded once against a rounded power of
// ten, and can land one unit away from the Real that the menu finds.
INSTANTIATE_TEST_SUITE_P(RoundedPowersOfTen, SourceConversion, testing::Values(
    SourceCase{"17E11", NumberSource::answer, 0x1.8bcfe4p+40},
    SourceCase{"17E11", NumberSource::menu, 0x1.8bcfe6p+40},
    SourceCase{"25E-20", NumberSource::answer, 0x1.2725dcp-62},
    SourceCase{"25E-20", NumberSource::menu, 0x1.2725dep-62},
    SourceCase{"1234567E-10", NumberSource::answer, 0x1.02e85p-13},
    SourceCase{"12814012E-45", NumberSource::answer, 0x1.17108p-126},
    SourceCase{"12814012E-45", NumberSource::menu, 0x1.171082p-126},
    SourceCase{"2938736E-45", NumberSource::answer, 0x1p-128},
    SourceCase{"2938735E-45", NumberSource::answer, 0},
    SourceCase{"16777215E-55", NumberSource::answer, 0}));

class OverflowingConversion : public testing::TestWithParam<std::string_view> {};

TEST_P(OverflowingConversion, RaisesOverflowAtTheCallersAddress) {
    for (const NumberSource source : {NumberSource::answer, NumberSource::menu}) {
        // A location other than the {} of the other tests, so that the check below can tell that
        // the error carries the address passed in.
        const ErrorLocation caller{0x0006, 0x0001};
        try {
            (void)to_real(GetParam(), source, caller);
            ADD_FAILURE() << "no error for " << GetParam();
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.code(), ErrorCode::overflow);
            EXPECT_EQ(error.location(), caller);
        }
    }
}

// 1.7014118E38 is still less than 2^127 but lies nearer to it than to the largest Real, so
// rounding carries it out of range. 0.1E40 and 10E38 are both 1E39 once the point is counted in.
INSTANTIATE_TEST_SUITE_P(TooLarge, OverflowingConversion, testing::Values(
    "&H10000", "&O200000", "&200000", "&H 1 0000 0", "1E39", "0.1E40", "1E99999", "10E38",
    "1.7014118E38", "-1.7014118E38", "1.8E38", "1E99", "2E38", "340282366920938463463374607431768211456"));

TEST(Conversion, LargestValuesBelowTheOverflow) {
    EXPECT_EQ(to_real("1.70141173E38", NumberSource::menu, {}).value, Real::max);
    // This is 2^127 - 2^103 written out, the largest Real exactly, so one with all its 39 digits
    // must not overflow.
    EXPECT_EQ(to_real("-170141173319264429905852091742258462720", NumberSource::menu, {}).value, -Real::max);
}

}  // namespace
}  // namespace korvanex
