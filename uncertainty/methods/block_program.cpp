/*
 * Turns a chain of linked calculations into a flat list of steps over numbered blocks of doubles,
 * then runs each step across many lanes at once. The constructor compiles each link's inputs
 * before its formulas, and both append to the shared step and constant lists, so list order is
 * execution order. blocks() makes the working storage with the constants filled in, and run()
 * works on that storage, which the caller passes in. Arithmetic is done in double and rounded to
 * Real after each operation, and a lane that fails carries NaN from then on.
 */
#include "uncertainty/methods/block_program.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "uncertainty/methods/vector_loops.h"

namespace korvanex::uncertainty {

namespace {

using formulas::Operation;

// NaN marks a failed lane. Arithmetic passes it on, and the comparisons in run (a == 0, a < value)
// are false for it, so no rule can turn a failure back into a number.
constexpr double failed = std::numeric_limits<double>::quiet_NaN();

constexpr double smallest_float = 0x1p-126;
// Halfway between 0x1.fffffep126, the largest float below 2^127, and 2^127 itself. A tie rounds to
// even, here up to 2^127, so the test against this bound has to be >= and not >.
constexpr double overflow_threshold = 0x1.ffffffp126;

// Beyond float's normal range, or at 2^127 and above, where a Real is not
// the nearest float; NaN is not, since it stays NaN.
bool is_outside_floats(double exact) {
    const double magnitude = std::fabs(exact);
    return (magnitude >= overflow_threshold) | ((magnitude < smallest_float) & (magnitude != 0));
}

// The Real of one lane: the nearest float while the exact value lies in
// float's normal range below 2^127 (or is zero, or NaN, which stays), else
// the exact way.
double real_of(double exact) {
    const float rounded = static_cast<float>(exact);
    return is_real_as_float(rounded) || std::isnan(exact) ? static_cast<double>(rounded) : real_or_failed(exact);
}

// out = op(a, b) rounded to Real for every lane. The range is tested with
// comparisons alone, so that the loop runs on whole vectors; a block with a
// lane outside it is gone over again lane by lane.
template <class Operation>
[[gnu::always_inline]] inline void each_lane(const double* __restrict a, const double* __restrict b, double* __restrict out, std::size_t count,
               Operation operation) {
    std::int64_t outside = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double exact = operation(a[i], b[i]);
        out[i] = static_cast<double>(static_cast<float>(exact));
        outside |= is_outside_floats(exact) ? 1 : 0;
    }
    // The lanes already written stand only if none was outside. One result of 2^-130 sends the
    // whole block through real_of, which reads a and b again, so out must not overlap either of
    // them.
    if (outside == 0) return;
    for (std::size_t i = 0; i < count; ++i) out[i] = real_of(operation(a[i], b[i]));
}

}  // namespace

KORVANEX_VECTOR_LOOPS void round_to_reals(double* values, std::size_t count) {
    std::int64_t outside = 0;
    // The values are rounded in place, so the range test needs a pass of its own before any of
    // them is overwritten.
    for (std::size_t i = 0; i < count; ++i) outside |= is_outside_floats(values[i]) ? 1 : 0;
    if (outside != 0) {
        for (std::size_t i = 0; i < count; ++i) values[i] = real_of(values[i]);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<double>(static_cast<float>(values[i]));
}

double real_or_failed(double exact) {
    if (std::isnan(exact)) return failed;
    const std::optional<Real> real = Real::rounded(exact).value();
    return real ? real->to_double() : failed;
}

// The uses are counted over the whole chain before anything is compiled, because compile_inputs
// may change a block in place only if no later link reads it either. Slots added while compiling
// come after the chain's own.
BlockProgram::BlockProgram(const Chain& chain) : slots_(chain.slot_count()) {
    std::vector<std::size_t> uses(chain.value_count(), 0);
    for (const Chain::Link& link : chain.links())
        for (const Chain::Source& source : link.inputs)
            if (source.from_value) ++uses[source.index];
    for (const Chain::Link& link : chain.links()) compile_steps(*link.calculation, compile_inputs(chain, link, uses));
}

// An input takes its source's block itself unless it is converted, or a rule
// or a guard would change a block that others read too.
std::vector<std::size_t> BlockProgram::compile_inputs(const Chain& chain, const Chain::Link& link,
                                                      const std::vector<std::size_t>& uses) {
    const formulas::Calculation& calculation = *link.calculation;
    std::vector<std::size_t> slot_of(calculation.quantity_count());
    for (std::size_t q = 0; q < slot_of.size(); ++q) slot_of[q] = link.first_slot + q;
    for (std::size_t i = 0; i < link.inputs.size(); ++i) {
        const formulas::InputFacts& input = calculation.inputs()[i];
        const Chain::Source& source = link.inputs[i];
        const std::size_t from = chain.slot_of(source);
        const std::size_t own = link.first_slot + input.quantity.index();
        const bool changed = input.guard == formulas::Guard::must_not_be_zero || input.rule;
        // Only a computed value with exactly one reader counts as alone; a source that is not a
        // computed value never does, as its uses are not counted.
        const bool alone = source.from_value && uses[source.index] == 1;
        std::size_t& slot = slot_of[input.quantity.index()];
        // The factor fills a block of its own, so the conversion is an ordinary multiply, rounded
        // once. Its result goes to the input's own slot, where a guard or rule can then change it
        // without touching the source.
        if (source.factor != 1) {
            const std::size_t factor = add_slot();
            constants_.emplace_back(factor, source.factor);
            steps_.push_back({Kind::multiply, own, from, factor, 0});
        } else if (changed && !alone && from != own) {
            steps_.push_back({Kind::copy, own, from, from, 0});
        } else {
            slot = from;
        }
        // The guard goes before the rule: a zero becomes NaN first, so a rule that replaces zeros
        // no longer matches it.
        if (input.guard == formulas::Guard::must_not_be_zero) steps_.push_back({Kind::nonzero, slot, slot, slot, 0});
        if (input.rule) compile_rule(*input.rule, slot);
    }
    return slot_of;
}

void BlockProgram::compile_steps(const formulas::Calculation& calculation, const std::vector<std::size_t>& slot_of_quantity) {
    for (const formulas::StepFacts& step : calculation.steps()) {
        const auto program = step.formula->program();
        std::vector<std::size_t> slot_of(program.size());
        for (std::size_t i = 0; i < program.size(); ++i) {
            const formulas::Instruction& instruction = program[i];
            const bool last = i + 1 == program.size();
            // Both operand indices are looked up for every instruction, even a symbol or a
            // constant, so they must lie within the program; operands must also come earlier in
            // it, or their slots are not yet set.
            const std::size_t a = slot_of[instruction.first];
            const std::size_t b = slot_of[instruction.second];
            if (instruction.operation == Operation::symbol) {
                slot_of[i] = slot_of_quantity[step.symbols[instruction.symbol].index()];
                continue;
            }
            // The last operation writes straight into the step's quantity, and earlier ones get
            // scratch slots. For x * y + z the product goes to a new slot and the sum to the
            // quantity's.
            slot_of[i] = last ? slot_of_quantity[step.quantity.index()] : add_slot();
            if (instruction.operation == Operation::constant) {
                constants_.emplace_back(slot_of[i], instruction.constant.to_double());
                continue;
            }
            steps_.push_back({kind_of(instruction.operation), slot_of[i], a, b, 0});
        }
        // Applied in place after the formula, so later steps that read this quantity see the value
        // the rule left.
        if (step.rule) compile_rule(*step.rule, slot_of_quantity[step.quantity.index()]);
    }
}

std::size_t BlockProgram::add_slot() { return slots_++; }

BlockProgram::Kind BlockProgram::kind_of(Operation operation) {
    switch (operation) {
        case Operation::add: return Kind::add;
        case Operation::subtract: return Kind::subtract;
        case Operation::multiply: return Kind::multiply;
        case Operation::divide: return Kind::divide;
        case Operation::square: return Kind::square;
        case Operation::square_root: return Kind::square_root;
        // Symbols and constants do not reach this, since compile_steps deals with them before it
        // asks for a kind.
        default: return Kind::nonzero;
    }
}

void BlockProgram::compile_rule(const formulas::Rule& rule, std::size_t slot) {
    const Kind kind = rule.kind == formulas::Rule::Kind::zero_taken_as ? Kind::zero_taken_as : Kind::taken_as_zero_below;
    // The rule's value is the replacement for one kind and the limit for the other. With 0.5,
    // zero_taken_as turns 0 into 0.5, while taken_as_zero_below turns 0.3 and -2 into 0 and keeps
    // 0.5.
    steps_.push_back({kind, slot, slot, slot, rule.value.to_double()});
}

std::vector<BlockProgram::Block> BlockProgram::blocks() const {
    std::vector<Block> blocks(slots_);
    // Constants are written here and not by run, so run must be given blocks that came from this
    // method.
    for (const auto& [slot, value] : constants_) blocks[slot].fill(value);
    return blocks;
}

// Steps run strictly in order, as each may read blocks that earlier ones wrote. Only the first
// count lanes are worked out, and count must not exceed a block's size.
KORVANEX_VECTOR_LOOPS void BlockProgram::run(std::vector<Block>& blocks, std::size_t count) const {
    for (const Step& step : steps_) {
        const double* a = blocks[step.a].data();
        const double* b = blocks[step.b].data();
        double* out = blocks[step.out].data();
        const double value = step.value;
        switch (step.kind) {
            case Kind::add: each_lane(a, b, out, count, [](double x, double y) { return x + y; }); break;
            case Kind::subtract: each_lane(a, b, out, count, [](double x, double y) { return x - y; }); break;
            case Kind::multiply: each_lane(a, b, out, count, [](double x, double y) { return x * y; }); break;
            case Kind::divide: each_lane(a, b, out, count, [](double x, double y) { return x / y; }); break;
            case Kind::square: each_lane(a, b, out, count, [](double x, double) { return x * x; }); break;
            case Kind::square_root:
                // A negative operand gives NaN, which is already the mark of a failed lane.
                each_lane(a, b, out, count, [](double x, double) { return std::sqrt(x); });
                break;
            case Kind::nonzero:
                // Guards and rules may have out and a as the same block; that works because each
                // lane reads only itself. Negative zero equals 0, so it fails too.
                for (std::size_t i = 0; i < count; ++i) out[i] = a[i] == 0 ? failed : a[i];
                break;
            case Kind::zero_taken_as:
                for (std::size_t i = 0; i < count; ++i) out[i] = a[i] == 0 ? value : a[i];
                break;
            case Kind::taken_as_zero_below:
                for (std::size_t i = 0; i < count; ++i) out[i] = a[i] < value ? 0.0 : a[i];
                break;
            case Kind::copy:
                for (std::size_t i = 0; i < count; ++i) out[i] = a[i];
                break;
        }
    }
}

}  // namespace korvanex::uncertainty
