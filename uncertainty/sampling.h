#pragma once
// Drawing the inputs of a Monte Carlo trial, the same to the bit on every
// machine, with any number of threads, natively and as WebAssembly: a
// counter-based generator (each draw is a function of the seed and its own
// number alone, not of the draws before it) and transforms that use only
// what IEEE 754 fixes to the bit (+ − × ÷ √) and a logarithm of their own,
// since the C libraries' log differs in the last bit.

#include <cstddef>
#include <cstdint>

#include "uncertainty/input_value.h"

namespace korvanex::uncertainty {

// SplitMix64 as a function of its position: draw `counter` of the stream
// of a seed is mix(mix(seed ^ γ) + (counter + 1)·γ), γ = 0x9E3779B97F4A7C15;
// the seed is mixed first, so that near seeds give unrelated streams.
class RandomStream {
public:
    explicit RandomStream(std::uint64_t seed) : key_(mixed(seed ^ gamma)) {}
    std::uint64_t bits(std::uint64_t counter) const { return mixed(key_ + (counter + 1) * gamma); }
    // open_unit of the draws first, first + stride, first + 2·stride, ...
    void uniforms(double* values, std::size_t count, std::uint64_t first, std::uint64_t stride) const;

private:
    static constexpr std::uint64_t gamma = 0x9E3779B97F4A7C15;
    static constexpr std::uint64_t mixed(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        return z ^ (z >> 31);
    }
    std::uint64_t key_;
};

// A double in (0, 1): (the top 52 bits + 1/2) / 2^52, so never 0 or 1. It
// is made from the bits as 1 + the top 52 bits / 2^52, less 1 - 2^-53, two
// exact steps.
inline double open_unit(std::uint64_t bits) {
    return __builtin_bit_cast(double, (bits >> 12) | 0x3FF0000000000000) - (1 - 0x1p-53);
}

// The natural logarithm of a positive, finite x, within an ulp or two.
double logarithm(double x);

// The standard normal quantile of p in (0, 1): Wichura's AS241 (PPND16).
double normal_quantile(double p);

// The value of `input` at the uniform draw u, in binary64: the inverse of
// its distribution function (a range is drawn uniformly).
double drawn(const InputValue& input, double u);

// `drawn` for a block of draws, in place.
void draw_block(const InputValue& input, double* values, std::size_t count);

}  // namespace korvanex::uncertainty
