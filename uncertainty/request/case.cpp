/*
 * Turns a request's texts into a checked case, then works that case out step by step. prepare()
 * runs a one-shot reader that takes measurements, correlations and steps in that order and stops
 * at the first problem, which it returns as a refusal with its place. Values are kept in one list
 * and addressed by index everywhere: by the chain's sources, the correlations, the warnings and
 * the swings. The functions at the end feed a list of numbers in that same order through the
 * chain, passing the results of earlier steps on to later ones.
 */
#include "uncertainty/request/case.h"

#include <algorithm>
#include <cctype>

#include "console/joined.h"
#include "console/safe_text.h"
#include "formulas/failure.h"
#include "numbers/errors.h"
#include "uncertainty/methods/arithmetics.h"
#include "uncertainty/request/plausibility.h"

namespace korvanex::uncertainty {

namespace {

// The Real that goes into an input: a value converted to its unit, rounded
// once, as a value typed with its unit is.
std::optional<Real> converted(Real value, double factor) {
    // A factor of 1 returns the value untouched, so an exact Real is not passed through double and
    // rounded again. Otherwise the result is empty when the product does not fit a Real, which
    // work_points reports as an overflow and the plausibility check replaces with the unconverted
    // number.
    if (factor == 1) return value;
    return Real::rounded(value.to_double() * factor).value();
}

using formulas::Calculation;
using formulas::CalculationVariant;
using formulas::CommandCalculation;
using formulas::InputFacts;
using formulas::StepFacts;
using formulas::Unit;

// The names come in the calculation's input order. They are views, not copies, so they must not
// outlive the names they point at.
std::vector<std::string_view> names_of(const Calculation& calculation) {
    std::vector<std::string_view> names;
    for (const InputFacts& input : calculation.inputs()) names.push_back(input.name);
    return names;
}

bool has_input(const Calculation& calculation, std::string_view name) {
    const auto names = names_of(calculation);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Three names give "'a', 'b' and 'c'", two give "'a' and 'b'", and an empty list gives an empty
// text.
std::string quoted_list(const std::vector<std::string_view>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text.append("'").append(names[i]).append("'");
    }
    return text;
}

// The union over the variants, in the order first met, so that an unknown input can be told apart
// from one that merely belongs to another variant. The choice is added last, because it is
// accepted as an input although variant_for gets it separately.
std::vector<std::string_view> every_input(const CommandCalculation& command) {
    std::vector<std::string_view> names;
    for (const CalculationVariant& variant : command.variants)
        for (const std::string_view name : names_of(*variant.calculation))
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    if (command.choice) names.push_back(*command.choice);
    return names;
}

// The text is taken by value because it is lowered in place: "YES" and "Yes" count, "y" does not.
// The cast to unsigned char is needed because tolower is undefined for a negative char.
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
        // A variant tied to a yes or no is skipped unless it matches the answer given, or the
        // command's default when none was. A variant without a choice stays in the running either
        // way.
        if (variant.choice && variant.choice != choice.value_or(command.choice_default)) continue;
        const bool takes_all = std::all_of(given.begin(), given.end(), [&](std::string_view name) {
            return has_input(*variant.calculation, name);
        });
        if (!takes_all) continue;
        // Equal sizes prove equal sets here: variant_of has already refused duplicates, and
        // takes_all has shown that every given name is an input of this variant.
        if (variant.calculation->inputs().size() == given.size()) return variant.calculation;
        holding.push_back(variant.calculation);
    }
    if (holding.empty()) {
        // Two of the inputs given belong to different variants.
        for (std::size_t a = 0; a < given.size(); ++a)
            for (std::size_t b = a + 1; b < given.size(); ++b) {
                // The choice is left out of this test on purpose of the message: two inputs are
                // called alternatives when no variant at all takes both, whatever the yes or no.
                const bool together = std::any_of(command.variants.begin(), command.variants.end(),
                                                  [&](const CalculationVariant& variant) {
                                                      return has_input(*variant.calculation, given[a]) &&
                                                             has_input(*variant.calculation, given[b]);
                                                  });
                if (!together)
                    return joined({quoted_list({given[a], given[b]}), " are alternatives: give one of them"});
            }
        // Reached when any two of the inputs do go together in some variant but no variant still
        // in the running takes them all.
        return std::string("these inputs make no calculation");
    }
    // The closest variant is the one with the fewest inputs, the first listed on a tie. Given only
    // 'a', with variants {a, b, c} and {a, d} holding it, the message is "missing input 'd'" and
    // not "missing inputs 'b' and 'c'". The list is not empty at this point, so the iterator can
    // be dereferenced.
    const Calculation* fewest = *std::min_element(holding.begin(), holding.end(), [](auto* x, auto* y) {
        return x->inputs().size() < y->inputs().size();
    });
    // At least one name ends up here: the variant takes all the given inputs, and one of equal
    // size would already have been returned above.
    std::vector<std::string_view> missing;
    for (const std::string_view name : names_of(*fewest))
        if (std::find(given.begin(), given.end(), name) == given.end()) missing.push_back(name);
    return (missing.size() == 1 ? "missing input " : "missing inputs ") + quoted_list(missing);
}

// Explains a calculation that gave no result, looking first for inputs the calculation itself
// refuses and then for a guarded expression inside its steps. The inputs must be in the
// calculation's order and already converted to its units, since they are matched by position.
std::string zero_guard_message(const Calculation& calculation, const std::vector<Real>& inputs) {
    std::vector<std::string_view> zero;
    for (std::size_t i = 0; i < calculation.inputs().size(); ++i)
        if (calculation.refuses(calculation.inputs()[i].quantity, inputs[i])) zero.push_back(calculation.inputs()[i].name);
    // All refused inputs are named together: "no result: 'a' must not be zero" for one, "no
    // result: 'a' and 'b' must each not be zero" for two.
    if (!zero.empty())
        return joined({"no result: ", quoted_list(zero), zero.size() == 1 ? " must" : " must each", " not be zero"});
    for (const StepFacts& step : calculation.steps()) {
        // A formula knows its symbols by position. One that stands for an input of the calculation
        // is given the name the user typed; one that stands for something else, such as an
        // intermediate quantity, falls back on the formula's own name for it.
        const auto name_of = [&](std::size_t symbol) -> std::string {
            for (const InputFacts& input : calculation.inputs())
                if (input.quantity == step.symbols[symbol]) return std::string(input.name);
            return std::string(step.formula->inputs()[symbol].name);
        };
        // The loop returns on its first turn, so the message names the first guarded expression of
        // the first step that has one.
        for (const std::string& guarded : step.formula->guarded(name_of)) return joined({"no result: ", guarded, " must not be zero"});
    }
    return "no result";
}

// Step numbers in places count from 0, so the second step is "steps[1]".
std::string step_place(std::size_t step) { return joined({"steps[", std::to_string(step), "]"}); }
std::string input_place(std::size_t step, std::string_view input) {
    return joined({step_place(step), ".inputs.", place_name(input)});
}

// What `korvanex calc` names before a value's problem: the input and the
// value as typed, "drag '.8..0.65': ".
std::string value_argument(std::string_view name, std::string_view value) {
    return joined({name, " ", quoted_excerpt(value, '\''), ": "});
}

// What a value in a unit is, for a message: "a length (ft)", "a drag factor".
std::string kind_of(const UnitName& unit) {
    // Measure::number breaks out of the switch to the shared return, which also serves as the
    // answer for a value outside the enumeration.
    const auto kind = [&unit]() -> std::string_view {
        switch (unit.measure) {
            case formulas::Measure::length: return "a length";
            case formulas::Measure::speed: return "a speed";
            case formulas::Measure::weight: return "a weight";
            case formulas::Measure::number: break;
        }
        return "a number";
    };
    return joined({kind(), " (", unit.shown, ")"});
}

// Units that can be written after a value are described through their UnitName. The switch covers
// those that have none, and its default calls whatever is left a drag factor, so a new unit
// without a UnitName needs a case of its own here.
std::string kind_of(Unit unit) {
    if (const UnitName* own = unit_of(unit)) return kind_of(*own);
    switch (unit) {
        case Unit::percent: return "a grade";
        case Unit::energy_factor: return "an energy factor";
        case Unit::foot_pounds: return "an energy (ft-lb)";
        default: return "a drag factor";
    }
}

// The same unit, whichever way the screens spell it.
Unit plain(Unit unit) { return unit == Unit::mph_abbreviated ? Unit::mph : unit; }

// The factor that takes a value in `from` (none: a number without a unit, of
// the calculations' unit `bare`) into an input in `to`, or why it cannot go
// there.
std::variant<double, std::string> factor_into(const UnitName* from, Unit bare, Unit to, std::string_view what,
                                              std::string_view input) {
    // Null when the input's unit has no written form, as for a grade. Such an input can take a
    // bare number of the same kind but nothing that carries a unit.
    const UnitName* into = unit_of(to);
    const auto refused = [&](const std::string& kind) {
        return joined({what, " is ", kind, ", but '", input, "' takes ", kind_of(to)});
    };
    // A bare number is not converted: it fits an input of its own unit with factor 1, or is
    // refused. Both sides go through plain(), so the two spellings of mph count as one unit.
    if (from == nullptr) {
        if (plain(bare) != plain(to)) return refused(kind_of(bare));
        return 1.0;
    }
    // Only the measure has to agree, so a length in one unit goes into an input in another with
    // the factor between them, while a speed into a length is refused.
    if (into == nullptr || into->measure != from->measure) return refused(kind_of(*from));
    return conversion_factor(*from, *into);
}

// What the reading of one step found, for the chain.
struct ReadStep {
    CaseStep step;
    std::vector<Chain::Source> sources;
};

// Builds the case in prepared_ while reading. units_ and typed_ run parallel to prepared_.values,
// so whatever adds a value must add to all three, or the indices no longer point at the same
// value.
class CaseReader {
public:
    explicit CaseReader(const Request& request) : request_(request) {}

    // Runs once per reader, since it ends by moving prepared_ out. Each part relies on those
    // before it: correlations and steps look measurements up by name, the chain needs the complete
    // list of values, and the warnings need the chain.
    std::variant<Case, Refusal> read() {
        // The rule of both editions; a reference it refuses is never cut down here.
        if (auto problem = check_case_reference(request_.reference).problem) return refused("case", {*problem});
        if (auto refusal = read_measurements()) return *refusal;
        // The correlations hang on the measurements alone: checked before
        // any step, they are checked for the page's form while its steps
        // are still being filled in.
        if (auto refusal = read_correlations()) return *refusal;
        if (request_.steps.empty()) return refused("steps", {"a case needs at least one step"});
        std::vector<ReadStep> steps;
        for (std::size_t s = 0; s < request_.steps.size(); ++s) {
            // The steps read so far go in with it, because a step may take their results.
            auto step = read_step(s, steps);
            if (auto* refusal = std::get_if<Refusal>(&step)) return std::move(*refusal);
            steps.push_back(std::move(std::get<ReadStep>(step)));
        }
        // The chain is made only now because its size must count the steps' own values too, and
        // those are appended while the steps are read. The indices in the sources stay right, as
        // values are only ever appended.
        prepared_.chain = Chain(prepared_.values.size());
        // Adding the steps in request order makes link s belong to step s, which results_of and
        // work_points rely on.
        for (std::size_t s = 0; s < steps.size(); ++s) {
            prepared_.chain.add(*steps[s].step.calculation, std::move(steps[s].sources));
            // The limit is put on each step by itself and not on the case, which may hold more
            // than max_inputs values in all as long as no single step depends on too many.
            const std::size_t depends_on = prepared_.chain.links().back().values.size();
            if (depends_on > max_inputs)
                return refused(step_place(s), {"its results depend on ", std::to_string(depends_on), " values, more than the ",
                                               std::to_string(max_inputs), " that can be worked out together"});
            prepared_.steps.push_back(std::move(steps[s].step));
        }
        // Warnings follow the order of the values: for each, first that it is unused, then what
        // the plausibility rules say. A step's own value is born with its step in used_by, so the
        // first kind is about measurements alone.
        for (std::size_t v = 0; v < prepared_.values.size(); ++v) {
            const CaseValue& value = prepared_.values[v];
            if (value.measurement && value.used_by.empty())
                prepared_.warnings.push_back({v, joined({"measurement '", value.name, "' is used by no step"})});
            for (std::string& warning : plausibility_warnings_of(v))
                prepared_.warnings.push_back({v, std::move(warning)});
        }
        prepared_.reference = request_.reference;
        prepared_.notes = request_.notes;
        // Copies just the RunSettings part of the request into that part of the case, so a setting
        // added to that struct is carried over without a change here.
        static_cast<RunSettings&>(prepared_) = request_;
        // The explicit move is needed because prepared_ is a member: returned by name it would be
        // copied.
        return std::move(prepared_);
    }

private:
    std::optional<Refusal> read_measurements() {
        for (const MeasurementRequest& measurement : request_.measurements) {
            const std::string place = joined({"measurements.", place_name(measurement.name)});
            if (!is_case_name(measurement.name)) return refused(place, {name_rule});
            // The lookup sees only the measurements stored so far, so it is the second of two
            // equal names that is refused.
            if (measurement_index(measurement.name)) return refused(place, {"the name is given twice"});
            auto read = read_written_value(measurement.value);
            if (auto* problem = std::get_if<std::string>(&read)) return refused(joined({place, ".value"}), {*problem});
            const WrittenValue& written = std::get<WrittenValue>(read);
            CaseValue value{measurement.name, written.value, written.unit == nullptr ? "" : written.unit->shown,
                            std::nullopt, measurement.source, true, {}, {}};
            typed_.push_back(measurement.value);
            // Stays empty for a unit that can be written but is not one the calculations work in;
            // the value then keeps just its symbol.
            if (written.unit != nullptr) value.in = calculations_unit(*written.unit);
            prepared_.values.push_back(std::move(value));
            units_.push_back({written.unit, std::nullopt});
        }
        return std::nullopt;
    }

    // The calculations' unit that is this one, if any.
    static std::optional<Unit> calculations_unit(const UnitName& unit) {
        // Compares addresses, not contents, so it depends on both pointers leading to the same
        // UnitName object.
        for (const Unit own : {Unit::feet, Unit::mph, Unit::feet_per_second, Unit::pounds})
            if (unit_of(own) == &unit) return own;
        return std::nullopt;
    }

    // Gives the index into prepared_.values, which is what the chain and the correlations store.
    // The measurement flag is tested because the same list also holds the steps' own values.
    std::optional<std::size_t> measurement_index(std::string_view name) const {
        for (std::size_t i = 0; i < prepared_.values.size(); ++i)
            if (prepared_.values[i].measurement && prepared_.values[i].name == name) return i;
        return std::nullopt;
    }

    // Checks the name, finds the calculation, lets variant_of settle which variant is meant, and
    // then reads its inputs one by one. Reading has side effects: own values are appended to the
    // case, and measurements record who uses them.
    std::variant<ReadStep, Refusal> read_step(std::size_t s, const std::vector<ReadStep>& earlier) {
        const StepRequest& given = request_.steps[s];
        const std::string name_place = joined({step_place(s), ".name"});
        if (!is_case_name(given.name)) return refused(name_place, {name_rule});
        // Measurements and steps share one set of names, so what follows an @ cannot mean two
        // things.
        if (measurement_index(given.name)) return refused(name_place, {"'", given.name, "' names a measurement too"});
        for (const ReadStep& step : earlier)
            if (step.step.name == given.name) return refused(name_place, {"the name '", given.name, "' is given twice"});
        const CommandCalculation* command = formulas::command_calculation(given.calculation);
        if (command == nullptr) return refused(joined({step_place(s), ".calculation"}), {unknown_calculation(given.calculation)});
        auto variant = variant_of(s, *command);
        if (auto* refusal = std::get_if<Refusal>(&variant)) return std::move(*refusal);
        ReadStep read{{given.name, command, std::get<const Calculation*>(variant), {}}, {}};
        // Goes through the calculation's inputs and not the request's, so sources and inputs end
        // up in the calculation's order however the user listed them. The search needs no check
        // for a miss: variant_of succeeds only when the given names are exactly these.
        for (const InputFacts& input : read.step.calculation->inputs()) {
            const auto text = std::find_if(given.inputs.begin(), given.inputs.end(),
                                           [&](const auto& pair) { return pair.first == input.name; });
            // A leading @ alone decides between a reference and a value.
            auto source = text->second.starts_with('@') ? referred(s, input, text->second, earlier)
                                                        : own_value(s, input, text->second);
            if (auto* refusal = std::get_if<Refusal>(&source)) return std::move(*refusal);
            const auto& [from, own] = std::get<std::pair<Chain::Source, std::optional<std::size_t>>>(source);
            read.sources.push_back(from);
            // An own value is recorded by its index, a reference by its text as typed, which
            // work_points later quotes when the conversion overflows.
            read.step.inputs.push_back({own, own ? std::string() : text->second});
        }
        return read;
    }

    // The variant of the calculation that the step's inputs name.
    std::variant<const Calculation*, Refusal> variant_of(std::size_t s, const CommandCalculation& command) const {
        // Refuses unknown and repeated names before variant_for runs, which needs a list without
        // duplicates for its comparison of sizes.
        const std::vector<std::string_view> known = every_input(command);
        std::vector<std::string_view> given;
        std::optional<bool> choice;
        std::vector<std::string_view> seen;  // only known inputs: a few
        for (const auto& [name, value] : request_.steps[s].inputs) {
            if (std::find(known.begin(), known.end(), name) == known.end())
                return refused(input_place(s, name), {"unknown input ", quoted_excerpt(name, '\''), " of ", command.name,
                                                      " (its inputs: ", quoted_list(known), ")"});
            if (std::find(seen.begin(), seen.end(), name) != seen.end())
                return refused(input_place(s, name), {"input '", name, "' is given twice"});
            seen.push_back(name);
            // The choice is taken out of the list and handed over separately, since counting it as
            // an input would upset the exact match in variant_for.
            if (command.choice && name == *command.choice) {
                choice = yes_or_no(value);
                if (!choice) return Refusal{input_place(s, name), "yes or no", value_argument(name, value)};
                continue;
            }
            given.push_back(name);
        }
        auto variant = variant_for(command, given, choice);
        if (auto* problem = std::get_if<std::string>(&variant)) return refused(joined({step_place(s), ".inputs"}), {*problem});
        return std::get<const Calculation*>(variant);
    }

    using Source = std::pair<Chain::Source, std::optional<std::size_t>>;

    // Appends a new value to the case and returns its index twice: as the chain's source, and as
    // the mark that the step owns it.
    std::variant<Source, Refusal> own_value(std::size_t s, const InputFacts& input, const std::string& text) {
        const std::string place = input_place(s, input.name);
        const std::string argument = value_argument(input.name, text);
        ReadValue value = read_input_value(text, input.unit);
        if (auto* problem = std::get_if<std::string>(&value)) {
            // A measurement's name where a value goes: references need their @.
            const std::string hint = measurement_index(text) ? joined({" (the measurement is @", text, ")"}) : "";
            return Refusal{place, joined({*problem, hint}), argument};
        }
        // The name has a dot in it, as in "calc.drag", which is_case_name does not allow, so it
        // cannot clash with a measurement's name. The step is entered in used_by at once, as no
        // other step can refer to this value.
        prepared_.values.push_back({joined({request_.steps[s].name, ".", input.name}), std::get<InputValue>(value),
                                    formulas::facts(input.unit).symbol, input.unit, "", false, {s}, input.name});
        typed_.push_back(text);
        units_.push_back({unit_of(input.unit), input.unit});
        return Source{Chain::Source::value(prepared_.values.size() - 1), prepared_.values.size() - 1};
    }

    // Resolves @MEASUREMENT or @STEP.RESULT. No value is added to the case, so the second half of
    // the returned pair is empty.
    std::variant<Source, Refusal> referred(std::size_t s, const InputFacts& input, const std::string& text,
                                           const std::vector<ReadStep>& earlier) {
        const std::string place = input_place(s, input.name);
        const std::string name = text.substr(1);
        // The first dot is the border, because names of measurements and steps have none:
        // "@first.speed" splits into "first" and "speed".
        const std::size_t dot = name.find('.');
        if (dot == std::string::npos) {
            const auto index = measurement_index(name);
            if (!index) {
                // Looks through the whole request, so a step that comes later also gets the
                // message about giving one of its results.
                const bool a_step = std::any_of(request_.steps.begin(), request_.steps.end(),
                                                [&](const StepRequest& step) { return step.name == name; });
                if (a_step) return refused(place, {text, " is a step: give one of its results, @", name, ".RESULT"});
                return refused(place, {"no measurement ", quoted_excerpt(name, '\'')});
            }
            return measured(s, input, *index, text);
        }
        const std::string step_name = name.substr(0, dot);
        const std::string result_name = name.substr(dot + 1);
        // Searches all requested steps and not just the earlier ones, so that an unknown step, the
        // step itself and a later step are each refused in their own words.
        const auto found = std::find_if(request_.steps.begin(), request_.steps.end(),
                                        [&](const StepRequest& step) { return step.name == step_name; });
        if (found == request_.steps.end()) return refused(place, {"no step ", quoted_excerpt(step_name, '\'')});
        const auto at = static_cast<std::size_t>(found - request_.steps.begin());
        if (at == s) return refused(place, {"a step cannot take a result of its own"});
        if (at > s)
            return refused(place, {"'", step_name, "' (", step_place(at), ") comes later: a step takes the results of earlier steps only"});
        // Past the two checks above, at is less than s, and earlier holds exactly the steps before
        // s, so the index is in range.
        const CaseStep& from = earlier[at].step;
        std::vector<std::string_view> results;
        for (const StepFacts& step : from.calculation->steps()) {
            // A step of the calculation without a name cannot be referred to, and is left out of
            // the list of results in the refusal as well.
            if (step.name.empty()) continue;
            results.push_back(step.name);
            if (step.name != result_name) continue;
            // A result arrives in its formula's unit, so it is converted like a measurement: a
            // result in a unit of the same measure fits, one of another measure is refused.
            auto factor = factor_into(unit_of(step.formula->result().unit), step.formula->result().unit, input.unit, text, input.name);
            if (auto* problem = std::get_if<std::string>(&factor)) return refused(place, {*problem});
            return Source{Chain::Source::result(at, step.quantity, std::get<double>(factor)), std::nullopt};
        }
        return refused(place, {"no result ", quoted_excerpt(result_name, '\''), " of '", step_name, "' (its results: ", quoted_list(results), ")"});
    }

    // Connects a measurement to an input, and on the way may settle the measurement's unit and
    // adds the step to its users.
    std::variant<Source, Refusal> measured(std::size_t s, const InputFacts& input, std::size_t index, const std::string& text) {
        const std::string place = input_place(s, input.name);
        CaseValue& value = prepared_.values[index];
        MeasurementUnit& unit = units_[index];
        // A measurement without a unit takes that of the inputs it feeds, which must agree.
        if (unit.written == nullptr && !unit.taken) {
            // The first input fed decides. A bare 0.7 first used as a drag factor is a drag factor
            // from then on, and a later step that feeds it to a speed is refused. The order of the
            // steps therefore decides which of the two uses is reported.
            unit.taken = input.unit;
            value.unit = formulas::facts(input.unit).symbol;
            if (unit_of(input.unit) != nullptr) value.in = input.unit;
        }
        // The bare unit matters only to a measurement written without one, and by now that has
        // been taken; the fallback is there for measurements with a written unit, where
        // factor_into does not look at it.
        auto factor = factor_into(unit.written, unit.taken.value_or(input.unit), input.unit, text, input.name);
        if (auto* problem = std::get_if<std::string>(&factor)) {
            if (unit.written == nullptr) *problem += " (a measurement without a unit is in the unit of the inputs it feeds)";
            return refused(place, {*problem});
        }
        // A step can take the same measurement for two of its inputs; it is still listed once.
        if (std::find(value.used_by.begin(), value.used_by.end(), s) == value.used_by.end()) value.used_by.push_back(s);
        return Source{Chain::Source::value(index, std::get<double>(factor)), std::nullopt};
    }

    // Turns pairs of names into pairs of value indices, checks each pair, then checks the whole
    // set together. It has to run after the measurements are read and needs nothing from the
    // steps.
    std::optional<Refusal> read_correlations() {
        for (std::size_t c = 0; c < request_.correlations.size(); ++c) {
            const CorrelationRequest& given = request_.correlations[c];
            const std::string place = joined({"correlations[", std::to_string(c), "]"});
            const std::string between = joined({place, ".between"});
            std::size_t pair[2] = {0, 0};
            const std::string* names[2] = {&given.first, &given.second};
            for (std::size_t i = 0; i < 2; ++i) {
                const auto index = measurement_index(*names[i]);
                if (!index) return refused(between, {"no measurement ", quoted_excerpt(*names[i], '\'')});
                const InputValue& value = prepared_.values[*index].value;
                if (value.spread != Spread::normal)
                    return refused(between,
                                   {"'", *names[i], "' is ", spread_name(value.spread), ": only normal measurements are correlated"});
                pair[i] = *index;
            }
            // Compares indices, which is enough because measurement names are unique.
            if (pair[0] == pair[1]) return refused(between, {"a measurement is not correlated with itself"});
            // Written as a negated range so that a NaN, for which every comparison is false, is
            // refused too. Exactly -1 and 1 are refused as well.
            if (!(given.coefficient > -1 && given.coefficient < 1))
                return refused(joined({place, ".r"}), {"must lie between -1 and 1"});
            // minmax puts both pairs in the same order, so a correlation of a with b and one of b
            // with a count as the same.
            for (const Correlation& before : prepared_.correlations)
                if (std::minmax(before.first, before.second) == std::minmax(pair[0], pair[1]))
                    return refused(place, {"the correlation of '", given.first, "' and '", given.second, "' is given twice"});
            prepared_.correlations.push_back({pair[0], pair[1], given.coefficient});
        }
        // Coefficients can each be in range and still contradict one another. With 0.9 for a and
        // b, 0.9 for b and c and -0.9 for a and c, the determinant is 1 - 1.458 - 2.43 = -2.888,
        // so the matrix is not positive definite and the values involved are named.
        auto rows = correlated_rows(prepared_.correlations);
        if (auto* problem = std::get_if<NotPositiveDefinite>(&rows)) {
            std::vector<std::string_view> names;
            for (const std::size_t value : problem->values) names.push_back(prepared_.values[value].name);
            return refused("correlations", {"the correlations of ", quoted_list(names),
                                            " cannot hold together: their matrix is not positive definite"});
        }
        prepared_.correlated = std::get<std::vector<CorrelatedRow>>(std::move(rows));
        return std::nullopt;
    }

    // The wording of what is_case_name checks; the two have to change together.
    static constexpr std::string_view name_rule = "a name is letters, digits, - and _, starting with a letter";

    // A measurement's unit as written, or the unit of the inputs a
    // measurement without one feeds, once one does.
    struct MeasurementUnit {
        const UnitName* written;
        std::optional<Unit> taken;
    };

    // What the plausibility rules say of value v, in the unit of the first
    // input it feeds, converted as it goes in.
    std::vector<std::string> plausibility_warnings_of(std::size_t v) const {
        // Links are searched in step order and the first that takes the value directly settles it,
        // so a measurement used by several steps is judged once, in one unit, and not warned about
        // for each use.
        for (const Chain::Link& link : prepared_.chain.links())
            for (std::size_t i = 0; i < link.inputs.size(); ++i) {
                const Chain::Source& source = link.inputs[i];
                if (!source.from_value || source.index != v) continue;
                const auto in = [&source](Real number) { return converted(number, source.factor).value_or(number); };
                // A copy, so the conversion for the check leaves the case's own value in its own
                // unit.
                InputValue value = prepared_.values[v].value;
                // All six numbers are converted, whichever of them the spread uses, so that the
                // rules do not compare numbers in different units. One too large after conversion
                // stays as it was.
                for (Real* number : {&value.nominal, &value.low, &value.high, &value.mean, &value.sd, &value.mode})
                    *number = in(*number);
                return plausibility_warnings(link.calculation->inputs()[i].unit, value, typed_[v]);
            }
        // No step takes the value, so there is no input unit to judge it in.
        return plausibility_warnings(std::nullopt, prepared_.values[v].value, typed_[v]);
    }

    // Held by reference: the request has to outlive the reader, which prepare() ensures by
    // finishing within one expression.
    const Request& request_;
    Case prepared_;
    std::vector<MeasurementUnit> units_;  // for each value
    // Kept because a CaseValue holds the value as read, while the plausibility warnings are given
    // the text as well.
    std::vector<std::string> typed_;       // each value's text as given
};

}  // namespace

// Without a place the reason stands alone, with no stray colon before it.
std::string case_message(const Refusal& refusal) {
    return refusal.place.empty() ? refusal.why : refusal.place + ": " + refusal.why;
}

std::string calc_message(const Refusal& refusal) { return refusal.argument + refusal.why; }

// The pieces are views, often of temporaries such as a to_string result. They are joined before
// the call returns, while those temporaries still live; storing the list instead would leave it
// dangling.
Refusal refused(std::string_view place, std::initializer_list<std::string_view> why) {
    return Refusal{std::string(place), joined(why), {}};
}

std::string place_name(std::string_view name) { return is_case_name(name) ? std::string(name) : quoted_excerpt(name, '\''); }

// Compares against explicit ranges, so the answer does not change with the locale as isalpha
// could. "skid-1" passes; "1st", "a.b" and the empty name do not. The missing dot is what lets
// referred() split @STEP.RESULT at the first one.
bool is_case_name(std::string_view name) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (name.empty() || !letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_'; });
}

// A measurement no step takes is passed over, since its spread cannot reach a result.
bool Case::uncertain() const {
    return std::any_of(values.begin(), values.end(),
                       [](const CaseValue& value) { return !value.used_by.empty() && value.value.is_uncertain(); });
}

// Keeps the order of values, so position i here is still value i of the case.
std::vector<InputValue> Case::input_values() const {
    std::vector<InputValue> found;
    for (const CaseValue& value : values) found.push_back(value.value);
    return found;
}

// Compares link with step directly, which works because the reader adds one link for each step in
// order.
std::vector<std::size_t> Case::results_of(std::size_t step) const {
    std::vector<std::size_t> found;
    for (std::size_t r = 0; r < chain.results().size(); ++r)
        if (chain.results()[r].link == step) found.push_back(r);
    return found;
}

// A new reader for each call, because reading empties it.
std::variant<Case, Refusal> prepare(const Request& request) { return CaseReader(request).read(); }

// There are no measurements and just one step, so an input that starts with @ has nothing it could
// refer to and is refused by prepare().
Request one_calculation(std::string calculation, std::vector<std::pair<std::string, std::string>> inputs) {
    Request request;
    request.given = Given::calculation;
    request.steps.push_back({std::string(calculation_step), std::move(calculation), std::move(inputs)});
    return request;
}

std::string unknown_calculation(std::string_view name) {
    return "unknown calculation " + quoted_excerpt(name, '\'') + " (korvanex calc --list names them)";
}

std::string case_message(const StepFailure& failure) {
    return step_place(failure.step) + " " + failure.name + ": " + failure.message;
}

// The nominal values in the order of the case, which is how the chain's sources index them.
std::variant<std::vector<formulas::Worked>, StepFailure> points_of(const Case& prepared) {
    std::vector<Real> nominal;
    for (const CaseValue& value : prepared.values) nominal.push_back(value.value.nominal);
    return points_at(prepared, nominal);
}

namespace {

// Each step in turn into `points`, up to the first that has no result.
std::optional<StepFailure> work_points(const Case& prepared, const std::vector<Real>& values,
                                       std::vector<formulas::Worked>& points) {
    // On a failure points keeps the steps already worked out, so its size is then the index of the
    // failed step. points_at drops them, while one_at_a_time uses them.
    for (std::size_t s = 0; s < prepared.steps.size(); ++s) {
        const Chain::Link& link = prepared.chain.links()[s];
        const Calculation& calculation = *link.calculation;
        std::vector<Real> inputs;
        for (std::size_t i = 0; i < link.inputs.size(); ++i) {
            const Chain::Source& source = link.inputs[i];
            // The source's index has two meanings: a value of the case, or an earlier step whose
            // chosen quantity is taken. That step is already in points, because the reader refuses
            // references to the step itself or to later ones.
            const Real value = source.from_value ? values[source.index] : points[source.index][source.quantity];
            const std::optional<Real> taken = converted(value, source.factor);
            if (!taken)
                return StepFailure{s, prepared.steps[s].name,
                                   prepared.steps[s].inputs[i].from + " into '" + std::string(calculation.inputs()[i].name) +
                                       "': too large: Overflow"};
            inputs.push_back(*taken);
        }
        // A calculation can fail in two ways: it returns without a result when a zero guard stops
        // it, or it throws a RuntimeError. Both become a StepFailure for this step, and neither
        // adds to points.
        try {
            formulas::Worked worked = calculation.work(inputs);
            if (!worked.has_result()) return StepFailure{s, prepared.steps[s].name, zero_guard_message(calculation, inputs)};
            points.push_back(std::move(worked));
        } catch (const RuntimeError& error) {
            // The screen's report, and what it does not say: why.
            const std::string reason = formulas::failure_reason(calculation, inputs);
            // The report stands alone when no reason can be found, so that no colon is left
            // hanging at its end.
            return StepFailure{s, prepared.steps[s].name, reason.empty() ? error.report() : error.report() + ": " + reason};
        }
    }
    return std::nullopt;
}

}  // namespace

// Expects one number for each value of the case, in the same order and in each value's own unit;
// the conversion to an input's unit happens on the way in.
std::variant<std::vector<formulas::Worked>, StepFailure> points_at(const Case& prepared, const std::vector<Real>& values) {
    std::vector<formulas::Worked> points;
    if (auto failure = work_points(prepared, values, points)) return std::move(*failure);
    return points;
}

// Hands the swinging of the values to the overload for plain input values and gives it a function
// that works the whole chain out once for a set of numbers, returning an entry for each result.
std::vector<std::vector<Swing>> one_at_a_time(const Case& prepared) {
    const auto results = prepared.chain.results();
    std::vector<std::vector<Swing>> swings =
        one_at_a_time(prepared.input_values(), results.size(), [&](const std::vector<Real>& values) {
            // The results of the steps worked out before one that has none.
            std::vector<formulas::Worked> points;
            (void)work_points(prepared, values, points);
            // Entries start empty and stay so for steps that were not reached. If the second of
            // three steps fails, points has size 1: the results of link 0 are filled in, those of
            // links 1 and 2 are not, and a failure late in the chain does not cost the earlier
            // results their swings.
            std::vector<std::optional<Real>> at(results.size());
            for (std::size_t r = 0; r < results.size(); ++r)
                if (results[r].link < points.size()) at[r] = points[results[r].link][results[r].step->quantity];
            return at;
        });
    // A value the result does not depend on moves it not at all.
    for (std::size_t r = 0; r < results.size(); ++r) {
        // The list belongs to the link, so all results of one step are filtered by the same
        // values, even where one of them uses fewer.
        const std::vector<std::size_t>& depends_on = prepared.chain.links()[results[r].link].values;
        std::erase_if(swings[r], [&](const Swing& swing) {
            return std::find(depends_on.begin(), depends_on.end(), swing.input) == depends_on.end();
        });
    }
    return swings;
}

}  // namespace korvanex::uncertainty
