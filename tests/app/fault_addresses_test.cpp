// Every failing operation of the program has an address of its own: a unit
// number per source file (`constexpr ErrorUnit at{0x....};`) and a place per
// operation within it (`at(0x....`). Read from the sources themselves, so a
// copied line or a copied unit number is caught.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace korvanex::testing {
namespace {

struct SourceFile {
    std::string name;
    std::string text;
};

// One line per address given twice, or unit declared twice in a file.
std::vector<std::string> address_clashes(const std::vector<SourceFile>& files) {
    static const std::regex unit_declaration(R"(ErrorUnit at\{0x([0-9A-Fa-f]{4})\})");
    static const std::regex place_use(R"(\bat\(0x([0-9A-Fa-f]{4})\b)");
    std::vector<std::string> clashes;
    std::map<std::string, std::string> file_of_unit;
    for (const SourceFile& file : files) {
        const std::sregex_iterator end;
        std::vector<std::string> units;
        for (auto m = std::sregex_iterator(file.text.begin(), file.text.end(), unit_declaration); m != end; ++m) {
            units.push_back((*m)[1]);
        }
        if (units.size() > 1) clashes.push_back(file.name + " declares " + std::to_string(units.size()) + " units");
        for (const std::string& unit : units) {
            const auto [known, added] = file_of_unit.emplace(unit, file.name);
            if (!added) clashes.push_back("unit " + unit + " in " + known->second + " and " + file.name);
        }
        std::set<std::string> places;
        for (auto m = std::sregex_iterator(file.text.begin(), file.text.end(), place_use); m != end; ++m) {
            if (!places.insert((*m)[1]).second) clashes.push_back(file.name + " gives place " + (*m)[1].str() + " twice");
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

std::vector<SourceFile> product_sources() {
    std::vector<SourceFile> files;
    const std::filesystem::path root = KORVANEX_SOURCE_DIR;
    for (const char* folder : {"numbers", "console", "screens", "app", "platform"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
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
    };
    EXPECT_EQ(address_clashes(fixture),
              (std::vector<std::string>{"a.cpp gives place 0001 twice", "unit 0008 in a.cpp and b.cpp",
                                        "c.cpp gives places without a unit"}));
}

TEST(FaultAddresses, NoTwoOperationsOfTheProgramShareOne) {
    const std::vector<SourceFile> files = product_sources();
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(address_clashes(files), std::vector<std::string>{});
}

}  // namespace
}  // namespace korvanex::testing
