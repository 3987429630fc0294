/*
 * Reads one line of JSON into a Request for a single calculation, and writes such a request back
 * as JSON. The reader checks the calculation and the inputs first, then lets the line's trials,
 * seed and coverage replace the values taken from the defaults. It stops at the first problem and
 * returns its message instead of a request.
 */
#include "uncertainty/request_line.h"

#include "console/safe_text.h"
#include "uncertainty/json_text.h"
#include "uncertainty/settings.h"

namespace korvanex::uncertainty {

namespace {

// A setting the line may leave out, or none.
const Json* setting(const Json& line, std::string_view key) {
    // The pointer leads into `line` and is valid only while that object lives. A key given as null
    // is still found, so it is refused by its rule and not treated as left out.
    const auto found = line.find(key);
    return found == line.end() ? nullptr : &*found;
}

// The refusal names the line's key and the rule that every front end reads
// the setting by.
std::string refused(std::string_view key, std::string_view rule) {
    return std::string("'").append(key).append("' ").append(rule);
}

}  // namespace

std::variant<Request, std::string> request_of_line(std::string_view line, const Request& defaults) {
    auto read = read_json(line);
    if (auto* problem = std::get_if<std::string>(&read)) return std::move(*problem);
    const Json& json = std::get<Json>(read);
    if (!json.is_object()) return std::string("not a JSON object");
    // Starts from a fresh request and copies settings only, so that the calculation and inputs
    // held by `defaults` do not slip into this one.
    Request request;
    request.trials = defaults.trials;
    request.seed = defaults.seed;
    request.coverage = defaults.coverage;
    if (!json.contains("calculation") || !json["calculation"].is_string()) return std::string("'calculation' must be a text");
    request.calculation = json["calculation"].get<std::string>();
    if (!json.contains("inputs") || !json["inputs"].is_object()) return std::string("'inputs' must be an object");
    for (const auto& [name, value] : json["inputs"].items()) {
        // Stops at the first input that is not a text; the inputs gathered so far are dropped with
        // the request.
        if (!value.is_string())
            return "input " + quoted_excerpt(name, '\'') + " must be a text, as on the command line (\"100\", not 100)";
        request.inputs.emplace_back(name, value.get<std::string>());
    }
    if (const Json* trials = setting(json, "trials")) {
        const auto value = trials_range.read_number(*trials);
        if (!value) return refused("trials", trials_range.rule());
        request.trials = *value;
    }
    if (const Json* seed = setting(json, "seed")) {
        const auto value = seed_range.read_number(*seed);
        if (!value) return refused("seed", seed_range.rule());
        request.seed = *value;
    }
    if (const Json* coverage = setting(json, "coverage")) {
        const auto value = read_coverage_number(*coverage);
        if (!value) return refused("coverage", coverage_rule);
        request.coverage = *value;
    }
    return request;
}

Json request_line(const Request& request) {
    Json inputs = Json::object();
    // Were a name to stand twice in the request, its later value would replace the earlier one, as
    // an object holds one value for a key.
    for (const auto& [name, value] : request.inputs) inputs[name] = value;
    return {{"calculation", request.calculation},
            {"inputs", inputs},
            {"trials", request.trials},
            {"seed", request.seed},
            {"coverage", request.coverage}};
}

}  // namespace korvanex::uncertainty
