#pragma once
// JSON text as every reader of the program's JSON takes it (a batch line, a
// saved case). The parser alone keeps the last of a key given twice in one
// object and drops the first without a word, so that a line could be
// worked out with a value other than the one its reader sees first; such a
// text is refused here, naming the key and where it stands:
//   {"inputs": {"drag": ".7", "drag": ".8"}}  key 'drag' is given twice in 'inputs'

#include <string>
#include <string_view>
#include <variant>

// The page's module carries a JSON of its own that reads and writes the same
// texts as the library, in a fraction of the library's code.
#ifdef __EMSCRIPTEN__
#include "uncertainty/request/light_json.h"
#else
#include <nlohmann/json.hpp>
#endif

namespace korvanex::uncertainty {

// Objects keep their keys in the order given, as every output writes them.
#ifdef __EMSCRIPTEN__
using Json = LightJson;
#else
using Json = nlohmann::ordered_json;
#endif

inline constexpr std::string_view not_json = "not JSON";

// The text's one JSON value, or why it is refused: not_json, or the first
// key given twice.
std::variant<Json, std::string> read_json(std::string_view text);

}  // namespace korvanex::uncertainty
