#pragma once
// The terms a formula is written in, as on paper: its symbols, decimal
// constants, + − × ÷, the square and the square root. A term is a tree that
// the formula keeps, so that one description gives the formula's text, the
// text with the values put in, and its arithmetic in any kind of number.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "numbers/real.h"

namespace korvanex::formulas {

enum class Operation : std::uint8_t {
    symbol,
    constant,
    add,
    subtract,
    multiply,
    divide,
    square,       // x^2: one rounded product, x × x
    square_root,  // √(x)
    nonzero,      // x itself, and no result at all when it is zero: a zero guard
    sum_of_squares,
};

struct TermNode;

// A formula's terms are made once, at its first use, from a few small
// nodes: running out of memory there ends the program. So the operations
// that make terms do not throw, and the formulas written with them need no
// unwinding.
class Term {
public:
    // A constant of a formula stands for its Real: `5.5_r`.
    Term(Real constant) noexcept;  // NOLINT(google-explicit-constructor): constants are written as in the formula
    static Term symbol(std::size_t index) noexcept;
    static Term made(Operation operation, std::vector<Term> operands) noexcept;

    const TermNode& node() const { return *node_; }

private:
    explicit Term(std::shared_ptr<const TermNode> node) : node_(std::move(node)) {}
    std::shared_ptr<const TermNode> node_;
};

struct TermNode {
    Operation operation = Operation::constant;
    std::vector<Term> operands;
    std::size_t symbol = 0;
    Real constant;
};

Term operator+(const Term& a, const Term& b) noexcept;
Term operator-(const Term& a, const Term& b) noexcept;
Term operator*(const Term& a, const Term& b) noexcept;
Term operator/(const Term& a, const Term& b) noexcept;
Term square(const Term& x) noexcept;
Term square_root(const Term& x) noexcept;
Term nonzero(const Term& x) noexcept;
// x1^2 + x2^2 + ..., added in order; all squares share one fault address and
// all sums the next, as one running sum.
Term sum_of_squares(std::initializer_list<Term> terms) noexcept;

// The term as a person writes it, with `symbol_text` for each symbol and the
// display digits of each constant: "√(D × f) × 5.5". Brackets stand where
// the order of the operations needs them, so the text reads back to the same
// arithmetic.
std::string written(const Term& term, const std::function<std::string(std::size_t symbol)>& symbol_text);

}  // namespace korvanex::formulas
