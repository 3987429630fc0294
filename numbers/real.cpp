/*
 * Handles what the inline arithmetic of Real leaves over: results at the ends of float's range,
 * unusual quotients, powers and rounding to integers. Failures travel inside a RealResult until
 * its address is supplied; round_to_integer instead raises its own at once.
 */
#include "numbers/real.h"

#include <cmath>

namespace korvanex {

using namespace literals;

const Real Real::max = *Real::exactly(0x1.fffffep126);
const Real Real::min = *Real::exactly(0x1p-128);

void RealResult::fail(ErrorCode code, std::uint32_t address) {
    raise_error(code, ErrorLocation::unpacked(address));
}

RealResult RealResult::rounded_at_range_ends(double exact) {
    const double magnitude = std::fabs(exact);
    if (magnitude >= overflow_threshold) return failure(ErrorCode::overflow);
    // Tested before rounding, so a value just under 2^-128 becomes zero, not Real::min.
    if (magnitude < 0x1p-128) return RealResult(Real(), std::nullopt);
    // Below the normal range of float: round at a scale where it is normal.
    return RealResult(Real(static_cast<double>(static_cast<float>(exact * 0x1p64)) * 0x1p-64), std::nullopt);
}

RealResult RealResult::quotient_off_the_common_path(Real a, Real b) {
    // Comes first so that 0/0 also reports a division by zero.
    if (is_zero(b)) return failure(ErrorCode::division_by_zero);
    return of(a.to_double() / b.to_double());
}

RealResult power(Real x, Real y) {
    // Precedes the zero-base test, so 0^0 is 1.
    if (is_zero(y)) return RealResult::of(1.0);
    if (y == 2_r) return x * x;
    if (is_zero(x)) {
        if (y < Real()) return RealResult::failure(ErrorCode::division_by_zero);
        return RealResult::of(0.0);
    }
    const double base = x.to_double();
    const double exponent = y.to_double();
    // (-2)^3 gives -8, but (-2)^0.5 fails.
    if (base < 0 && exponent != std::floor(exponent)) return RealResult::failure(ErrorCode::illegal_function_call);
    return RealResult::of(std::pow(base, exponent));
}

int round_to_integer(Real x, ErrorLocation location) {
    const double value = x.to_double();
    if (std::fabs(value) < 0.5) return 0;
    const double nearest = std::round(value);  // halves away from zero
    // Checked after rounding: 32767.25 gives 32767, while 32767.5 becomes 32768 and overflows.
    if (nearest < -32768 || nearest > 32767) raise_error(ErrorCode::overflow, location);
    return static_cast<int>(nearest);
}

}  // namespace korvanex
