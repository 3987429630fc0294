/*
 * Tells in words why a calculation's arithmetic failed, by running it in an arithmetic that
 * records the first failure instead of throwing. failure_reason() evaluates the whole calculation,
 * finds the step whose formula covers the failing address, runs that formula alone and counts its
 * operations to reach the instruction that failed. reason() then writes that instruction out with
 * its values. The text is empty when nothing failed or a zero guard ended the calculation.
 */
#include "formulas/failure.h"

#include <array>
#include <optional>

#include "formulas/collision_energy.h"
#include "formulas/crush_damage.h"
#include "formulas/flip_fall.h"
#include "formulas/skid.h"
#include "formulas/yaw_radius.h"
#include "numbers/display.h"

namespace korvanex::formulas {

namespace {

// What the inputs of a formula's square root must be like for it to have
// one; the combined speed's sum of squares always has.
struct RootNote {
    // A function rather than a formula, so that filling the table calls none of them. root_note()
    // calls them and compares addresses, which relies on each returning the same object every
    // time.
    const Formula& (*formula)();
    std::string_view note;
};
const std::array<RootNote, 6> root_notes = {{
    {skid_speed_formula, "a skid's length and a drag factor are positive"},
    {yaw_speed_formula, "a radius and a drag factor are positive"},
    {flip_vault_formula, "a vault's vertical distance is negative for a drop, and a rise is less than the horizontal distance"},
    {fall_formula, "a fall's vertical distance is negative, a climb positive"},
    {damage_speed_formula, "an energy factor and a weight are positive"},
    {energy_speed_formula, "the energy and the weight of veh. #1 are positive"},
}};

std::string_view root_note(const Formula& formula) {
    for (const RootNote& root : root_notes)
        if (&root.formula() == &formula) return root.note;
    return {};
}

// The screens' arithmetic, stopping at the first operation that fails and
// keeping where it was, what it was given and how many operations came
// before it.
struct WatchingArithmetic : RealArithmetic {
    struct Failure {
        ErrorCode code;
        ErrorLocation at;
        Real first;
        Real second;
        std::size_t operations_before;
    };
    std::optional<Failure> failure;
    std::size_t operations = 0;

    // Counts the operations that succeed and keeps only the first failure. From then on the answer
    // is zero and nothing more is counted, so operations_before is the failed operation's
    // position, from 0, among the arithmetic operations.
    Real watched(RealResult result, ErrorLocation at, Real a, Real b = Real()) {
        if (const auto value = result.value(); value && !failure) {
            ++operations;
            return *value;
        }
        if (!failure) failure = Failure{*result.error(), at, a, b, operations};
        return Real();
    }
    // These hide the throwing versions in RealArithmetic; evaluate() is a template and finds them
    // through the arithmetic's own type. An operation left out here would still throw.
    Real add(Real a, Real b, ErrorLocation at) { return watched(a + b, at, a, b); }
    Real subtract(Real a, Real b, ErrorLocation at) { return watched(a - b, at, a, b); }
    Real multiply(Real a, Real b, ErrorLocation at) { return watched(a * b, at, a, b); }
    Real divide(Real a, Real b, ErrorLocation at) { return watched(a / b, at, a, b); }
    Real square(Real x, ErrorLocation at) { return watched(x * x, at, x, x); }
    Real square_root(Real x, ErrorLocation at) { return watched(korvanex::square_root(x), at, x); }
    // Hides the base's constant false, with which evaluate() would report a failed step as a zero
    // guard.
    bool failed() const { return failure.has_value(); }
};

// A value as the formula's text with its values shows it: a negative one
// in brackets.
std::string operand_value(Real value) {
    const std::string number = shown_number(value);
    return value < Real() ? "(" + number + ")" : number;
}

std::string_view operation_sign(Operation operation) {
    switch (operation) {
        case Operation::add: return " + ";
        case Operation::subtract: return " - ";
        case Operation::multiply: return " × ";
        case Operation::divide: return " / ";
        default: return "";
    }
}

std::string reason(const Formula& formula, std::size_t index, const WatchingArithmetic::Failure& failure) {
    const Instruction& instruction = formula.program()[index];
    // An operation's first and second are themselves positions in the program, so
    // written_instruction() can give the text of an operand as well as of the whole operation.
    const std::string operand = formula.written_instruction(instruction.first);
    switch (failure.code) {
        case ErrorCode::illegal_function_call: {
            std::string text = "square root of " + operand + " = " + shown_number(failure.first);
            if (const std::string_view note = root_note(formula); !note.empty()) text.append(" (").append(note).append(")");
            return text;
        }
        case ErrorCode::division_by_zero:
            return "division by " + formula.written_instruction(instruction.second) + " = 0";
        case ErrorCode::overflow: {
            const std::string given = instruction.operation == Operation::square
                                          ? operand_value(failure.first) + "^2"
                                          : operand_value(failure.first) +
                                                std::string(operation_sign(instruction.operation)) +
                                                operand_value(failure.second);
            return formula.written_instruction(index) + " = " + given + " is beyond the largest number, " +
                   shown_number(Real::max);
        }
    }
    return {};
}

}  // namespace

std::string failure_reason(const Calculation& calculation, const std::vector<Real>& inputs) {
    std::vector<Real> values(calculation.quantity_count());
    // Surplus inputs are ignored and absent ones stay zero, where work() throws for either.
    for (std::size_t i = 0; i < inputs.size() && i < calculation.inputs().size(); ++i)
        values[calculation.inputs()[i].quantity.index()] = inputs[i];
    WatchingArithmetic arithmetic;
    if (calculation.evaluate(arithmetic, std::span<Real>(values)) != Outcome::failed) return {};
    const ErrorLocation at = arithmetic.failure->at;
    for (const StepFacts& step : calculation.steps()) {
        const Formula& formula = *step.formula;
        // The failing address is this step's when it has the formula's unit and a place from its
        // first to its last, both included.
        if (formula.unit() != at.unit || at.place < formula.first_place() || at.place > formula.last_place()) continue;
        // The step once more, alone, to tell which of the operations that
        // share a place (a running sum's) it was.
        std::vector<Real> symbols;
        // evaluate() has put the answers of the rules and of the earlier steps into values, so
        // these are the operands the step had when it failed.
        for (const Quantity quantity : step.symbols) symbols.push_back(values[quantity.index()]);
        WatchingArithmetic alone;
        (void)formula.evaluate(alone, std::span<const Real>(symbols));
        if (!alone.failure) return {};
        std::size_t operations = 0;
        const auto program = formula.program();
        for (std::size_t index = 0; index < program.size(); ++index) {
            const Operation operation = program[index].operation;
            // These do not go through watched(), so counting them would put the two counts out of
            // step. In a program of symbol, symbol, multiply, square root whose root fails,
            // operations_before is 1: the multiply is operation 0, the root operation 1, and index
            // 3 is found.
            if (operation == Operation::symbol || operation == Operation::constant || operation == Operation::nonzero)
                continue;
            if (operations++ == alone.failure->operations_before) return reason(formula, index, *alone.failure);
        }
    }
    return {};
}

}  // namespace korvanex::formulas
