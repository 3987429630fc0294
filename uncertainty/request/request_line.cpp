/*
 * Turns one line of JSON into a Request, and writes a single calculation back as such a line. The
 * line is parsed first; a case then goes whole to the case reader, while another line has its
 * calculation and inputs checked before its settings are read over the defaults. The first thing
 * found wrong ends the reading, and its message is returned in place of the request.
 */
#include "uncertainty/request/request_line.h"

#include "console/joined.h"
#include "console/safe_text.h"
#include "uncertainty/request/case_file.h"
#include "uncertainty/request/json_text.h"
#include "uncertainty/request/settings.h"

namespace korvanex::uncertainty {

namespace {

// The refusal names the line's key and the rule that every front end reads
// the setting by.
std::string refused(std::string_view key, std::string_view rule) {
    return std::string("'").append(key).append("' ").append(rule);
}

}  // namespace

std::variant<Request, std::string> request_of_line(std::string_view line, const RunSettings& defaults) {
    auto read = read_json(line);
    if (auto* problem = std::get_if<std::string>(&read)) return std::move(*problem);
    const Json& json = std::get<Json>(read);
    if (!json.is_object()) return std::string("not a JSON object");
    // Asked before the keys of a single calculation are looked for, so that a case is not refused
    // for lacking them.
    if (is_case_json(json)) {
        auto request = case_request_of(json, defaults);
        if (auto* refusal = std::get_if<Refusal>(&request)) return case_message(*refusal);
        return std::get<Request>(std::move(request));
    }
    // The contains test must come first: [] on a const JSON object is undefined for a key that is
    // not there.
    if (!json.contains("calculation") || !json["calculation"].is_string()) return std::string("'calculation' must be a text");
    std::vector<std::pair<std::string, std::string>> inputs;
    if (!json.contains("inputs") || !json["inputs"].is_object()) return std::string("'inputs' must be an object");
    for (const auto& [name, value] : json["inputs"].items()) {
        if (!value.is_string())
            return joined({"input ", quoted_excerpt(name, '\''), " must be a text, as on the command line (\"100\", not 100)"});
        inputs.emplace_back(name, value.get<std::string>());
    }
    Request request = one_calculation(json["calculation"].get<std::string>(), std::move(inputs));
    // Assigns the RunSettings part alone, so the calculation and inputs just set stay. It must
    // come before read_settings, or the defaults would overwrite what the line gives.
    static_cast<RunSettings&>(request) = defaults;
    if (auto refusal = read_settings(json, request)) return refused(refusal->place, refusal->why);
    return request;
}

Json request_line(const Request& request) {
    // Takes the first step alone; steps must not be empty, as front() would then be undefined.
    const StepRequest& step = request.steps.front();
    Json inputs = Json::object();
    for (const auto& [name, value] : step.inputs) inputs[name] = value;
    Json line = {{"calculation", step.calculation},
                 {"inputs", inputs},
                 {"trials", request.adaptive ? Json(adaptive_trials) : Json(request.trials)}};
    // Written where it is not the default, so that the lines of a reader
    // that never sets it stay as they were.
    if (request.digits != default_digits) line["digits"] = request.digits;
    line["seed"] = request.seed;
    line["coverage"] = request.coverage;
    return line;
}

}  // namespace korvanex::uncertainty
