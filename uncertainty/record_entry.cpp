/*
 * Writes a finished calculation as labelled lines of plain text. The lines are built from
 * shown_json and not from the analysis itself, so the figures arrive as text, already rounded and
 * with their units. record_entry_body goes through inputs, warnings, steps and results in that
 * order, and add_methods adds the uncertainty lines to a result that has them.
 */
#include "uncertainty/record_entry.h"

#include "uncertainty/report_text.h"

namespace korvanex::uncertainty {

namespace {

std::string text_of(const Json& json) { return json.get<std::string>(); }

void add(std::string& body, std::string_view label, const std::string& text) {
    body.append(label).append(": ").append(text).append("\n");
}

std::string budget_text(const Json& gum) {
    std::string text;
    for (const auto& line : gum["budget"]) {
        if (!text.empty()) text += "; ";
        text += text_of(line["input"]) + " u " + text_of(line["u"]) + ", sensitivity " + text_of(line["sensitivity"]) +
                ", share " + text_of(line["share"]);
    }
    return text;
}

void add_methods(std::string& body, const std::string& name, const Json& result) {
    const Json& range = result["range"];
    std::string where;
    // An empty text means the range has no such end, so there is no place to name.
    if (!text_of(range["lowest_at"]).empty()) where += "; lowest at " + text_of(range["lowest_at"]);
    if (!text_of(range["highest_at"]).empty()) where += "; highest at " + text_of(range["highest_at"]);
    if (range["partial"].get<bool>()) where += "; the calculation has no result for part of the inputs' range";
    add(body, "Range", name + " = " + text_of(range["text"]) + where);
    const Json& gum = result["gum"];
    // The key is there but null when there is no budget, and its fields must not be read then.
    if (gum.is_null()) {
        add(body, "GUM", name + ": no sensitivities at the nominal values");
    } else {
        add(body, "GUM", name + " u = " + text_of(gum["u"]) + ", U = " + text_of(gum["U"]) + " (k = 2)");
        add(body, "GUM budget", name + ": " + budget_text(gum));
    }
    // The analysis may have the range and GUM without a Monte Carlo run.
    if (!result.contains("monte_carlo")) return;
    const Json& monte_carlo = result["monte_carlo"];
    std::string text = name + ": " + text_of(monte_carlo["heading"]);
    // The heading, with the number of failed trials, is there even if no trial gave a value; the
    // mean and intervals are not.
    if (monte_carlo.contains("mean")) {
        const std::string coverage = text_of(monte_carlo["coverage"]);
        text += "; mean " + text_of(monte_carlo["mean"]) + ", sd " + text_of(monte_carlo["sd"]) + "; " + coverage +
                " interval " + text_of(monte_carlo["interval"]) + " (probabilistically symmetric), " +
                text_of(monte_carlo["shortest"]) + " (shortest)";
    } else {
        text += "; no trial had a result";
    }
    add(body, "Monte Carlo", text);
    // The result as a report states it, where the methods give one.
    if (result.contains("reported")) add(body, "Reported", text_of(result["reported"]));
}

}  // namespace

std::string record_entry_body(const Analysis& analysis) {
    const Json shown = shown_json(analysis);
    std::string body;
    add(body, "Calculation", text_of(shown["heading"]));
    for (const auto& input : shown["inputs"]) add(body, "Input", text_of(input["name"]) + " = " + text_of(input["text"]));
    for (const auto& warning : shown["warnings"])
        add(body, "Warning", text_of(warning["input"]) + ": " + text_of(warning["text"]));
    for (const auto& step : shown["steps"]) {
        add(body, "Formula", text_of(step["formula"]) + ", where " + text_of(step["where"]));
        add(body, "With values", text_of(step["with_values"]));
    }
    for (const auto& result : shown["results"]) {
        const std::string name = text_of(result["name"]);
        add(body, "Result", name + " = " + text_of(result["point"]));
        // add_methods reads range and gum without asking whether they are there, so a result
        // worked out as a point alone must not reach it.
        if (result.contains("range")) add_methods(body, name, result);
    }
    return body;
}

}  // namespace korvanex::uncertainty
