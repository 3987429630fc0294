/*
 * Builds the text of a record entry by appending labelled lines to one string through add. The
 * figures of a step come from shown_json as ready text, so that part chooses wording and order
 * while the formatting is settled elsewhere. record_entry_body picks the shape: a single
 * calculation takes step 0 with bare result names, and a whole case writes its own lines first,
 * then goes through the steps in order with the step's name as prefix. Both end in add_step, which
 * passes a result on to add_methods when it has a range.
 */
#include "uncertainty/reports/record_entry.h"

#include <algorithm>

#include "console/safe_text.h"
#include "uncertainty/reports/report_text.h"

namespace korvanex::uncertainty {

namespace {

// Throws if the field does not hold a string, so a field that shown_json gives as a number or null
// must be tested or read another way first.
std::string text_of(const Json& json) { return json.get<std::string>(); }

// A newline inside `text` would start a line with no label, so callers must pass text that stays
// on one line.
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

// The extremes' places are left out when their text is empty, while a missing GUM budget still
// gets a line saying so. `result` is const, so a key that may be absent has to be tested with
// contains before it is read.
void add_methods(std::string& body, const std::string& name, const Json& result) {
    const Json& range = result["range"];
    std::string where;
    if (!text_of(range["lowest_at"]).empty()) where += "; lowest at " + text_of(range["lowest_at"]);
    if (!text_of(range["highest_at"]).empty()) where += "; highest at " + text_of(range["highest_at"]);
    if (range["partial"].get<bool>()) where += "; the calculation has no result for part of the inputs' range";
    add(body, "Range", name + " = " + text_of(range["text"]) + where);
    const Json& gum = result["gum"];
    if (gum.is_null()) {
        add(body, "GUM", name + ": no sensitivities at the nominal values");
    } else {
        add(body, "GUM", name + " u = " + text_of(gum["u"]) + ", U = " + text_of(gum["U"]) + " (k = 2)");
        add(body, "GUM budget", name + ": " + budget_text(gum));
    }
    // Without Monte Carlo the entry ends at the GUM lines, and the "Reported" line is skipped as
    // well, because it comes after this return.
    if (!result.contains("monte_carlo")) return;
    const Json& monte_carlo = result["monte_carlo"];
    std::string text = name + ": " + text_of(monte_carlo["heading"]);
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


// A step's lines: its inputs, its formulas and its results, each result
// named as `prefix` + its name.
void add_step(std::string& body, const Json& shown, const std::string& prefix) {
    for (const auto& input : shown["inputs"]) add(body, "Input", text_of(input["name"]) + " = " + text_of(input["text"]));
    for (const auto& warning : shown["warnings"])
        add(body, "Warning", text_of(warning["input"]) + ": " + text_of(warning["text"]));
    for (const auto& step : shown["steps"]) {
        add(body, "Formula", text_of(step["formula"]) + ", where " + text_of(step["where"]));
        add(body, "With values", text_of(step["with_values"]));
    }
    for (const auto& result : shown["results"]) {
        const std::string name = prefix + text_of(result["name"]);
        add(body, "Result", name + " = " + text_of(result["point"]));
        if (result.contains("range")) add_methods(body, name, result);
    }
}

// The case's own lines: its notes line by line, its measurements with their
// sources, its correlations and its warnings, with nothing in them that a
// reader would take for another line.
void add_case(std::string& body, const Analysis& analysis) {
    const Case& prepared = analysis.prepared;
    add(body, "Calculation", "korvanex case, " + std::to_string(prepared.steps.size()) +
                                 (prepared.steps.size() == 1 ? " step" : " steps"));
    // Splits the notes at newlines; the last piece ends at size() because find then gives npos.
    // "a\n\nb" makes three lines, the middle one empty, while a final newline adds none: after
    // "a\n" start is 2, equal to the size. Empty notes write nothing.
    for (std::size_t start = 0; start < prepared.notes.size();) {
        const std::size_t end = std::min(prepared.notes.find('\n', start), prepared.notes.size());
        add(body, "Notes", visible(std::string_view(prepared.notes).substr(start, end - start)));
        start = end + 1;
    }
    for (const CaseValue& value : prepared.values) {
        if (!value.measurement) continue;
        std::string used_by;
        // Joins the step names as a sentence would: two give "a and b", three give "a, b and c",
        // since " and " goes before the last name.
        for (std::size_t i = 0; i < value.used_by.size(); ++i)
            used_by += (i == 0 ? "" : i + 1 == value.used_by.size() ? " and " : ", ") + prepared.steps[value.used_by[i]].name;
        add(body, "Measurement",
            value.name + " = " + value_text(value) + "; source: " +
                (value.source.empty() ? std::string("not given") : visible(value.source)) + "; used by " +
                (used_by.empty() ? std::string("no step") : used_by));
    }
    for (const Correlation& pair : prepared.correlations)
        add(body, "Correlation",
            prepared.values[pair.first].name + " and " + prepared.values[pair.second].name + ": r = " + figure(pair.coefficient));
    for (const Warning& warning : prepared.warnings) add(body, "Warning", prepared.values[warning.value].name + ": " + warning.text);
}

}  // namespace

std::string record_entry_body(const Analysis& analysis, EntryOf entry) {
    std::string body;
    if (entry == EntryOf::calculation) {
        const Json shown = shown_json(analysis, 0, ValueNames::calculation);
        add(body, "Calculation", text_of(shown["heading"]));
        add_step(body, shown, "");
        return body;
    }
    add_case(body, analysis);
    for (std::size_t s = 0; s < analysis.prepared.steps.size(); ++s) {
        const Json shown = shown_json(analysis, s, ValueNames::case_values);
        // The label already says "Step", so the heading's first five characters are dropped. This
        // relies on the heading of a case's step beginning with "Step "; a changed heading would
        // lose other characters here.
        add(body, "Step", text_of(shown["heading"]).substr(std::string_view("Step ").size()));
        add_step(body, shown, analysis.prepared.steps[s].name + ".");
    }
    return body;
}

}  // namespace korvanex::uncertainty
