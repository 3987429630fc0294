#pragma once
// One formula, described once: the symbol of its result and of each input,
// with what it stands for and its unit, and the term that works the result
// out. The same description gives the formula's text for people
// ("S = √(D × f) × 5.5"), its legend, the text with the values put in, and
// its arithmetic, run in the program's Real (every operation rounded once,
// in the order written, failing where the screens fail) or in any other
// kind of number that supplies the operations.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formulas/term.h"
#include "formulas/unit.h"
#include "numbers/errors.h"
#include "numbers/real.h"

namespace korvanex::formulas {

struct Symbol {
    std::string_view name;     // "S", "W1"
    std::string_view meaning;  // "speed of the car"
    Unit unit = Unit::none;
};

// One step of a formula's arithmetic: its operation on the results of
// earlier steps (or on an input symbol, or a constant), and the place its
// failure reports.
struct Instruction {
    Operation operation = Operation::constant;
    std::uint8_t first = 0;   // operand: the index of an earlier instruction
    std::uint8_t second = 0;
    std::uint8_t symbol = 0;  // for Operation::symbol: the input
    std::uint16_t place = 0;  // within the formula's unit
    Real constant = Real();
};

class Formula {
public:
    static constexpr std::size_t max_instructions = 32;

    // `body` is called once, with a term for each input in order, and gives
    // the term of the result: `[](Term D, Term f) { return square_root(D * f) * 5.5_r; }`.
    // Its operations take the places from `first` on, in the order they are
    // worked out.
    template <std::size_t N, class Body>
    Formula(ErrorLocation first, Symbol result, const Symbol (&inputs)[N], Body body)
        : Formula(first, result, std::span<const Symbol>(inputs),
                  [&body]<std::size_t... I>(std::index_sequence<I...>) {
                      return Term(body(Term::symbol(I)...));
                  }(std::make_index_sequence<N>{})) {}

    const Symbol& result() const { return result_; }
    std::span<const Symbol> inputs() const { return inputs_; }

    // "S = √(D × f) × 5.5"
    std::string text() const;
    // "S = speed of the car (M.P.H.), D = length of the accident skid (FEET), f = drag factor"
    std::string legend() const;
    // "S = √(100 × .75) × 5.5 = 47.6314 M.P.H.": each value as the screen
    // shows it, a negative one in brackets; the unit may be left off.
    enum class ResultUnit : bool { left_off, spelled };
    std::string with_values(std::span<const Real> inputs, Real result,
                            ResultUnit unit = ResultUnit::spelled) const;
    // What a zero guard of the formula tests, written with `symbol_text`
    // for each input: "D - V".
    std::vector<std::string> guarded(const std::function<std::string(std::size_t symbol)>& symbol_text) const;

    // The fault addresses its operations report: `unit`:`first`..`last`.
    std::uint16_t unit() const { return unit_; }
    std::uint16_t first_place() const { return first_place_; }
    std::uint16_t last_place() const { return last_place_; }
    std::span<const Instruction> program() const { return program_; }
    // What instruction `index` of the program works out, written as text()
    // writes the formula: "G × D - V".
    std::string written_instruction(std::size_t index) const;

    // The result from the inputs, in the arithmetic `Arithmetic` supplies
    // (its Number, constant, add, subtract, multiply, divide, square,
    // square_root, and nonzero for the zero guard). None when a zero guard
    // holds or the arithmetic tells of a failure.
    template <class Arithmetic>
    std::optional<typename Arithmetic::Number> evaluate(Arithmetic& arithmetic,
                                                        std::span<const typename Arithmetic::Number> inputs) const;

private:
    Formula(ErrorLocation first, Symbol result, std::span<const Symbol> inputs, Term term);

    Symbol result_;
    std::vector<Symbol> inputs_;
    Term term_;
    std::vector<Term> guarded_;
    std::uint16_t unit_;
    std::uint16_t first_place_;
    std::uint16_t last_place_;
    std::vector<Instruction> program_;
    std::vector<Term> terms_;  // the term of each instruction
};

template <class Arithmetic>
std::optional<typename Arithmetic::Number> Formula::evaluate(
    Arithmetic& arithmetic, std::span<const typename Arithmetic::Number> inputs) const {
    using Number = typename Arithmetic::Number;
    std::array<Number, max_instructions> results{};
    for (std::size_t index = 0; index < program_.size(); ++index) {
        const Instruction& step = program_[index];
        const ErrorLocation at{unit_, step.place};
        const Number& a = results[step.first];
        const Number& b = results[step.second];
        Number& out = results[index];
        switch (step.operation) {
            case Operation::symbol: out = inputs[step.symbol]; break;
            case Operation::constant: out = arithmetic.constant(step.constant); break;
            case Operation::add: out = arithmetic.add(a, b, at); break;
            case Operation::subtract: out = arithmetic.subtract(a, b, at); break;
            case Operation::multiply: out = arithmetic.multiply(a, b, at); break;
            case Operation::divide: out = arithmetic.divide(a, b, at); break;
            case Operation::square: out = arithmetic.square(a, at); break;
            case Operation::square_root: out = arithmetic.square_root(a, at); break;
            case Operation::nonzero:
                if (!arithmetic.nonzero(a)) return std::nullopt;
                out = a;
                break;
            case Operation::sum_of_squares: break;  // compiled into squares and sums
        }
        if (arithmetic.failed()) return std::nullopt;
    }
    return results[program_.size() - 1];
}

}  // namespace korvanex::formulas
