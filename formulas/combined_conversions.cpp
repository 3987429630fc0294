/*
 * Builds the root-sum-of-squares formula for two, three and four speeds and the two speed
 * conversions, and keeps one shared calculation for each. Every formula and calculation is a
 * function-local static, built on the first call and alive until the program ends, so the returned
 * references can be kept. Calculations take their formulas from the functions above them, and a
 * count is checked before it picks an entry from a table.
 */
#include "formulas/combined_conversions.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace korvanex::formulas {

using namespace literals;

namespace {

// This unit's fault addresses are 000B:PPPP.
constexpr ErrorUnit at{0x000B};

// The three formulas of 2, 3 and 4 speeds are one running sum of squares and
// share its places.
constexpr ErrorLocation running_sum = at(0x0001);

constexpr Symbol combined = {"S", "combined speed", Unit::mph};
constexpr Symbol s1 = {"S1", "speed # 1", Unit::mph};
constexpr Symbol s2 = {"S2", "speed # 2", Unit::mph};
constexpr Symbol s3 = {"S3", "speed # 3", Unit::mph};
constexpr Symbol s4 = {"S4", "speed # 4", Unit::mph};

constexpr std::array<std::string_view, CombinedSpeed::most> speed_names = {"speed1", "speed2", "speed3", "speed4"};

// Keeps count - fewest within 0 to 2. The count is unsigned, so a count of 1 would otherwise wrap
// to a huge index.
void check_count(std::size_t count) {
    if (count < CombinedSpeed::fewest || count > CombinedSpeed::most)
        throw std::logic_error("a combined speed of 2, 3 or 4 speeds");
}

}  // namespace

// In each of the three, squares report place 1, additions place 2 and the root place 3, so the
// next formula starts at 0x0004. A count of 3 picks index 1.
const Formula& combined_speed_formula(std::size_t count) {
    static const Formula two{running_sum, combined, {s1, s2},
                             [](Term S1, Term S2) { return square_root(sum_of_squares({S1, S2})); }};
    static const Formula three{running_sum, combined, {s1, s2, s3},
                               [](Term S1, Term S2, Term S3) { return square_root(sum_of_squares({S1, S2, S3})); }};
    static const Formula four{
        running_sum, combined, {s1, s2, s3, s4},
        [](Term S1, Term S2, Term S3, Term S4) { return square_root(sum_of_squares({S1, S2, S3, S4})); }};
    check_count(count);
    const std::array<const Formula*, 3> by_count = {&two, &three, &four};
    return *by_count[count - CombinedSpeed::fewest];
}

// 60 M.P.H. gives 60 × 1.47 = 88.2 feet per second.
const Formula& mph_to_fps_formula() {
    static const Formula formula{at(0x0004), {"V", "speed", Unit::feet_per_second}, {{"S", "speed", Unit::mph}},
                                 [](Term S) { return S * 1.47_r; }};
    return formula;
}

const Formula& fps_to_mph_formula() {
    static const Formula formula{at(0x0005), {"S", "speed", Unit::mph}, {{"V", "speed", Unit::feet_per_second}},
                                 [](Term V) { return V * 0.68027210235595703125_r; }};
    return formula;
}

CombinedSpeed::CombinedSpeed(std::size_t count)
    : speed([this, count] {
          // Checked before the loop, since speed_names has only `most` entries to index.
          check_count(count);
          std::vector<Quantity> speeds;
          for (std::size_t i = 0; i < count; ++i) speeds.push_back(input(speed_names[i], Unit::mph));
          return result("speed", combined_speed_formula(count), speeds);
      }()) {}

const CombinedSpeed& combined_speed(std::size_t count) {
    static const CombinedSpeed two(2);
    static const CombinedSpeed three(3);
    static const CombinedSpeed four(4);
    check_count(count);
    const std::array<const CombinedSpeed*, 3> by_count = {&two, &three, &four};
    return *by_count[count - CombinedSpeed::fewest];
}

const MphToFps& mph_to_fps() {
    static const MphToFps calculation;
    return calculation;
}

const FpsToMph& fps_to_mph() {
    static const FpsToMph calculation;
    return calculation;
}

}  // namespace korvanex::formulas
