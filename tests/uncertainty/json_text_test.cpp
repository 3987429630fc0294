// JSON as the program's readers take it: a key given twice, at any depth,
// is refused with its place named, where the parser alone would keep the
// last one without a word.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "uncertainty/request/json_text.h"

namespace korvanex::uncertainty {
namespace {

TEST(ReadJson, RefusesAKeyGivenTwiceNamingItsPlace) {
    struct Text {
        const char* json;
        const char* problem;
    };
    for (const Text& text : {
             Text{R"({"a": 1, "a": 2})", "key 'a' is given twice"},
             Text{R"({"inputs": {"drag": ".7", "distance": "1", "drag": ".8"}})", "key 'drag' is given twice in 'inputs'"},
             Text{R"({"steps": [{"a": 1}, {"inputs": {"s": 1, "s": 2}}]})", "key 's' is given twice in 'steps[1].inputs'"},
             Text{R"([[1], {"x": {}, "x": {}}])", "key 'x' is given twice in '[1]'"},
             Text{R"({"a": {"b": 1, "b": 2}, "a": 3})", "key 'b' is given twice in 'a'"},
             Text{R"({"k\u001b": 1, "k\u001b": 2})", "key 'k\\x1B' is given twice"},
             Text{R"({"a": 1, "a": 2)", "not JSON"},
             Text{"", "not JSON"},
         }) {
        const auto read = read_json(text.json);
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << text.json;
        EXPECT_EQ(std::get<std::string>(read), text.problem) << text.json;
    }
}

// The same key in different objects, or the same value twice, is no repeat.
TEST(ReadJson, TakesTheSameKeyInDifferentObjects) {
    const auto read = read_json(R"({"a": {"x": 1}, "b": {"x": 1}, "c": [{"x": 1}, {"x": 1}], "x": [1, 1]})");
    ASSERT_TRUE(std::holds_alternative<Json>(read));
    EXPECT_EQ(std::get<Json>(read)["c"][1]["x"], 1);
}

}  // namespace
}  // namespace korvanex::uncertainty
