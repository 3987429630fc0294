// Every failing operation of the program has an address of its own: a unit
// number per source file (`constexpr ErrorUnit at{0x....};`) and a place per
// operation within it (`at(0x....`), where a formula's place is the first of
// the places its operations take in turn. Read from the sources of every
// folder but the tests, so a copied line, a copied unit number or a new
// folder is caught.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formulas/catalogue.h"

namespace korvanex::testing {
namespace {

struct SourceFile {
    std::string name;
    std::string text;
};

// The places a formula's operations take after its first, by unit.
using FormulaPlaces = std::map<std::string, std::set<std::string>>;

std::string hex(int value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digits[value & 0xF];
    return text;
}

FormulaPlaces places_after_the_first() {
    FormulaPlaces places;
    for (const formulas::Formula* formula : formulas::every_formula()) {
        for (int place = formula->first_place() + 1; place <= formula->last_place(); ++place)
            places[hex(formula->unit())].insert(hex(place));
    }
    return places;
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// One line per address given twice, or unit declared twice in a file.
std::vector<std::string> address_clashes(const std::vector<SourceFile>& files, const FormulaPlaces& formula_places) {
    static const std::regex unit_declaration(R"(ErrorUnit at\{0x([0-9A-Fa-f]{4})\})");
    static const std::regex place_use(R"(\bat\(0x([0-9A-Fa-f]{4})\b)");
    std::vector<std::string> clashes;
    std::map<std::string, std::string> file_of_unit;
    for (const SourceFile& file : files) {
        const std::sregex_iterator end;
        std::vector<std::string> units;
        for (auto m = std::sregex_iterator(file.text.begin(), file.text.end(), unit_declaration); m != end; ++m) {
            units.push_back(upper((*m)[1]));
        }
        if (units.size() > 1) clashes.push_back(file.name + " declares " + std::to_string(units.size()) + " units");
        for (const std::string& unit : units) {
            const auto [known, added] = file_of_unit.emplace(unit, file.name);
            if (!added) clashes.push_back("unit " + unit + " in " + known->second + " and " + file.name);
        }
        const std::set<std::string> taken_by_formulas =
            units.empty() || !formula_places.contains(units.front()) ? std::set<std::string>{}
                                                                     : formula_places.at(units.front());
        std::set<std::string> places;
        for (auto m = std::sregex_iterator(file.text.begin(), file.text.end(), place_use); m != end; ++m) {
            const std::string place = upper((*m)[1]);
            if (!places.insert(place).second || taken_by_formulas.contains(place))
                clashes.push_back(file.name + " gives place " + place + " twice");
        }
        if (!places.empty() && units.empty()) clashes.push_back(file.name + " gives places without a unit");
    }
    return clashes;
}

// The line comments go: they show the notation in examples.
std::string without_comments(const std::string& text) {
    static const std::regex line_comment("//[^\n]*");
    return std::regex_replace(text, line_comment, "");
}

// Every folder of the source tree but the tests, the builds and what npm
// brings.
bool is_product_folder(const std::filesystem::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    return entry.is_directory() && name != "tests" && !name.starts_with("build") && !name.starts_with(".") &&
           name != "node_modules";
}

std::vector<SourceFile> product_sources() {
    std::vector<SourceFile> files;
    const std::filesystem::path root = KORVANEX_SOURCE_DIR;
    for (const auto& folder : std::filesystem::directory_iterator(root)) {
        if (!is_product_folder(folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") continue;
            std::ifstream in(entry.path());
            std::ostringstream text;
            text << in.rdbuf();
            files.push_back({std::filesystem::relative(entry.path(), root).string(), without_comments(text.str())});
        }
    }
    return files;
}

TEST(FaultAddresses, ACopiedPlaceOrUnitIsFound) {
    const std::vector<SourceFile> fixture = {
        {"a.cpp", "constexpr ErrorUnit at{0x0008};\nx = at(0x0001, a / b);\ny = at(0x0001, a * b);\n"},
        {"b.cpp", "constexpr ErrorUnit at{0x0008};\nz = at(0x0001, c - d);\n"},
        {"c.cpp", "w = at(0x0002, c + d);\n"},
        // A formula from 0001 takes 0002 and 0003 as well.
        {"d.cpp", "constexpr ErrorUnit at{0x0010};\nFormula f{at(0x0001), ...};\nv = at(0x0003, e * f);\n"},
    };
    EXPECT_EQ(address_clashes(fixture, {{"0010", {"0002", "0003"}}}),
              (std::vector<std::string>{"a.cpp gives place 0001 twice", "unit 0008 in a.cpp and b.cpp",
                                        "c.cpp gives places without a unit", "d.cpp gives place 0003 twice"}));
}

TEST(FaultAddresses, NoTwoOperationsOfTheProgramShareOne) {
    const std::vector<SourceFile> files = product_sources();
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(address_clashes(files, places_after_the_first()), std::vector<std::string>{});
}

// A folder added later is read as well.
TEST(FaultAddresses, EveryFolderButTheTestsIsRead) {
    std::set<std::string> folders;
    for (const SourceFile& file : product_sources()) folders.insert(file.name.substr(0, file.name.find('/')));
    for (const char* folder : {"numbers", "formulas", "console", "screens", "app", "platform", "web", "tools"})
        EXPECT_TRUE(folders.contains(folder)) << folder;
    EXPECT_FALSE(folders.contains("tests"));
}

}  // namespace
}  // namespace korvanex::testing
