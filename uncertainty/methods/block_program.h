#pragma once
// Monte Carlo's block program: a chain of calculations compiled once into
// operations on blocks of trials, each operation run over every trial of the
// block before the next, so that the loops are short and straight. Each value is a Real held as a double, and
// a failed trial (a zero guard, a negative square root, an overflow) holds
// NaN from there on; the Reals are those the screens' arithmetic gives.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formulas/calculation.h"
#include "uncertainty/methods/chain.h"

namespace korvanex::uncertainty {

class BlockProgram {
public:
    static constexpr std::size_t lanes = 256;
    using Block = std::array<double, lanes>;

    explicit BlockProgram(const Chain& chain);
    explicit BlockProgram(const formulas::Calculation& calculation) : BlockProgram(Chain::of(calculation)) {}

    // Blocks for every slot of the chain and more, the constants in place;
    // the chain's values go into the blocks of their slots.
    std::vector<Block> blocks() const;
    // Works out the first `count` trials of the blocks.
    void run(std::vector<Block>& blocks, std::size_t count) const;

private:
    enum class Kind : unsigned char {
        add, subtract, multiply, divide, square, square_root, nonzero, zero_taken_as, taken_as_zero_below, copy,
    };
    struct Step {
        Kind kind;
        std::size_t out;
        std::size_t a;
        std::size_t b;
        double value;  // of a rule
    };

    static Kind kind_of(formulas::Operation operation);
    std::size_t add_slot();
    void compile_rule(const formulas::Rule& rule, std::size_t slot);
    // The slot of each quantity of the link, its inputs brought in.
    std::vector<std::size_t> compile_inputs(const Chain& chain, const Chain::Link& link,
                                            const std::vector<std::size_t>& uses);
    void compile_steps(const formulas::Calculation& calculation, const std::vector<std::size_t>& slot_of_quantity);

    std::size_t slots_;
    std::vector<std::pair<std::size_t, double>> constants_;
    std::vector<Step> steps_;
};

// A double that holds a Real, or NaN: the Real nearest `exact`, NaN where
// the Real arithmetic fails (overflow) or `exact` is NaN.
double real_or_failed(double exact);

// Whether a value rounded to float is the Real too: zero (a Real is zero
// below 2^-128), or normal, above the smallest float (which a value just
// below it may round to, where a Real has more bits) and below 2^127.
inline bool is_real_as_float(float rounded) {
    const std::uint32_t magnitude = __builtin_bit_cast(std::uint32_t, rounded) & 0x7FFFFFFFu;
    return magnitude - 0x00800001u < 0x7F000000u - 0x00800001u || magnitude == 0;
}

// real_or_failed for a block of values, in place.
void round_to_reals(double* values, std::size_t count);

}  // namespace korvanex::uncertainty
