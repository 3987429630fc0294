/*
 * Turns a case written as JSON into a Request and writes a Request back in the same form.
 * case_request_of first refuses unknown top-level keys, then lays the default settings under a
 * fresh Request and passes it to one reader per section, each adding its part. A reader answers
 * with nothing when its part is in order and with a Refusal naming the place otherwise, and the
 * first Refusal ends the reading. Values, inputs and references to measurements stay plain text
 * here, so only the shape of the object is checked. case_file_json has to keep to the keys and
 * shapes the readers accept.
 */
#include "uncertainty/request/case_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "console/joined.h"
#include "uncertainty/request/settings.h"

namespace korvanex::uncertainty {

namespace {

// Must hold every top-level key a reader looks up: unknown_key runs before the readers, so a key
// added to a reader but not here is refused before the reader sees it.
constexpr std::array<std::string_view, 9> case_keys = {"case",   "notes", "measurements", "correlations", "steps",
                                                        "trials", "digits", "seed",         "coverage"};

// The separator goes in front of each key but the first, which is known by the text still being
// empty: "value" and "source" give "value, source".
std::string keys_text(std::span<const std::string_view> keys) {
    std::string text;
    for (const std::string_view key : keys) text.append(text.empty() ? "" : ", ").append(key);
    return text;
}

// An empty `place` stands for the top level, where the key alone is the place; inside a step the
// place comes first, as in "steps[0]." and then the key. Only the first unknown key is reported.
std::optional<Refusal> unknown_key(const Json& object, const std::string& place, std::span<const std::string_view> keys) {
    for (const auto& [key, value] : object.items())
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            return refused(place.empty() ? place_name(key) : joined({place, ".", place_name(key)}),
                           {"not a key here (the keys: ", keys_text(keys), ")"});
    return std::nullopt;
}

// A text the object may leave out, or why it is not one.
std::optional<Refusal> read_text(const Json& object, std::string_view key, const std::string& place, std::string& text) {
    // A key left out is no refusal and leaves `text` as it was, so a caller that needs the key has
    // to test for it first. A null counts as given and is refused, since it is not a string.
    const auto found = object.find(key);
    if (found == object.end()) return std::nullopt;
    if (!found->is_string()) return refused(place, {"must be a text"});
    text = found->get<std::string>();
    return std::nullopt;
}

// The section may be left out, which leaves the request without measurements. Each one is added
// only after all its keys have passed.
std::optional<Refusal> read_measurements(const Json& json, Request& request) {
    const auto found = json.find("measurements");
    if (found == json.end()) return std::nullopt;
    if (!found->is_object()) return refused("measurements", {"must be an object of measurements by name"});
    static constexpr std::array<std::string_view, 2> keys = {"value", "source"};
    for (const auto& [name, given] : found->items()) {
        const std::string place = joined({"measurements.", place_name(name)});
        if (!given.is_object())
            return refused(place, {"must be an object: {\"value\": \"normal(60ft,0.5ft)\", \"source\": \"...\"}"});
        // Comes before the test for a missing "value", so that a misspelt "value" is reported as
        // the unknown key it is and not as a missing one.
        if (auto refusal = unknown_key(given, place, keys)) return refusal;
        MeasurementRequest measurement{name, "", ""};
        // read_text lets an absent key pass, so the one key that is required is tested here.
        // "source" has no such test and stays empty when left out.
        if (!given.contains("value")) return refused(place, {"its \"value\" is missing"});
        if (auto refusal = read_text(given, "value", joined({place, ".value"}), measurement.value)) return refusal;
        if (auto refusal = read_text(given, "source", joined({place, ".source"}), measurement.source)) return refusal;
        request.measurements.push_back(std::move(measurement));
    }
    return std::nullopt;
}

// Checks the form alone: two texts and a number. The names are not looked up among the
// measurements here, and the coefficient is passed on as given.
std::optional<Refusal> read_correlations(const Json& json, Request& request) {
    const auto found = json.find("correlations");
    if (found == json.end()) return std::nullopt;
    if (!found->is_array()) return refused("correlations", {"must be a list"});
    static constexpr std::array<std::string_view, 2> keys = {"between", "r"};
    for (std::size_t i = 0; i < found->size(); ++i) {
        const Json& given = (*found)[i];
        const std::string place = joined({"correlations[", std::to_string(i), "]"});
        if (!given.is_object()) return refused(place, {"must be an object: {\"between\": [\"d1\", \"d2\"], \"r\": 0.5}"});
        if (auto refusal = unknown_key(given, place, keys)) return refusal;
        const auto between = given.find("between");
        // The order of the tests matters: the iterator is compared with the end before it is used,
        // and the size is known to be 2 before elements 0 and 1 are touched.
        if (between == given.end() || !between->is_array() || between->size() != 2 || !(*between)[0].is_string() ||
            !(*between)[1].is_string())
            return refused(joined({place, ".between"}), {"must name two measurements: [\"d1\", \"d2\"]"});
        const auto r = given.find("r");
        if (r == given.end() || !r->is_number()) return refused(joined({place, ".r"}), {"must be a number"});
        request.correlations.push_back({(*between)[0].get<std::string>(), (*between)[1].get<std::string>(), r->get<double>()});
    }
    return std::nullopt;
}

// Unlike the other sections, this one is required: an absent "steps" is refused with the same
// words as one that is not a list. An empty list passes here.
std::optional<Refusal> read_steps(const Json& json, Request& request) {
    const auto found = json.find("steps");
    if (found == json.end() || !found->is_array()) return refused("steps", {"must be a list of steps"});
    static constexpr std::array<std::string_view, 3> keys = {"name", "calculation", "inputs"};
    for (std::size_t i = 0; i < found->size(); ++i) {
        const Json& given = (*found)[i];
        const std::string place = joined({"steps[", std::to_string(i), "]"});
        if (!given.is_object()) return refused(place, {"must be an object with \"name\", \"calculation\" and \"inputs\""});
        if (auto refusal = unknown_key(given, place, keys)) return refusal;
        StepRequest step;
        for (const std::string_view key : {"name", "calculation"}) {
            if (!given.contains(key)) return refused(place, {"its \"", key, "\" is missing"});
            // Both branches name a string of `step`, so read_text writes straight into the field
            // that belongs to the key.
            if (auto refusal = read_text(given, key, joined({place, ".", key}), key == "name" ? step.name : step.calculation))
                return refusal;
        }
        const auto inputs = given.find("inputs");
        if (inputs == given.end() || !inputs->is_object()) return refused(joined({place, ".inputs"}), {"must be an object of inputs by name"});
        // Inputs are kept as pairs of name and text, in the order the object yields them. A bare
        // JSON number is refused: 100 has to be written "100", so that units, ranges and
        // references share one form.
        for (const auto& [name, value] : inputs->items()) {
            if (!value.is_string())
                return refused(joined({place, ".inputs.", place_name(name)}),
                               {"must be a text: a value as on the command line (\"100\"), @MEASUREMENT or @STEP.RESULT"});
            step.inputs.emplace_back(name, value.get<std::string>());
        }
        request.steps.push_back(std::move(step));
    }
    return std::nullopt;
}

}  // namespace

// Overwrites only the settings the object names and leaves the rest of `request` alone, so the
// caller fills in defaults beforehand. Settings are written one by one: with good "trials" and bad
// "digits" the trials are already changed when the refusal comes back. case_request_of drops its
// request in that case.
std::optional<Refusal> read_settings(const Json& json, Request& request) {
    if (const auto found = json.find("trials"); found != json.end()) {
        const auto value = read_trials_value(*found);
        if (!value) return refused("trials", {trials_rule()});
        // Both fields are set together, so a default for one of them can't survive beside a new
        // value for the other.
        request.adaptive = value->adaptive;
        request.trials = value->trials;
    }
    if (const auto found = json.find("digits"); found != json.end()) {
        const auto value = digits_range.read_number(*found);
        if (!value) return refused("digits", {digits_range.rule()});
        // The cast to int comes after the range has accepted the number.
        request.digits = static_cast<int>(*value);
    }
    if (const auto found = json.find("seed"); found != json.end()) {
        const auto value = seed_range.read_number(*found);
        if (!value) return refused("seed", {seed_range.rule()});
        request.seed = *value;
    }
    if (const auto found = json.find("coverage"); found != json.end()) {
        const auto value = read_coverage_number(*found);
        if (!value) return refused("coverage", {coverage_rule});
        request.coverage = *value;
    }
    return std::nullopt;
}

// Looks only for the key, whatever its value: an object with "steps": 5 still counts as a case and
// then gets the refusal of read_steps.
bool is_case_json(const Json& json) { return json.is_object() && json.contains("steps"); }

std::variant<Request, Refusal> case_request_of(const Json& json, const RunSettings& defaults) {
    if (!json.is_object()) return refused("", {"not a JSON object"});
    if (auto refusal = unknown_key(json, "", case_keys)) return *refusal;
    Request request;
    // Copies into the settings part of the Request alone. It has to stand before the readers, or
    // the defaults would overwrite what read_settings took from the object.
    static_cast<RunSettings&>(request) = defaults;
    // The readers share one signature, so a plain list of functions will do. Its order decides
    // which problem is reported when there are several: settings first, steps last.
    for (auto read : {read_settings, read_measurements, read_correlations, read_steps})
        if (auto refusal = read(json, request)) return *refusal;
    if (auto refusal = read_text(json, "case", "case", request.reference)) return *refusal;
    if (auto refusal = read_text(json, "notes", "notes", request.notes)) return *refusal;
    return request;
}

Json case_file_json(const Request& request) {
    Json measurements = Json::object();
    for (const MeasurementRequest& measurement : request.measurements) {
        Json json = Json::object();
        json["value"] = measurement.value;
        // read_measurements leaves the source empty when the key is absent, so leaving out an
        // empty one reads back the same.
        if (!measurement.source.empty()) json["source"] = measurement.source;
        measurements[measurement.name] = std::move(json);
    }
    Json correlations = Json::array();
    for (const CorrelationRequest& pair : request.correlations)
        correlations.push_back({{"between", {pair.first, pair.second}}, {"r", pair.coefficient}});
    Json steps = Json::array();
    for (const StepRequest& step : request.steps) {
        Json json = Json::object();
        json["name"] = step.name;
        json["calculation"] = step.calculation;
        // Refers to the object inside `json`, so it has to be filled before `json` is moved into
        // the list. A step without inputs still gets an empty object, because read_steps refuses a
        // step that lacks one.
        Json& inputs = json["inputs"] = Json::object();
        for (const auto& [name, value] : step.inputs) inputs[name] = value;
        steps.push_back(std::move(json));
    }
    // Built key by key, as the page's JSON builds an object in least code.
    Json file = Json::object();
    file["case"] = request.reference;
    file["notes"] = request.notes;
    file["measurements"] = std::move(measurements);
    file["correlations"] = std::move(correlations);
    file["steps"] = std::move(steps);
    // One key carries two fields: the word for adaptive runs takes the place of the number, and
    // the stored count is then not written.
    file["trials"] = request.adaptive ? Json(adaptive_trials) : Json(request.trials);
    // As a batch line writes it: where it is not the default.
    if (request.digits != default_digits) file["digits"] = request.digits;
    file["seed"] = request.seed;
    file["coverage"] = request.coverage;
    return file;
}

}  // namespace korvanex::uncertainty
