#include "numbers/real.h"

#include <cmath>

namespace korvanex {

using namespace literals;

const Real Real::max = *Real::exactly(0x1.fffffep126);
const Real Real::min = *Real::exactly(0x1p-128);

void Real::fail(ErrorCode code, const char* file, unsigned line) { raise_error(code, CallSite(file, line)); }

Real Real::rounded_at_range_ends(double value, const char* file, unsigned line) {
    const double magnitude = std::fabs(value);
    if (magnitude >= overflow_threshold) fail(ErrorCode::overflow, file, line);
    if (magnitude < 0x1p-128) return Real();
    // Below the normal range of float: round at a scale where it is normal.
    return Real(static_cast<double>(static_cast<float>(value * 0x1p64)) * 0x1p-64);
}

Real power(Real x, Real y, CallSite site) {
    if (is_zero(y)) return 1_r;
    if (y == 2_r) return x * Operand(x, site);
    if (is_zero(x)) {
        if (y < Real()) raise_error(ErrorCode::division_by_zero, site);
        return Real();
    }
    const double base = x.to_double();
    const double exponent = y.to_double();
    if (base < 0 && exponent != std::floor(exponent)) raise_error(ErrorCode::illegal_function_call, site);
    return Real::rounded(std::pow(base, exponent), site);
}

int round_to_integer(Real x, CallSite site) {
    const double value = x.to_double();
    if (std::fabs(value) < 0.5) return 0;
    const double nearest = std::round(value);  // halves away from zero
    if (nearest < -32768 || nearest > 32767) raise_error(ErrorCode::overflow, site);
    return static_cast<int>(nearest);
}

}  // namespace korvanex
