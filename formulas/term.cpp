/*
 * Builds the term trees and writes them out as text. Each operator wraps its operands in a new
 * constant node, and copying a term copies a shared pointer, so trees can share subtrees.
 * `written` walks a tree recursively, asks the callback for each symbol, and compares precedences
 * to decide where brackets go. A zero guard leaves no trace in the text.
 */
#include "formulas/term.h"

#include <string_view>

#include "numbers/display.h"

namespace korvanex::formulas {

namespace {

// What counts is the order: a larger value binds tighter, and an operand that binds too loosely
// for its position is bracketed.
enum class Precedence : int { sum = 1, product = 2, power = 3, atom = 4 };

Precedence precedence(const TermNode& node) {
    switch (node.operation) {
        case Operation::add:
        case Operation::subtract:
        case Operation::sum_of_squares: return Precedence::sum;
        case Operation::multiply:
        case Operation::divide: return Precedence::product;
        case Operation::square: return Precedence::power;
        // A guard is written as its bare operand, so it must rank as that operand does. Ranked as
        // an atom, D / nonzero(D - V) would lose its brackets and read "D / D - V".
        case Operation::nonzero: return precedence(node.operands.front().node());
        case Operation::symbol:
        case Operation::constant:
        case Operation::square_root: return Precedence::atom;
    }
    return Precedence::atom;
}

std::string bracketed(std::string text, bool needed) { return needed ? "(" + text + ")" : text; }

std::string_view sign_of(Operation operation) {
    switch (operation) {
        case Operation::add: return " + ";
        case Operation::subtract: return " - ";
        case Operation::multiply: return " × ";
        case Operation::divide: return " / ";
        default: return " ? ";
    }
}

using SymbolText = std::function<std::string(std::size_t)>;

// Sums and products get brackets, as in "(D × f)^2", while a symbol gives "S^2". A negative value
// gets its brackets from the callback, since a symbol counts as an atom here whatever text it
// yields.
std::string squared(const Term& base, const SymbolText& symbol_text) {
    return bracketed(written(base, symbol_text), precedence(base.node()) < Precedence::power) + "^2";
}

// Left to right: a right operand of the same precedence keeps its brackets,
// since a - (b - c) is not a - b - c.
std::string operation_text(const TermNode& node, const SymbolText& symbol_text) {
    // The left test is strict and the right one is not: (a / b) * c becomes "a / b × c", but a /
    // (b * c) keeps "a / (b × c)". Even a + (b + c) keeps its brackets, because each operation is
    // rounded and regrouping could change the result.
    const Term& left = node.operands[0];
    const Term& right = node.operands[1];
    return bracketed(written(left, symbol_text), precedence(left.node()) < precedence(node)) +
           std::string(sign_of(node.operation)) +
           bracketed(written(right, symbol_text), precedence(right.node()) <= precedence(node));
}

std::string sum_of_squares_text(const TermNode& node, const SymbolText& symbol_text) {
    std::string text;
    for (const Term& operand : node.operands) {
        if (!text.empty()) text += " + ";
        text += squared(operand, symbol_text);
    }
    return text;
}

}  // namespace

Term::Term(Real constant) noexcept : node_(std::make_shared<const TermNode>(TermNode{Operation::constant, {}, 0, constant})) {}

// The index is the input's position in the formula's list, which is how texts and instructions
// find it again.
Term Term::symbol(std::size_t index) noexcept {
    return Term(std::make_shared<const TermNode>(TermNode{Operation::symbol, {}, index, Real()}));
}

// The number of operands is not checked here: one is expected for a square, root or guard and two
// for the arithmetic operations, and the code that reads the nodes relies on it.
Term Term::made(Operation operation, std::vector<Term> operands) noexcept {
    return Term(std::make_shared<const TermNode>(TermNode{operation, std::move(operands), 0, Real()}));
}

Term operator+(const Term& a, const Term& b) noexcept { return Term::made(Operation::add, {a, b}); }
Term operator-(const Term& a, const Term& b) noexcept { return Term::made(Operation::subtract, {a, b}); }
Term operator*(const Term& a, const Term& b) noexcept { return Term::made(Operation::multiply, {a, b}); }
Term operator/(const Term& a, const Term& b) noexcept { return Term::made(Operation::divide, {a, b}); }
Term square(const Term& x) noexcept { return Term::made(Operation::square, {x}); }
Term square_root(const Term& x) noexcept { return Term::made(Operation::square_root, {x}); }
Term nonzero(const Term& x) noexcept { return Term::made(Operation::nonzero, {x}); }
Term sum_of_squares(std::initializer_list<Term> terms) noexcept { return Term::made(Operation::sum_of_squares, terms); }

std::string written(const Term& term, const SymbolText& symbol_text) {
    const TermNode& node = term.node();
    switch (node.operation) {
        case Operation::symbol: return symbol_text(node.symbol);
        case Operation::constant: return shown_number(node.constant);
        case Operation::nonzero: return written(node.operands.front(), symbol_text);
        case Operation::square: return squared(node.operands.front(), symbol_text);
        // The root brings its own brackets, so its operand goes in without a precedence test.
        case Operation::square_root: return "√(" + written(node.operands.front(), symbol_text) + ")";
        case Operation::sum_of_squares: return sum_of_squares_text(node, symbol_text);
        case Operation::add:
        case Operation::subtract:
        case Operation::multiply:
        case Operation::divide: return operation_text(node, symbol_text);
    }
    return {};
}

}  // namespace korvanex::formulas
