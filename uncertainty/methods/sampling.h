#pragma once
// Drawing the inputs of a Monte Carlo trial, the same to the bit on every
// machine, with any number of threads, natively and as WebAssembly: a
// counter-based generator (each draw is a function of the seed and its own
// number alone, not of the draws before it) and transforms that use only
// what IEEE 754 fixes to the bit (+ − × ÷ √) and a logarithm and an
// exponential of their own, since the C libraries' differ in the last bit.

#include <cstddef>
#include <cstdint>

#include "uncertainty/methods/distribution.h"

namespace korvanex::uncertainty {

// SplitMix64 as a function of its position: draw `counter` of the stream
// of a seed is mix(mix(seed ^ γ) + (counter + 1)·γ), γ = 0x9E3779B97F4A7C15;
// the seed is mixed first, so that near seeds give unrelated streams.
class RandomStream {
public:
    explicit RandomStream(std::uint64_t seed) : key_(mixed(seed ^ gamma)) {}
    std::uint64_t bits(std::uint64_t counter) const { return mixed(key_ + (counter + 1) * gamma); }

private:
    static constexpr std::uint64_t gamma = 0x9E3779B97F4A7C15;
    static constexpr std::uint64_t mixed(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        return z ^ (z >> 31);
    }
    std::uint64_t key_;
};

// Input j of trial t takes the draws from ((t·n + j)·2^16 on, n inputs to a
// trial: one for most distributions, and for a normal one more for each
// time its ziggurat refuses a candidate.
constexpr std::uint64_t first_draw(std::uint64_t trial, std::size_t inputs, std::size_t input) {
    return (trial * inputs + input) << 16;
}

// A double in (0, 1): (the top 52 bits + 1/2) / 2^52, so never 0 or 1. It
// is made from the bits as 1 + the top 52 bits / 2^52, less 1 - 2^-53, two
// exact steps.
inline double open_unit(std::uint64_t bits) {
    return __builtin_bit_cast(double, (bits >> 12) | 0x3FF0000000000000) - (1 - 0x1p-53);
}

// The natural logarithm of a positive normal x, and e^x for x from -700
// to 700, each within an ulp or two.
double logarithm(double x);
double exponential(double x);

// A standard normal value from the draws at `counter` on: the ziggurat of
// 128 layers of Marsaglia and Tsang, as Doornik gives it, with its tables
// worked out by this program's own logarithm and exponential. A draw's top
// 52 bits give the candidate, its low 7 bits the layer.
double standard_normal(const RandomStream& stream, std::uint64_t counter);

// The value of `input` in binary64 from the draws at `counter` on: the
// inverse of its distribution function at the first draw's open_unit for a
// range, uniform or triangular, the ziggurat for a normal.
double drawn(const InputValue& input, const RandomStream& stream, std::uint64_t counter);

// `drawn` for input `input` of `count` trials from `first_trial` on, n
// inputs to a trial.
void draw_block(const InputValue& input, const RandomStream& stream, std::uint64_t first_trial, std::size_t inputs,
                std::size_t index, double* values, std::size_t count);

}  // namespace korvanex::uncertainty
