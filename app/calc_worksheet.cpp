/*
 * Lays out an analysis as plain text for the terminal, and lists the calculations with their
 * inputs, results and formulas. Most figures come as finished words from shown_json, one step at a
 * time, and the helpers here only align them in columns; the histogram is the exception, drawn
 * from the Monte Carlo counts themselves. A calculation is printed as step 0 of its analysis,
 * while a case puts its notes, measurements and warnings first and then goes through its steps
 * with the same step_worksheet. Each helper returns text that ends its own lines, so the callers
 * simply join them.
 */
#include "app/calc_worksheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "console/safe_text.h"
#include "numbers/display.h"
#include "uncertainty/reports/conclusion.h"
#include "uncertainty/reports/report_text.h"

namespace korvanex {

namespace {

using formulas::Unit;
using uncertainty::items_text;
using uncertainty::with_unit;

constexpr std::size_t histogram_rows = 20;
constexpr std::size_t histogram_width = 50;

// Pads but does not cut: a text as long as the width or longer comes back unchanged, with no space
// after it. The width counts bytes, not columns on the screen.
std::string padded(std::string text, std::size_t width) {
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

// Bars of whole blocks and eighths, the longest histogram_width wide, each
// row labelled with its bins' two ends.
std::string histogram_text(const uncertainty::Histogram& histogram, Unit unit) {
    // Indexed by the eighths left over after the whole blocks, so the first entry is empty.
    static constexpr std::array<std::string_view, 8> eighths = {"", "▏", "▎", "▍", "▌", "▋", "▊", "▉"};
    // Rounded up so that there are never more than 20 rows: 200 bins give 10 to a row, and 45 bins
    // give 3 to a row and 15 rows. The histogram needs at least one bin, or the step would be 0
    // and there would be no tallest row to find.
    const std::size_t per_row = (histogram.counts.size() + histogram_rows - 1) / histogram_rows;
    std::vector<std::uint64_t> rows;
    for (std::size_t bin = 0; bin < histogram.counts.size(); bin += per_row) {
        std::uint64_t count = 0;
        for (std::size_t i = bin; i < std::min(bin + per_row, histogram.counts.size()); ++i) count += histogram.counts[i];
        rows.push_back(count);
    }
    // At least 1, so that a histogram with nothing counted gives empty bars and not a division by
    // zero.
    const std::uint64_t tallest = std::max<std::uint64_t>(*std::max_element(rows.begin(), rows.end()), 1);
    const double low = histogram.low.to_double();
    const double high = histogram.high.to_double();
    const auto end = [&](std::size_t row) {
        // The last end is the histogram's own upper end, not a computed one that rounding could
        // move slightly. From 0 to 8 in 4 rows, the ends are 0, 2, 4, 6 and 8.
        return row == rows.size() ? high : low + (high - low) * static_cast<double>(row) / static_cast<double>(rows.size());
    };
    std::vector<std::string> labels;
    std::size_t width = 0;
    // All labels are made before any row is written, since the bars can line up only once the
    // longest label is known.
    for (std::size_t row = 0; row < rows.size(); ++row) {
        labels.push_back(uncertainty::figure(end(row)) + " to " + with_unit(uncertainty::figure(end(row + 1)), unit));
        width = std::max(width, labels.back().size());
    }
    std::string text;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // The bar is measured in eighths of a block, 400 for the tallest row. A row of 30 where
        // the tallest has 80 gives 150 eighths: 18 whole blocks and 6 eighths more.
        const auto eighth_blocks = static_cast<std::size_t>(
            std::llround(static_cast<double>(rows[row]) / static_cast<double>(tallest) * histogram_width * 8));
        std::string bar;
        for (std::size_t i = 0; i < eighth_blocks / 8; ++i) bar += "█";
        bar += eighths[eighth_blocks % 8];
        text += "               " + padded(labels[row], width + 1) + "│" + bar + "\n";
    }
    return text;
}

// The value has to be a string. The figures of the tables come through here as finished text, so
// none of them is rounded or given a unit in this step.
std::string text_of(const uncertainty::Json& json) { return json.get<std::string>(); }

std::string gum_text(const uncertainty::Json& gum) {
    if (gum.is_null()) return "  GUM          no sensitivities at the nominal values\n";
    // A case's names (STEP.INPUT) may be longer than any input's.
    std::size_t names = 14;
    // Two more than the longest name keeps a gap before the next column: a name of 20 characters
    // widens the column from 14 to 22.
    for (const auto& line : gum["budget"]) names = std::max(names, text_of(line["input"]).size() + 2);
    std::string text = "  GUM          u = " + text_of(gum["u"]) + ", U = " + text_of(gum["U"]) + " (k = 2)\n";
    text += "               " + padded("input", names) + padded("u", 16) + padded("sensitivity", 16) + "share\n";
    for (const auto& line : gum["budget"])
        text += "               " + padded(text_of(line["input"]), names) + padded(text_of(line["u"]), 16) +
                padded(text_of(line["sensitivity"]), 16) + text_of(line["share"]) + "\n";
    return text;
}

std::string tornado_text(const uncertainty::Json& tornado) {
    // With no rows the heading is left out too, so the section disappears from the worksheet.
    if (tornado.empty()) return {};
    std::string text = "  One at a time  each uncertain input at the ends of its range, the others nominal\n";
    text += "               " + padded("input", 14) + padded("low", 16) + padded("high", 16) + padded("result at low", 16) +
            "result at high\n";
    for (const auto& row : tornado)
        text += "               " + padded(text_of(row["input"]), 14) + padded(text_of(row["low"]), 16) +
                padded(text_of(row["high"]), 16) + padded(text_of(row["at_low"]), 16) + text_of(row["at_high"]) + "\n";
    return text;
}

std::string range_text(const uncertainty::Json& range) {
    std::string text = "  Range        " + text_of(range["text"]) + "\n";
    // An empty place means there is none to name, and its line is left out.
    if (range["lowest_at"] != "") text += "               lowest at " + text_of(range["lowest_at"]) + "\n";
    if (range["highest_at"] != "") text += "               highest at " + text_of(range["highest_at"]) + "\n";
    if (range["partial"] == true) text += "               the calculation has no result for part of the inputs' range\n";
    return text;
}

// The words come from shown and the bars from result, so both have to belong to the same result of
// the analysis.
std::string monte_carlo_text(const uncertainty::Json& shown, const uncertainty::MonteCarloResult& result, Unit unit) {
    std::string text = "  Monte Carlo  " + text_of(shown["heading"]) + "\n";
    // Returns before the histogram is reached, as it exists only within the statistics.
    if (!result.statistics) return text + "               no trial had a result\n";
    const std::string coverage = text_of(shown["coverage"]);
    text += "               mean " + text_of(shown["mean"]) + ", sd " + text_of(shown["sd"]) + "\n";
    text += "               " + coverage + " interval " + text_of(shown["interval"]) + " (probabilistically symmetric)\n";
    text += "               " + coverage + " interval " + text_of(shown["shortest"]) + " (shortest)\n";
    // Either line may be absent or empty, so its presence is asked before it is read.
    for (const char* line : {"stability", "validation"})
        if (shown.contains(line) && shown[line] != "") text += "               " + text_of(shown[line]) + "\n";
    return text + histogram_text(result.statistics->histogram, unit);
}

// A step's worksheet from its words: its inputs, its formulas with the
// nominal values put in, and each result with every method's figures.
std::string step_worksheet(const uncertainty::Json& shown, const uncertainty::Analysis& analysis, std::size_t step) {
    std::string text = text_of(shown["heading"]) + "\n\nInputs\n";
    for (const auto& input : shown["inputs"]) text += "  " + padded(text_of(input["name"]), 13) + text_of(input["text"]) + "\n";
    for (const auto& warning : shown["warnings"])
        text += "Warning: " + text_of(warning["input"]) + ": " + text_of(warning["text"]) + "\n";
    text += "\nFormulas, with the nominal values put in\n";
    for (const auto& formula : shown["steps"])
        text += "  " + text_of(formula["formula"]) + ", where " + text_of(formula["where"]) + "\n  " + text_of(formula["with_values"]) + "\n";
    // Two numberings meet in this loop: i counts the results of this step, as the shown words do,
    // and r is the place among the results of the whole analysis, as in monte_carlo and the chain.
    // If a step's results are 2 and 3, its first takes the words at 0 and the trials at 2.
    const std::vector<std::size_t> results = analysis.prepared.results_of(step);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const std::size_t r = results[i];
        const uncertainty::Json& result = shown["results"][i];
        const std::string unit = text_of(result["unit"]);
        text += "\n" + text_of(result["name"]) + (unit.empty() ? "" : " (" + unit + ")") + "\n";
        text += "  Point        " + text_of(result["point"]) + "\n";
        // A result without a range has only its point value to show; the methods' sections are
        // read only after this check.
        if (!result.contains("range")) continue;
        text += range_text(result["range"]) + gum_text(result["gum"]) + tornado_text(result["tornado"]);
        // Absent when no Monte Carlo was shown for the result, and then analysis.monte_carlo is
        // not indexed either.
        if (result.contains("monte_carlo"))
            text += monte_carlo_text(result["monte_carlo"], analysis.monte_carlo[r],
                                     analysis.prepared.chain.results()[r].step->formula->result().unit);
        if (result.contains("reported")) text += "  Reported     " + text_of(result["reported"]) + "\n";
    }
    return text;
}

std::string measurements_text(const uncertainty::Case& prepared) {
    std::size_t names = 13;
    for (const uncertainty::CaseValue& value : prepared.values)
        if (value.measurement) names = std::max(names, value.name.size() + 2);
    std::string text = "Measurements\n";
    for (const uncertainty::CaseValue& value : prepared.values) {
        // The list of values holds others besides the measurements, which is why the indices in
        // correlations and warnings refer to the whole list and not to the rows printed here.
        if (!value.measurement) continue;
        text += "  " + padded(value.name, names) + uncertainty::value_text(value) + "\n";
        std::string used_by;
        // Joined as a sentence would have it: two steps give "a and b", three give "a, b and c".
        for (std::size_t i = 0; i < value.used_by.size(); ++i)
            used_by += (i == 0 ? "" : i + 1 == value.used_by.size() ? " and " : ", ") + prepared.steps[value.used_by[i]].name;
        // The source is free text, so it goes through visible() as the notes do.
        text += "               source: " + (value.source.empty() ? std::string("not given") : visible(value.source)) +
                "; used by " + (used_by.empty() ? std::string("no step") : used_by) + "\n";
    }
    if (!prepared.correlations.empty()) text += "\nCorrelations\n";
    for (const uncertainty::Correlation& pair : prepared.correlations)
        text += "  " + prepared.values[pair.first].name + " and " + prepared.values[pair.second].name +
                ": r = " + uncertainty::figure(pair.coefficient) + "\n";
    return text;
}

}  // namespace

std::string calc_worksheet(const uncertainty::Analysis& analysis) {
    return step_worksheet(uncertainty::shown_json(analysis, 0, uncertainty::ValueNames::calculation), analysis, 0);
}

std::string case_worksheet(const uncertainty::Analysis& analysis) {
    const uncertainty::Case& prepared = analysis.prepared;
    std::string text = "korvanex case" + (prepared.reference.empty() ? std::string() : " " + prepared.reference) + "\n";
    // The notes as typed, line by line, with nothing in them that a terminal would obey.
    for (std::size_t start = 0; start < prepared.notes.size();) {
        const std::size_t end = std::min(prepared.notes.find('\n', start), prepared.notes.size());
        text += visible(std::string_view(prepared.notes).substr(start, end - start)) + "\n";
        start = end + 1;
    }
    text += "\n" + measurements_text(prepared);
    // After the measurements, as a calculation's stand after its inputs.
    for (const uncertainty::Warning& warning : prepared.warnings)
        text += "Warning: " + prepared.values[warning.value].name + ": " + warning.text + "\n";
    if (auto warning = uncertainty::stability_warning(analysis, true)) text += "Warning: " + *warning + "\n";
    // The words are made anew for each step, with the case's own names for the values.
    for (std::size_t s = 0; s < prepared.steps.size(); ++s)
        text += "\n\n" + step_worksheet(uncertainty::shown_json(analysis, s, uncertainty::ValueNames::case_values), analysis, s);
    return text;
}

std::string calculation_list() {
    std::string text = "The calculations of korvanex calc, with their inputs and results:\n";
    for (const formulas::CommandCalculation& command : formulas::command_calculations())
        text += "\n" + calculation_help(command);
    return text;
}

// Each variant of the calculation gets its own inputs, results and formulas under the one heading.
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
        // A variant that depends on a yes or no choice says which answer it belongs to; the
        // command must then have a name for that choice, as it is read without a check.
        if (variant.choice) text += std::string("; ") + std::string(*command.choice) + "=" + (*variant.choice ? "yes" : "no");
        text += "\n  results: ";
        // Empty until the first result is written. Unnamed steps are skipped, so the position in
        // the loop could not tell which result comes first.
        std::string_view separator;
        for (const formulas::StepFacts& step : variant.calculation->steps()) {
            if (step.name.empty()) continue;
            text += std::string(separator) + with_unit(std::string(step.name), step.formula->result().unit);
            separator = ", ";
        }
        text += "\n";
        // Every step's formula is listed, the unnamed ones included, since the named results may
        // build on them.
        for (const formulas::StepFacts& step : variant.calculation->steps())
            text += "    " + step.formula->text() + ", where " + step.formula->legend() + "\n";
    }
    return text;
}

}  // namespace korvanex
