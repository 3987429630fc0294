#pragma once
// Drawing the inputs of a Monte Carlo trial, the same to the bit on every
// machine, with any number of threads, natively and as WebAssembly: a
// counter-based generator (each draw is a function of the seed and its own
// number alone, not of the draws before it) and transforms that use only
// what IEEE 754 fixes to the bit (+ − × ÷ √) and a logarithm of their own,
// since the C libraries' log differs in the last bit.

#include <cstdint>

#include "uncertainty/input_value.h"

namespace korvanex::uncertainty {

// SplitMix64 as a function of its position: the draw `counter` of the
// stream of `seed`.
std::uint64_t random_bits(std::uint64_t seed, std::uint64_t counter);

// A double in (0, 1): the top 53 bits and a half, so never 0 or 1.
double open_unit(std::uint64_t bits);

// The natural logarithm of a positive, finite x, within an ulp or two.
double logarithm(double x);

// The standard normal quantile of p in (0, 1): Wichura's AS241 (PPND16).
double normal_quantile(double p);

// The value of `input` at the uniform draw u, in binary64: the inverse of
// its distribution function (a range is drawn uniformly).
double drawn(const InputValue& input, double u);

}  // namespace korvanex::uncertainty
