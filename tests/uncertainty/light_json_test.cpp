// The page's JSON held to the library it stands in for: every text read the
// same way (refused or not, and written back to the same text, with the same
// kinds of number), and values built the same way written the same.

#include "uncertainty/request/light_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace korvanex::uncertainty {
namespace {

using Library = nlohmann::ordered_json;

// How a text is read: refused, or its kind and what dump() gives back.
std::string reading(const LightJson& json) {
    // Parsing with exceptions off reports a refusal as a discarded value, so this is asked before
    // kind and text, which mean nothing for it.
    if (json.is_discarded()) return "refused";
    // The kind is compared besides the text because dump() alone can hide a difference: a 7 held
    // as signed and a 7 held as unsigned are both written 7.
    const std::string kind = json.is_number_unsigned() ? "unsigned"
                             : json.is_number_integer() ? "integer"
                             : json.is_number_float()   ? "float"
                                                        : "other";
    return kind + " " + json.dump();
}

// The same steps for the library's type. The words must stay equal to those of the overload above,
// since the tests compare the two strings directly.
std::string reading(const Library& json) {
    if (json.is_discarded()) return "refused";
    // Unsigned has to be asked first, because the library also answers yes to is_number_integer()
    // for an unsigned number. So 7 is "unsigned", -7 "integer" and 1.5 "float".
    const std::string kind = json.is_number_unsigned() ? "unsigned"
                             : json.is_number_integer() ? "integer"
                             : json.is_number_float()   ? "float"
                                                        : "other";
    return kind + " " + json.dump();
}

void expect_read_alike(const std::string& text) {
    // The arguments mean no watcher and no exceptions. PrintToString makes control characters and
    // broken bytes visible in a failure message.
    EXPECT_EQ(reading(LightJson::parse(text, nullptr, false)), reading(Library::parse(text, nullptr, false)))
        << "reading " << testing::PrintToString(text);
}

TEST(LightJson, ReadsEveryTextAsTheLibraryDoes) {
    // Many numbers sit on either side of a limit: 18446744073709551615 is 2^64 - 1, the greatest
    // unsigned value, and one more no longer fits an integer. The last text passes its length, 4,
    // because it holds a zero byte at which a plain literal would be cut off.
    const std::vector<std::string> texts = {
        // requests and whole documents
        R"({"calculation": "skid-speed", "inputs": {"distance": "100", "drag": "0.65..0.8"}, "trials": 100000, "seed": 7})",
        R"({"a": {"b": [1, 2, {"c": null}], "d": true}, "e": false, "f": []})", " \t\r\n{ } ", "[]", "[[[[[]]]]]",
        R"({"k": 1, "k": 2, "j": 3})", R"({"k": {"x": 1}, "j": 0, "k": [2]})",
        // numbers
        "0", "-0", "7", "-7", "1.5", "-0.0", "1e6", "1E+6", "2.5e-3", "0.1", "3.4028234663852886e38",
        "18446744073709551615", "18446744073709551616", "-9223372036854775808", "-9223372036854775809",
        "9223372036854775808", "1e400", "-1e400", "4.9e-324", "123456789012345678901234567890",
        "01", "-", "+1", ".5", "1.", "1e", "1e+", "0x10", "1_000", "- 1", "1.5.2", "NaN", "Infinity",
        // texts and their escapes
        R"("plain")", R"("\"\\\/\b\f\n\r\t")", R"("\u0041\u00e9\u20AC")", R"("\ud83d\ude00")", R"("\u0000")",
        R"("\ud83d")", R"("\ude00")", R"("\ud83dx")", R"("\u12")", R"("\x41")", "\"tab\there\"", "\"new\nline\"",
        "\"caf\xC3\xA9\"", "\"\xE2\x82\xAC\"", "\"\xF0\x9F\x98\x80\"", "\"\xC3\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"", "\"\xFF\"", "\"\x7F\"", "\"unclosed",
        // literals and what may follow a value
        "true", "false", "null", "tru", "nul", "True", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{1: 2}", "[1 2]", "1 2",
        "{} x", "", " ", "\xEF\xBB\xBF{\"a\": 1}", "\xEF\xBB{}", "\xEF{}", " \xEF\xBB\xBF{}", std::string("[1\0]", 4),
    };
    for (const std::string& text : texts) expect_read_alike(text);
}

TEST(LightJson, ReadsRandomTextsFromJsonsAlphabetAsTheLibraryDoes) {
    // The two bytes of é are drawn separately, so broken UTF-8 comes up as well as whole
    // characters. A hexadecimal digit placed right after \xA9 would become part of that escape.
    const std::string alphabet = "{}[]:,\"\\ 0123456789-+.eEtrufalsn\x01\xC3\xA9u";
    // A fixed seed repeats the same texts on each run with the same standard library; another
    // library's distributions may draw others.
    std::mt19937 random(31);
    // Both bounds are inclusive, hence the - 1.
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    for (int text = 0; text < 20000; ++text) {
        std::string typed;
        for (int at = length(random); at > 0; --at) typed.push_back(alphabet[letter(random)]);
        const std::string read_light = reading(LightJson::parse(typed, nullptr, false));
        const std::string read_library = reading(Library::parse(typed, nullptr, false));
        // Ends at the first difference instead of reporting up to 20000 of them.
        ASSERT_EQ(read_light, read_library) << testing::PrintToString(typed);
    }
}

// Nested far deeper than any request, as a hostile file may be: read and
// let go of without recursion, as the library does.
TEST(LightJson, ReadsAndLetsGoOfATextNestedAMillionDeep) {
    constexpr std::size_t depth = 1'000'000;
    const std::string text = std::string(depth, '[') + std::string(depth, ']');
    // The parsed value is a temporary destroyed at the end of this statement, so the line
    // exercises letting go as well as reading.
    EXPECT_FALSE(LightJson::parse(text, nullptr, false).is_discarded());
    EXPECT_FALSE(Library::parse(text, nullptr, false).is_discarded());
}

// What a watcher of the parse is told, event by event, as text.
template <typename Json>
std::string watched(const std::string& text) {
    std::string told;
    const typename Json::parser_callback_t watch = [&](int depth, typename Json::parse_event_t event, Json& parsed) {
        // Each event is written as depth:event:value. The event goes in as its number, so both
        // enumerations must number their events alike. The text 7 gives "0:5:7 " and then the
        // final 7.
        told += std::to_string(depth) + ":" + std::to_string(static_cast<int>(event)) + ":" +
                (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start
                     ? std::string("start")
                     : parsed.dump()) +
                " ";
        // True keeps the value; false would drop it from the result.
        return true;
    };
    const Json json = Json::parse(text, watch, false);
    // The events told before a refusal stay in the text, so for "[1, 2" both must also agree on
    // how far they got.
    return told + (json.is_discarded() ? "refused" : json.dump());
}

TEST(LightJson, TellsAWatcherWhatTheLibraryTellsIt) {
    for (const std::string text : {R"({"a": 1, "b": [true, {"c": null}, []], "d": {}})", "[[1, 2], {}]", "7", "\"x\"",
                                   R"({"k": 1, "k": 2})", "[1, 2", "{\"a\" 1}"})
        EXPECT_EQ(watched<LightJson>(text), watched<Library>(text)) << text;
}

TEST(LightJson, WritesBuiltValuesAsTheLibraryDoes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The argument is used just for its type, so one body builds the value with either class.
    const auto build = [&](auto json) {
        using Json = decltype(json);
        Json built = {{"calculation", "skid-speed"}, {"seed", std::uint64_t{1}}, {"line", std::size_t{3}},
                      {"whole", -5}, {"point", "47.6314"}, {"error", std::string_view("a \"quoted\"\nline")}};
        built["values"] = Json::array();
        // JSON has no way to write NaN or infinity; the library writes null for them, and the same
        // is expected here.
        for (const double value : {0.0, -0.0, 0.1, 100.0, 0.7250000238418579, 1e300, 1e-300, 5e-324, 1e21, 1e15,
                                   123456789.0, nan, std::numeric_limits<double>::infinity()})
            built["values"].push_back(value);
        built["nothing"] = nullptr;
        // A list of two whose first element is no text, so it becomes an array and not a member.
        built["flags"] = {true, false};
        built["texts"] = Json(std::size_t{2}, "");
        built["object"] = Json::object();
        built["object"]["first"] = 1;
        // Assigning again replaces the value: one member "first", holding 2.
        built["object"]["first"] = 2;
        built["control"] = std::string("\x01\x1F\x7F", 3);
        return built.dump();
    };
    EXPECT_EQ(build(LightJson()), build(Library()));
}

// A braced list takes its elements where they stand: what is named keeps
// its value, and an element is a member wherever it is a pair, however it
// was given.
TEST(LightJson, BuildsFromBracedListsAsTheLibraryDoes) {
    const auto build = [](auto json) {
        using Json = decltype(json);
        // An array of two that starts with a text. Standing among other pairs in a braced list, it
        // is taken as the member "kept" with the value 1.
        const Json pair = {"kept", 1};
        const std::string name = "named";
        Json moved = {{"moved", true}};
        // A list becomes an object only if each element is a pair starting with a text: {{"a", 1},
        // 2} stays an array, and Json::array forces one even for pairs. A key repeated in a braced
        // list keeps its first value, so "first" is 1 here, unlike after repeated assignment.
        const Json built = {
            {"object", {{"first", 1}, {"first", 2}, {"name", name}, {"made", std::string("made")}}},
            {"pairs given whole", {pair, std::vector<std::string>{"listed", "pair"}, {"b", {1, {2, 3}}}}},
            {"not every element a pair", {{"a", 1}, 2}},
            {"an array of pairs", Json::array({{"a", 1}, {"b", 2}})},
            {"moved", std::move(moved)},
            {"empty", Json::array()}};
        // The named values are written out after the build, so one that had been moved from
        // instead of copied would show.
        return built.dump() + pair.dump() + name;
    };
    EXPECT_EQ(build(LightJson()), build(Library()));
}

TEST(LightJson, RefusesToWriteATextThatIsNotUtf8AsTheLibraryDoes) {
    // The byte C3 opens a two-byte character and "(" cannot continue it. The check accepts
    // whatever exception type is thrown, as the two classes need not share one.
    EXPECT_ANY_THROW((void)LightJson(std::string("\xC3(")).dump());
    EXPECT_ANY_THROW((void)Library(std::string("\xC3(")).dump());
}

TEST(LightJson, ReadsWhatARequestAsks) {
    const LightJson json = LightJson::parse(R"({"inputs": {"b": "2", "a": "1"}, "trials": 10, "coverage": 0.9})");
    ASSERT_TRUE(json.contains("inputs") && json["inputs"].is_object());
    std::vector<std::string> names;
    // Members come in the order of the text, b before a, not sorted.
    for (const auto& [name, value] : json["inputs"].items()) names.push_back(name + "=" + value.get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{"b=2", "a=1"}));
    EXPECT_EQ(json["trials"].get<std::uint64_t>(), 10u);
    EXPECT_EQ(json["coverage"].get<double>(), 0.9);
    // An absent member is told by find() giving end(), without an exception.
    EXPECT_EQ(json.find("seed"), json.end());
    // Without the extra arguments a refused text throws instead of giving a discarded value.
    EXPECT_THROW((void)LightJson::parse("{"), std::invalid_argument);
}

}  // namespace
}  // namespace korvanex::uncertainty
