#include "uncertainty/request_line.h"

namespace korvanex::uncertainty {

std::optional<std::string> trials_problem(std::uint64_t trials) {
    if (trials < 1 || trials > most_trials) return "must be from 1 to " + std::to_string(most_trials);
    return std::nullopt;
}

std::optional<std::string> coverage_problem(double coverage) {
    if (!(coverage > 0 && coverage < 1)) return std::string("must lie between 0 and 1");
    return std::nullopt;
}

std::optional<std::string> digits_problem(int digits) {
    if (digits < 1 || digits > 2) return std::string("must be 1 or 2");
    return std::nullopt;
}

std::variant<Request, std::string> request_of_line(std::string_view line, const Request& defaults) {
    const Json json = Json::parse(line, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::string("not a JSON object");
    Request request;
    request.trials = defaults.trials;
    request.seed = defaults.seed;
    request.coverage = defaults.coverage;
    request.adaptive = defaults.adaptive;
    request.digits = defaults.digits;
    if (!json.contains("calculation") || !json["calculation"].is_string()) return std::string("\"calculation\" must be a text");
    request.calculation = json["calculation"].get<std::string>();
    if (!json.contains("inputs") || !json["inputs"].is_object()) return std::string("\"inputs\" must be an object");
    for (const auto& [name, value] : json["inputs"].items()) {
        if (!value.is_string())
            return "input '" + name + "' must be given as a text, as on the command line (\"" + name + "\": \"100\")";
        request.inputs.emplace_back(name, value.get<std::string>());
    }
    if (json.contains("trials")) {
        request.adaptive = json["trials"] == adaptive_trials;
        if (!request.adaptive && !json["trials"].is_number_unsigned())
            return std::string("\"trials\" must be a whole number or \"auto\"");
        if (!request.adaptive) request.trials = json["trials"].get<std::uint64_t>();
    }
    if (json.contains("digits")) {
        if (!json["digits"].is_number_unsigned() || json["digits"] > 2 || json["digits"] < 1)
            return std::string("\"digits\" must be 1 or 2");
        request.digits = json["digits"].get<int>();
    }
    if (json.contains("seed")) {
        if (!json["seed"].is_number_unsigned()) return std::string("\"seed\" must be a whole number");
        request.seed = json["seed"].get<std::uint64_t>();
    }
    if (json.contains("coverage")) {
        if (!json["coverage"].is_number()) return std::string("\"coverage\" must be a number");
        request.coverage = json["coverage"].get<double>();
    }
    if (auto problem = trials_problem(request.trials)) return "--trials " + *problem;
    if (auto problem = coverage_problem(request.coverage)) return "--coverage " + *problem;
    return request;
}

Json request_line(const Request& request) {
    Json inputs = Json::object();
    for (const auto& [name, value] : request.inputs) inputs[name] = value;
    Json line = {{"calculation", request.calculation},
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
