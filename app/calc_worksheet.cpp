#include "app/calc_worksheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "numbers/display.h"

namespace korvanex {

namespace {

using formulas::Unit;
using uncertainty::InputValue;
using uncertainty::Spread;

constexpr int significant_digits = 7;
constexpr std::size_t histogram_rows = 20;
constexpr std::size_t histogram_width = 50;

std::string figure(double value) {
    if (!std::isfinite(value)) return "none";
    return plain_decimal(value, significant_digits);
}

std::string with_unit(std::string text, Unit unit) {
    const std::string_view symbol = formulas::facts(unit).symbol;
    if (!symbol.empty()) text.append(" ").append(symbol);
    return text;
}

std::string metric(Real value, Unit unit) {
    const auto equivalent = formulas::metric_equivalent(unit);
    if (!equivalent) return {};
    return " (" + plain_decimal(value.to_double() * equivalent->per_unit, significant_digits) + " " +
           std::string(equivalent->symbol) + ")";
}

std::string padded(std::string text, std::size_t width) {
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

std::string input_text(const InputValue& input, Unit unit) {
    const auto shown = [unit](Real value) { return with_unit(shown_number(value), unit); };
    switch (input.spread) {
        case Spread::fixed: return shown(input.nominal) + metric(input.nominal, unit);
        case Spread::range:
        case Spread::uniform:
            return std::string(uncertainty::spread_name(input.spread)) + " " + shown_number(input.low) + " to " +
                   shown(input.high) + ", nominal " + shown(input.nominal) + metric(input.nominal, unit);
        case Spread::normal:
            return "normal, mean " + shown(input.mean) + metric(input.mean, unit) + ", sd " + shown(input.sd) +
                   "; the range method takes mean ± 3 sd: " + shown_number(input.low) + " to " + shown(input.high);
        case Spread::triangular:
            return "triangular " + shown_number(input.low) + " to " + shown(input.high) + ", mode " +
                   shown(input.mode) + metric(input.mode, unit);
    }
    return {};
}

std::string inputs_where(const formulas::Calculation& calculation, const std::vector<Real>& at) {
    std::string text;
    for (std::size_t i = 0; i < at.size(); ++i) {
        if (!text.empty()) text += ", ";
        text.append(calculation.inputs()[i].name).append(" ").append(shown_number(at[i]));
    }
    return text;
}

// Bars of whole blocks and eighths, the longest histogram_width wide.
std::string histogram_text(const uncertainty::Histogram& histogram, Unit unit) {
    static constexpr std::array<std::string_view, 8> eighths = {"", "▏", "▎", "▍", "▌", "▋", "▊", "▉"};
    const std::size_t per_row = (histogram.counts.size() + histogram_rows - 1) / histogram_rows;
    std::vector<std::uint64_t> rows;
    for (std::size_t bin = 0; bin < histogram.counts.size(); bin += per_row) {
        std::uint64_t count = 0;
        for (std::size_t i = bin; i < std::min(bin + per_row, histogram.counts.size()); ++i) count += histogram.counts[i];
        rows.push_back(count);
    }
    const std::uint64_t tallest = std::max<std::uint64_t>(*std::max_element(rows.begin(), rows.end()), 1);
    const double low = histogram.low.to_double();
    const double step = (histogram.high.to_double() - low) / static_cast<double>(rows.size());
    std::string text;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const auto eighth_blocks = static_cast<std::size_t>(
            std::llround(static_cast<double>(rows[row]) / static_cast<double>(tallest) * histogram_width * 8));
        std::string bar;
        for (std::size_t i = 0; i < eighth_blocks / 8; ++i) bar += "█";
        bar += eighths[eighth_blocks % 8];
        const Real from = Real::rounded(low + step * static_cast<double>(row)).value().value_or(Real());
        text += "               " + padded(with_unit(shown_number(from), unit), 16) + "│" + bar + "\n";
    }
    return text;
}

std::string gum_text(const formulas::Calculation& calculation, const uncertainty::UncertaintyBudget& budget,
                     Unit unit) {
    std::string text = "  GUM          u = " + with_unit(figure(budget.u), unit) + ", U = " +
                       with_unit(figure(budget.expanded), unit) + " (k = 2)\n";
    text += "               " + padded("input", 14) + padded("u", 16) + padded("sensitivity", 16) + "share\n";
    for (std::size_t i = 0; i < budget.lines.size(); ++i) {
        const uncertainty::BudgetLine& line = budget.lines[i];
        text += "               " + padded(std::string(calculation.inputs()[i].name), 14) +
                padded(figure(line.standard_uncertainty), 16) + padded(figure(line.sensitivity), 16) +
                plain_decimal(std::round(line.share * 1000) / 10, 4) + " %\n";
    }
    return text;
}

std::string range_text(const formulas::Calculation& calculation, const uncertainty::ResultRange& range, Unit unit) {
    const std::string low = range.low ? shown_number(range.low->value) : "no lower bound";
    const std::string high = range.high ? with_unit(shown_number(range.high->value), unit) : "no upper bound";
    std::string text = "  Range        " + low + " to " + high + "\n";
    if (range.low) text += "               lowest at " + inputs_where(calculation, range.low->at) + "\n";
    if (range.high) text += "               highest at " + inputs_where(calculation, range.high->at) + "\n";
    if (range.partial) text += "               the calculation has no result for part of the inputs' range\n";
    return text;
}

std::string monte_carlo_text(const uncertainty::MonteCarloResult& result, const uncertainty::Prepared& prepared,
                             Unit unit) {
    std::string text = "  Monte Carlo  " + std::to_string(prepared.trials) + " trials, seed " +
                       std::to_string(prepared.seed) + ", " + std::to_string(result.failed) + " failed\n";
    if (!result.statistics) return text + "               no trial had a result\n";
    const auto& s = *result.statistics;
    const std::string percent = plain_decimal(prepared.coverage * 100, significant_digits);
    text += "               mean " + with_unit(figure(s.mean), unit) + ", sd " + with_unit(figure(s.sd), unit) + "\n";
    text += "               " + percent + " % interval " + shown_number(s.low) + " to " +
            with_unit(shown_number(s.high), unit) + " (probabilistically symmetric)\n";
    text += "               " + percent + " % interval " + shown_number(s.shortest_low) + " to " +
            with_unit(shown_number(s.shortest_high), unit) + " (shortest)\n";
    return text + histogram_text(s.histogram, unit);
}

std::string items_text(const std::vector<int>& items) {
    std::string text = items.size() == 1 ? "menu item " : "menu items ";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += " and ";
        text += std::to_string(items[i]);
    }
    return text;
}

}  // namespace

std::string calc_worksheet(const uncertainty::Analysis& analysis) {
    const uncertainty::Prepared& prepared = analysis.prepared;
    const formulas::Calculation& calculation = *prepared.calculation;
    std::string text = "korvanex calc " + std::string(prepared.command->name) + " (" + items_text(prepared.command->items) + ")\n\n";
    text += "Inputs\n";
    for (std::size_t i = 0; i < prepared.inputs.size(); ++i) {
        const formulas::InputFacts& input = calculation.inputs()[i];
        text += "  " + padded(std::string(input.name), 13) + input_text(prepared.inputs[i], input.unit) + "\n";
    }
    text += "\nFormulas, with the nominal values put in\n";
    for (const formulas::StepFacts& step : calculation.steps()) {
        text += "  " + step.formula->text() + ", where " + step.formula->legend() + "\n";
        text += "  " + step.formula->with_values(analysis.point.symbol_values(step), analysis.point[step.quantity]) + "\n";
    }
    const auto results = prepared.results();
    for (std::size_t r = 0; r < results.size(); ++r) {
        const formulas::StepFacts& step = *results[r];
        const Unit unit = step.formula->result().unit;
        const Real value = analysis.point[step.quantity];
        text += "\n" + std::string(step.name) + (formulas::facts(unit).symbol.empty() ? "" : " (" + std::string(formulas::facts(unit).symbol) + ")") + "\n";
        text += "  Point        " + with_unit(shown_number(value), unit) + metric(value, unit) + "\n";
        if (!prepared.uncertain()) continue;
        text += range_text(calculation, analysis.ranges[r], unit);
        if (analysis.budgets[r]) text += gum_text(calculation, *analysis.budgets[r], unit);
        else text += "  GUM          no sensitivities at the nominal values\n";
        if (r < analysis.monte_carlo.size()) text += monte_carlo_text(analysis.monte_carlo[r], prepared, unit);
    }
    return text;
}

std::string calculation_list() {
    std::string text = "The calculations of korvanex calc, with their inputs and results:\n";
    for (const formulas::CommandCalculation& command : formulas::command_calculations())
        text += "\n" + calculation_help(command);
    return text;
}

std::string calculation_help(const formulas::CommandCalculation& command) {
    std::string text = std::string(command.name) + " (" + items_text(command.items) + ")\n";
    for (std::size_t v = 0; v < command.variants.size(); ++v) {
        const formulas::CalculationVariant& variant = command.variants[v];
        text += "  inputs: ";
        for (std::size_t i = 0; i < variant.calculation->inputs().size(); ++i) {
            const formulas::InputFacts& input = variant.calculation->inputs()[i];
            if (i > 0) text += ", ";
            text += with_unit(std::string(input.name), input.unit);
        }
        if (variant.choice) text += std::string("; ") + std::string(*command.choice) + "=" + (*variant.choice ? "yes" : "no");
        text += "\n  results:";
        for (const formulas::StepFacts& step : variant.calculation->steps())
            if (!step.name.empty()) text += " " + with_unit(std::string(step.name), step.formula->result().unit);
        text += "\n";
        for (const formulas::StepFacts& step : variant.calculation->steps())
            text += "    " + step.formula->text() + ", where " + step.formula->legend() + "\n";
    }
    return text;
}

}  // namespace korvanex
