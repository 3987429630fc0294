/*
 * Rounds numbers as strings of decimal digits, so that a carry or a directed rounding is decided
 * on the digits themselves and not by binary arithmetic. A double or a Real becomes a Decimal,
 * which is cut at a decimal place and written out as text. The uncertainty is rounded first,
 * because its last digit fixes the place for the value and the interval's ends. The numerical
 * tolerance takes its place from the same rounding, to nearest instead of upward.
 */
#include "uncertainty/methods/significant.h"

#include <string_view>

#include "numbers/decimal_double.h"
#include "numbers/display.h"

namespace korvanex::uncertainty {

namespace {

// ±D × 10^exponent, D's first digit not 0 (or D = "0").
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;  // of D's last digit

    int first_place() const { return exponent + static_cast<int>(digits.size()) - 1; }
    // Zero rounded to tens or more is a plain 0, not "000".
    std::string text() const { return digits == "0" && exponent > 0 ? "0" : decimal_text(negative, digits, exponent); }
};

Decimal from_exact(const ExactDecimal& exact) {
    Decimal decimal{exact.negative, exact.digits, 0};
    // For digits that are all zeros the search gives npos, and npos + 1 is 0, so the whole string
    // goes and the next line returns an unsigned zero.
    decimal.digits.erase(decimal.digits.find_last_not_of('0') + 1);
    if (decimal.digits.empty()) return {false, "0", 0};
    // 12.5 has digits 125 with two before the point, so its exponent is 2 - 3 = -1.
    decimal.exponent = exact.before_point - static_cast<int>(decimal.digits.size());
    return decimal;
}

Decimal shortest(double value) { return from_exact(shortest_decimal(value)); }
Decimal exact(double value) { return from_exact(exact_decimal(value)); }

enum class Rounding { half_away_from_zero, toward_plus_infinity, toward_minus_infinity };

// The decimal rounded to a whole number of 10^place.
Decimal rounded_at(const Decimal& decimal, int place, Rounding rounding) {
    const int first = decimal.first_place();
    std::string kept;
    std::string_view dropped;
    char first_dropped = '0';
    // Three cases: all digits lie at or above the place and zeros fill the gap; the place falls
    // among the digits; or the number lies wholly below it.
    if (decimal.exponent >= place) {
        kept = decimal.digits + std::string(static_cast<std::size_t>(decimal.exponent - place), '0');
    } else if (first >= place) {
        const auto count = static_cast<std::size_t>(first - place + 1);
        kept = decimal.digits.substr(0, count);
        dropped = std::string_view(decimal.digits).substr(count);
        first_dropped = dropped.front();
    } else {
        kept = "0";
        dropped = decimal.digits;
        // Only a digit right below the place can round a half up: at place 0, 0.6 gives 1, but
        // 0.06 has a 0 there and gives 0.
        if (first == place - 1) first_dropped = dropped.front();
    }
    const bool any_dropped = dropped.find_first_not_of('0') != std::string_view::npos;
    // The directed roundings move away from zero only on their own side: at place -1, -1.25
    // becomes -1.2 toward plus infinity and -1.3 toward minus infinity.
    const bool away = rounding == Rounding::half_away_from_zero      ? first_dropped >= '5'
                      : rounding == Rounding::toward_plus_infinity ? !decimal.negative && any_dropped
                                                                     : decimal.negative && any_dropped;
    if (away) {
        // Nines turn to zeros until a digit can take the carry; 999 runs out of digits and becomes
        // 1000.
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    // A padded zero such as 000 shrinks to a single 0, as the min keeps the last digit.
    kept.erase(0, std::min(kept.find_first_not_of('0'), kept.size() - 1));
    return {decimal.negative && kept != "0", kept, place};
}

// `digits` significant digits of a positive u, rounded so: when the rounding
// carries into a new digit (9.96 to two digits is 10), the place moves up.
Decimal significant(double u, int digits, Rounding rounding) {
    const Decimal decimal = shortest(u);
    Decimal rounded = rounded_at(decimal, decimal.first_place() - digits + 1, rounding);
    if (static_cast<int>(rounded.digits.size()) > digits) {
        // The digit removed is a 0, since only a carry through all nines adds one.
        rounded.digits.pop_back();
        ++rounded.exponent;
    }
    return rounded;
}

}  // namespace

StatedResult stated_result(Real value, double expanded, const std::optional<Interval>& interval) {
    StatedResult stated;
    // Written this way round so that a NaN also lands here.
    if (!(expanded > 0)) {
        stated = {shown_number(value), std::string(1, '0'), std::nullopt, std::nullopt};
        if (interval) {
            stated.low = shown_number(interval->low);
            stated.high = shown_number(interval->high);
        }
        return stated;
    }
    // For U = 0.1234 this is 0.13 with exponent -2, so a value of 49.6171 is stated as 49.62.
    const Decimal u = significant(expanded, 2, Rounding::toward_plus_infinity);
    const auto at_place = [place = u.exponent](Real figure, Rounding rounding) {
        return rounded_at(exact(figure.to_double()), place, rounding).text();
    };
    stated.value = at_place(value, Rounding::half_away_from_zero);
    stated.expanded = u.text();
    if (interval) {
        stated.low = at_place(interval->low, Rounding::toward_minus_infinity);
        stated.high = at_place(interval->high, Rounding::toward_plus_infinity);
    }
    return stated;
}

double numerical_tolerance(double u, int digits) {
    if (!(u > 0)) return 0;
    const int place = significant(u, digits, Rounding::half_away_from_zero).exponent;
    // Half a unit of the last kept digit: u = 0.0123 to two digits has place -3, giving 5e-4.
    return decimal_double("5e" + std::to_string(place - 1))->value;
}

}  // namespace korvanex::uncertainty
