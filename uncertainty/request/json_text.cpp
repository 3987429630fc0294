#include "uncertainty/request/json_text.h"

#include <optional>
#include <set>
#include <vector>

#include "console/joined.h"
#include "console/safe_text.h"

namespace korvanex::uncertainty {

namespace {

// An object or array the parser is inside of: an object's keys so far, an
// array's elements so far.
struct Open {
    bool object = true;
    std::set<std::string> keys;
    std::string key;  // the last one
    std::size_t elements = 0;
};

// Where the innermost open object stands: "steps[2].inputs".
std::string place_of(const std::vector<Open>& open) {
    std::string place;
    for (std::size_t level = 0; level + 1 < open.size(); ++level) {
        if (!open[level].object) {
            place.append("[").append(std::to_string(open[level].elements - 1)).append("]");
            continue;
        }
        if (!place.empty()) place += '.';
        place += open[level].key;
    }
    return place;
}

}  // namespace

std::variant<Json, std::string> read_json(std::string_view text) {
    std::vector<Open> open;
    std::optional<std::string> repeated;
    const Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
        const bool starts = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if ((starts || event == Json::parse_event_t::value) && !open.empty() && !open.back().object) ++open.back().elements;
        if (starts) open.push_back(Open{event == Json::parse_event_t::object_start, {}, {}, 0});
        if (event == Json::parse_event_t::object_end || event == Json::parse_event_t::array_end) open.pop_back();
        if (event != Json::parse_event_t::key) return true;
        std::string key = parsed.get<std::string>();
        if (!open.back().keys.insert(key).second && !repeated) {
            const std::string place = place_of(open);
            repeated = joined({"key ", quoted_excerpt(key, '\''), " is given twice", place.empty() ? "" : " in ",
                               place.empty() ? "" : quoted_excerpt(place, '\'')});
        }
        open.back().key = std::move(key);
        return true;
    };
    Json json = Json::parse(text, watch, false);
    if (json.is_discarded()) return std::string(not_json);
    if (repeated) return *repeated;
    return json;
}

}  // namespace korvanex::uncertainty
