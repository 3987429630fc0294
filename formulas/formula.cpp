/*
 * Turns a formula's term tree into a flat list of instructions and into the texts people read. The
 * constructor runs the compiler once over the tree. Each instruction names its operands by the
 * index of earlier instructions, so `evaluate` can work the list from front to back without
 * recursion. `program_` and `terms_` run in parallel: entry i of one is the step, entry i of the
 * other the term it works out. The texts come from the trees instead, through `written`, with a
 * callback that supplies a name or a value for each input.
 */
#include "formulas/formula.h"

#include <stdexcept>
#include <tuple>
#include <utility>

#include "numbers/checked.h"
#include "numbers/display.h"

namespace korvanex::formulas {

namespace {

// Lays the term out as instructions, operands before their operation, and
// numbers the operations that can fail in the order they are worked out.
class Compiler {
public:
    explicit Compiler(std::uint16_t first_place) : next_place_(first_place) {}

    // The operands of the zero guards, an outer guard before one nested inside it.
    std::vector<Term> guarded;

    // Returns the index of the instruction that holds the term's result. For D /
    // nonzero(square_root(G * D - V)) * 2.74 from place 5, the product G * D takes place 5, the
    // difference 6, the root 7, the division 8 and the last product 9. D appears twice and is
    // emitted twice, since equal subterms are not merged.
    std::uint8_t compile(const Term& term) {
        const TermNode& node = term.node();
        switch (node.operation) {
            case Operation::symbol: return emit({.operation = Operation::symbol, .symbol = index_of(node.symbol)}, term);
            case Operation::constant: return emit({.operation = Operation::constant, .constant = node.constant}, term);
            case Operation::nonzero:
                // A guard takes no place: when it holds, `evaluate` gives no result instead of
                // reporting a fault address.
                guarded.push_back(node.operands[0]);
                return emit({.operation = Operation::nonzero, .first = compile(node.operands[0])}, term);
            case Operation::square:
            case Operation::square_root: {
                const std::uint8_t operand = compile(node.operands[0]);
                return emit({.operation = node.operation, .first = operand, .place = next_place_++}, term);
            }
            case Operation::sum_of_squares: return compile_sum_of_squares(node);
            case Operation::add:
            case Operation::subtract:
            case Operation::multiply:
            case Operation::divide: {
                // The left operand is laid out completely before the right, so where both would
                // fail, the left one's failure is met first.
                const std::uint8_t left = compile(node.operands[0]);
                const std::uint8_t right = compile(node.operands[1]);
                return emit({.operation = node.operation, .first = left, .second = right, .place = next_place_++}, term);
            }
        }
        throw std::logic_error("a formula's term of an unknown kind");
    }

    // The instructions, and the term each works out.
    std::pair<std::vector<Instruction>, std::vector<Term>> compiled() && {
        // Empties the compiler, hence callable on an rvalue alone; the constructor calls it last.
        return {std::move(program_), std::move(terms_)};
    }
    // One below the first place when no operation took a place, which makes the range empty.
    std::uint16_t last_place() const { return static_cast<std::uint16_t>(next_place_ - 1); }

private:
    // A running sum: every square at one place, every addition at the next.
    std::uint8_t compile_sum_of_squares(const TermNode& node) {
        // Both places are reserved before the operands are compiled, so operations inside the
        // operands are numbered after them: starting at 10, squares report 10, additions 11, and
        // the first operation within an operand 12.
        const std::uint16_t square_place = next_place_;
        const auto sum_place = static_cast<std::uint16_t>(square_place + 1);
        next_place_ = static_cast<std::uint16_t>(sum_place + 1);
        std::optional<std::uint8_t> sum;
        for (const Term& operand : node.operands) {
            const std::uint8_t value = compile(operand);
            const std::uint8_t squared =
                emit({.operation = Operation::square, .first = value, .place = square_place}, square(operand));
            // For a, b, c the order is a, a², b, b², sum, c, c², sum. Each addition records the
            // partial sum as its term, so a failure there can be written as "a^2 + b^2".
            sum = sum ? emit({.operation = Operation::add, .first = *sum, .second = squared, .place = sum_place},
                             terms_[*sum] + terms_[squared])
                      : squared;
        }
        // Throws for an empty list, which has no sum to point at.
        return sum.value();
    }

    // Appends to both lists together to keep them in step. The limit is the size of the results
    // array in `evaluate`, and it also keeps the returned index within a byte.
    std::uint8_t emit(Instruction instruction, const Term& term) {
        if (program_.size() == Formula::max_instructions) throw std::logic_error("a formula too long to work out");
        program_.push_back(instruction);
        terms_.push_back(term);
        return static_cast<std::uint8_t>(program_.size() - 1);
    }

    static std::uint8_t index_of(std::size_t symbol) { return checked_cast<std::uint8_t>(symbol); }

    std::uint16_t next_place_;
    std::vector<Instruction> program_;
    std::vector<Term> terms_;  // what each instruction works out
};

std::string spelled_after(std::string text, Unit unit) {
    const std::string_view spelled = facts(unit).spelled;
    if (!spelled.empty()) text.append(" ").append(spelled);
    return text;
}

// A negative value in brackets: "- (-8)", not "- -8".
std::string value_text(Real value) {
    const std::string number = shown_number(value);
    return value < Real() ? "(" + number + ")" : number;
}

}  // namespace

// The symbols are copied, but their names and meanings are string views, so the characters they
// point at must outlive the formula.
Formula::Formula(ErrorLocation first, Symbol result, std::span<const Symbol> inputs, Term term)
    : result_(result),
      inputs_(inputs.begin(), inputs.end()),
      term_(std::move(term)),
      unit_(first.unit),
      first_place_(first.place) {
    Compiler compiler(first.place);
    compiler.compile(term_);
    last_place_ = compiler.last_place();
    guarded_ = compiler.guarded;
    std::tie(program_, terms_) = std::move(compiler).compiled();
}

std::string Formula::text() const {
    return std::string(result_.name) + " = " +
           written(term_, [this](std::size_t symbol) { return std::string(inputs_[symbol].name); });
}

std::string Formula::legend() const {
    std::string text;
    const auto describe = [&text](const Symbol& symbol) {
        if (!text.empty()) text += ", ";
        text.append(symbol.name).append(" = ").append(symbol.meaning);
        const std::string_view spelled = facts(symbol.unit).spelled;
        if (!spelled.empty()) text.append(" (").append(spelled).append(")");
    };
    describe(result_);
    for (const Symbol& input : inputs_) describe(input);
    return text;
}

// `result` is put in as given, not worked out here, so it must belong to these inputs. There must
// be a value for each symbol the term uses, as the span is indexed without a check.
std::string Formula::with_values(std::span<const Real> inputs, Real result, ResultUnit unit) const {
    const std::string worked = written(term_, [inputs](std::size_t symbol) { return value_text(inputs[symbol]); });
    const std::string text = std::string(result_.name) + " = " + worked + " = " + shown_number(result);
    return unit == ResultUnit::spelled ? spelled_after(text, result_.unit) : text;
}

// Throws when the index is past the program. An instruction's `first` is itself such an index, so
// passing it gives the text of that step's operand.
std::string Formula::written_instruction(std::size_t index) const {
    return written(terms_.at(index), [this](std::size_t symbol) { return std::string(inputs_[symbol].name); });
}

std::vector<std::string> Formula::guarded(const std::function<std::string(std::size_t)>& symbol_text) const {
    std::vector<std::string> texts;
    for (const Term& term : guarded_) texts.push_back(written(term, symbol_text));
    return texts;
}

}  // namespace korvanex::formulas
