/*
 * Turns a request into a checked calculation, works out its point, and gathers the results that
 * come before Monte Carlo. The request's names select one variant of the command, and its texts
 * are then read into values in that variant's own input order, which the later steps rely on by
 * position. The point is worked at the nominal values, and ranges and budgets are added only if
 * some input is uncertain. A refused request or a failed point comes back as a message in a
 * variant, so callers must check which alternative they hold before going on.
 */
#include "uncertainty/analysis.h"

#include <algorithm>
#include <set>

#include "console/safe_text.h"
#include "formulas/failure.h"

namespace korvanex::uncertainty {

namespace {

using formulas::Calculation;
using formulas::CalculationVariant;
using formulas::CommandCalculation;

std::vector<std::string_view> names_of(const Calculation& calculation) {
    std::vector<std::string_view> names;
    for (const formulas::InputFacts& input : calculation.inputs()) names.push_back(input.name);
    return names;
}

bool has_input(const Calculation& calculation, std::string_view name) {
    const auto names = names_of(calculation);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Joins names as "'a', 'b' and 'c'"; an empty list gives an empty text.
std::string quoted_list(const std::vector<std::string_view>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text.append("'").append(names[i]).append("'");
    }
    return text;
}

// The union of the variants' inputs in the order they first appear, so a name shared by several
// variants is listed once. The choice comes last; it selects among variants and is read apart from
// the numeric inputs.
std::vector<std::string_view> every_input(const CommandCalculation& command) {
    std::vector<std::string_view> names;
    for (const CalculationVariant& variant : command.variants)
        for (const std::string_view name : names_of(*variant.calculation))
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    if (command.choice) names.push_back(*command.choice);
    return names;
}

// Takes a copy because it lowers the case in place. The cast to unsigned char is needed since
// std::tolower is undefined for negative char values other than EOF.
std::optional<bool> yes_or_no(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "yes") return true;
    if (text == "no") return false;
    return std::nullopt;
}

// The variant whose inputs are exactly those given, or why none is.
std::variant<const Calculation*, std::string> variant_for(const CommandCalculation& command,
                                                          const std::vector<std::string_view>& given,
                                                          std::optional<bool> choice) {
    std::vector<const Calculation*> holding;  // the variants that take every input given
    for (const CalculationVariant& variant : command.variants) {
        // A variant without a choice of its own stays open under either answer; the others must
        // match the answer given or, without one, the command's default.
        if (variant.choice && variant.choice != choice.value_or(command.choice_default)) continue;
        const bool takes_all = std::all_of(given.begin(), given.end(), [&](std::string_view name) {
            return has_input(*variant.calculation, name);
        });
        if (!takes_all) continue;
        // The names given are distinct, as prepare refuses repeats, so when the variant takes them
        // all an equal count means the two sets are the same.
        if (variant.calculation->inputs().size() == given.size()) return variant.calculation;
        holding.push_back(variant.calculation);
    }
    if (holding.empty()) {
        // Two of the inputs given belong to different variants.
        for (std::size_t a = 0; a < given.size(); ++a)
            for (std::size_t b = a + 1; b < given.size(); ++b) {
                // Looks through all variants, even those the choice has closed. A pair that fits
                // together only in a closed variant is therefore not called alternatives, and the
                // general message below is used if no other pair conflicts.
                const bool together = std::any_of(command.variants.begin(), command.variants.end(),
                                                  [&](const CalculationVariant& variant) {
                                                      return has_input(*variant.calculation, given[a]) &&
                                                             has_input(*variant.calculation, given[b]);
                                                  });
                if (!together)
                    return quoted_list({given[a], given[b]}) + " are alternatives: give one of them";
            }
        return std::string("these inputs make no calculation");
    }
    // Asks for as little as possible: the open variant with the fewest inputs, the first of them
    // on a tie. With no inputs given, every open variant that needs some is a candidate.
    const Calculation* fewest = *std::min_element(holding.begin(), holding.end(), [](auto* x, auto* y) {
        return x->inputs().size() < y->inputs().size();
    });
    std::vector<std::string_view> missing;
    for (const std::string_view name : names_of(*fewest))
        if (std::find(given.begin(), given.end(), name) == given.end()) missing.push_back(name);
    return (missing.size() == 1 ? "missing input " : "missing inputs ") + quoted_list(missing);
}

// The input is one the calculation knows; its value is as typed.
std::string value_problem(std::string_view name, std::string_view value, std::string_view problem) {
    return std::string(name) + " " + quoted_excerpt(value, '\'') + ": " + std::string(problem);
}

// Explains a point that worked without throwing but has no result. Inputs whose own nominal value
// the calculation refuses are named first, together; failing that, the first guarded quantity
// found in the order of the steps is named.
std::string zero_guard_message(const Prepared& prepared) {
    const Calculation& calculation = *prepared.calculation;
    std::vector<std::string_view> zero;
    for (std::size_t i = 0; i < calculation.inputs().size(); ++i)
        if (calculation.refuses(calculation.inputs()[i].quantity, prepared.inputs[i].nominal))
            zero.push_back(calculation.inputs()[i].name);
    if (!zero.empty()) return "no result: " + quoted_list(zero) + (zero.size() == 1 ? " must" : " must each") + " not be zero";
    for (const formulas::StepFacts& step : calculation.steps()) {
        // Prefers the name under which the user gave the quantity; a symbol that matches no input,
        // such as one from an earlier step, keeps the formula's own name.
        const auto name_of = [&](std::size_t symbol) -> std::string {
            for (const formulas::InputFacts& input : calculation.inputs())
                if (input.quantity == step.symbols[symbol]) return std::string(input.name);
            return std::string(step.formula->inputs()[symbol].name);
        };
        for (const std::string& guarded : step.formula->guarded(name_of))
            return "no result: " + guarded + " must not be zero";
    }
    return "no result";
}

}  // namespace

std::string unknown_calculation(std::string_view name) {
    return "unknown calculation " + quoted_excerpt(name, '\'') + " (korvanex calc --list names them)";
}

bool Prepared::uncertain() const {
    return std::any_of(inputs.begin(), inputs.end(), [](const InputValue& input) { return input.is_uncertain(); });
}

// The pointers refer to the calculation's own steps, so they hold only as long as it does. Steps
// without a name are left out.
std::vector<const formulas::StepFacts*> Prepared::results() const {
    std::vector<const formulas::StepFacts*> found;
    for (const formulas::StepFacts& step : calculation->steps())
        if (!step.name.empty()) found.push_back(&step);
    return found;
}

// Checks run from the general to the particular: the calculation, each input's name, the variant,
// then the values. The first problem ends the work and is returned as text, whereas plausibility
// warnings are collected and do not stop it.
std::variant<Prepared, std::string> prepare(const Request& request) {
    const CommandCalculation* command = formulas::command_calculation(request.calculation);
    if (command == nullptr) return unknown_calculation(request.calculation);
    const std::vector<std::string_view> known = every_input(*command);
    std::vector<std::string_view> given;
    std::optional<bool> choice;
    std::set<std::string_view> seen;
    for (const auto& [name, value] : request.inputs) {
        if (std::find(known.begin(), known.end(), name) == known.end())
            return "unknown input " + quoted_excerpt(name, '\'') + " of " + std::string(command->name) + " (its inputs: " +
                   quoted_list(known) + ")";
        // Stands before the choice is handled, so a choice given twice is refused too. The set
        // holds views of the request's strings, which outlive this call.
        if (!seen.insert(name).second) return "input '" + name + "' is given twice";
        if (command->choice && name == *command->choice) {
            choice = yes_or_no(value);
            if (!choice) return value_problem(name, value, "yes or no");
            // The choice must stay out of the names given: variant_for would look for it among the
            // calculation's inputs and count it with them.
            continue;
        }
        given.push_back(name);
    }
    auto variant = variant_for(*command, given, choice);
    if (auto* problem = std::get_if<std::string>(&variant)) return std::move(*problem);
    Prepared prepared;
    prepared.command = command;
    prepared.calculation = std::get<const Calculation*>(variant);
    prepared.trials = request.trials;
    prepared.seed = request.seed;
    prepared.coverage = request.coverage;
    // Follows the calculation's order, not the request's, because point_of and zero_guard_message
    // match values to inputs by position.
    for (const formulas::InputFacts& input : prepared.calculation->inputs()) {
        // The search cannot come up empty, since variant_for returned a calculation whose inputs
        // are exactly the names given; the result is therefore used without a check against the
        // end.
        const auto text = std::find_if(request.inputs.begin(), request.inputs.end(),
                                       [&](const auto& pair) { return pair.first == input.name; });
        ReadValue value = read_input_value(text->second, input.unit);
        if (auto* problem = std::get_if<std::string>(&value)) return value_problem(text->first, text->second, *problem);
        prepared.inputs.push_back(std::get<InputValue>(value));
        for (std::string& warning : plausibility_warnings(input.unit, prepared.inputs.back(), text->second))
            prepared.warnings.push_back({text->first, std::move(warning)});
    }
    return prepared;
}

// Two kinds of failure become a PointFailure here: a calculation that finishes without a result,
// and a RuntimeError thrown while it works.
std::variant<formulas::Worked, PointFailure> point_of(const Prepared& prepared) {
    std::vector<Real> nominal;
    for (const InputValue& input : prepared.inputs) nominal.push_back(input.nominal);
    try {
        formulas::Worked worked = prepared.calculation->work(nominal);
        if (!worked.has_result()) return PointFailure{zero_guard_message(prepared)};
        return worked;
    } catch (const RuntimeError& error) {
        // The screen's report, and what it does not say: why.
        const std::string reason = formulas::failure_reason(*prepared.calculation, nominal);
        return PointFailure{reason.empty() ? error.report() : error.report() + ": " + reason};
    }
}

namespace {

// Shared last step of both entry points below. Budgets are worked out only when some input is
// uncertain.
Analysis with_methods(const Prepared& prepared, formulas::Worked point, std::vector<ResultRange> found) {
    Analysis analysis{prepared, std::move(point), std::move(found), {}, {}};
    if (prepared.uncertain()) analysis.budgets = uncertainty_budgets(*prepared.calculation, prepared.inputs);
    return analysis;
}

}  // namespace

Analysis analysis_before_monte_carlo(const Prepared& prepared, formulas::Worked point) {
    if (!prepared.uncertain()) return with_methods(prepared, std::move(point), {});
    return with_methods(prepared, std::move(point), ranges(*prepared.calculation, prepared.inputs));
}

// Like analysis_before_monte_carlo, but returns nothing when the ranges cannot be had within the
// evaluation budget. With every input fixed no ranges are sought, so even a budget of zero gives
// an analysis.
std::optional<Analysis> analysis_before_monte_carlo_within(const Prepared& prepared, formulas::Worked point,
                                                           std::size_t evaluation_budget) {
    if (!prepared.uncertain()) return with_methods(prepared, std::move(point), {});
    std::optional<std::vector<ResultRange>> found = ranges_within(*prepared.calculation, prepared.inputs, evaluation_budget);
    // Leaving here also spares the work on the uncertainty budgets, which with_methods would do
    // next.
    if (!found) return std::nullopt;
    return with_methods(prepared, std::move(point), std::move(*found));
}

}  // namespace korvanex::uncertainty
