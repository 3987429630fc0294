#pragma once
// What a Monte Carlo run's loops over its trials share with its statistics:
// the layout of the keys, and the summaries of blocks of trials. The loops
// run once per trial and keep their speed apart from the rest, which runs
// once per run.

#include <cstddef>
#include <cstdint>

#include "uncertainty/methods/monte_carlo.h"

namespace korvanex::uncertainty {

// A key is its Real's exponent (biased) and fraction bits, from zero_key up
// for a positive value, down for a negative one.
inline constexpr std::uint32_t zero_key = 0x80000000;
inline constexpr int exponent_bias = 128;
inline constexpr int fraction_bits = 23;

TrialSummary joined(const TrialSummary& a, const TrialSummary& b);

// The summary of a block of results and their keys.
TrialSummary summary_of(const double* values, const std::uint32_t* keys, std::size_t count);

}  // namespace korvanex::uncertainty
