// The README as its reader takes it: every example that starts with `$`,
// run as the reader would run it, prints what the README shows, and the
// Debian packages it names are those tools/setup installs.
//
// In what an example shows, "..." stands for any text left out: a line of
// its own for lines, within a line for the rest of a number or a list. Shown
// text that starts with "{" is JSON laid out for reading, compared without
// the blanks and line breaks between its parts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string source_dir = KORVANEX_SOURCE_DIR;

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a shell command prints on both streams.
std::string printed_by(const std::string& command) {
    std::FILE* pipe = popen(("(" + command + "\n) 2>&1").c_str(), "r");
    if (pipe == nullptr) return "cannot start the shell";
    std::string text;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, read);
    pclose(pipe);
    return text;
}

// An example: its command as typed, on further lines after a line that ends
// in "|" or "\", and what the README shows it printing.
struct Example {
    std::size_t line;
    std::string command;
    std::string shown;
};

std::vector<Example> examples_of(const std::string& readme) {
    std::vector<Example> examples;
    std::istringstream lines(readme);
    bool in_block = false;
    bool in_example = false;
    bool continued = false;
    std::size_t number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (line.starts_with("```")) {
            in_block = !in_block;
            in_example = false;
            continue;
        }
        if (!in_block) continue;
        if (continued) {
            examples.back().command += "\n" + line;
        } else if (line.starts_with("$ ")) {
            examples.push_back({number, line.substr(2), ""});
            in_example = true;
        } else if (in_example) {
            examples.back().shown += line + "\n";
            continue;
        }
        continued = in_example && (line.ends_with("|") || line.ends_with("\\"));
    }
    return examples;
}

// JSON without the blanks and line breaks outside its strings.
std::string without_layout(std::string_view json) {
    std::string text;
    bool in_string = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (!in_string && (c == ' ' || c == '\n')) continue;
        text += c;
        if (in_string && c == '\\' && i + 1 < json.size()) text += json[++i];
        else if (c == '"') in_string = !in_string;
    }
    return text;
}

// Each "..." of the shown text stands for any text: its other pieces are
// found in order, the first at the start and the last at the end.
bool shows(std::string_view shown, std::string_view printed) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t dots = shown.find("...", start);
        pieces.push_back(shown.substr(start, dots == std::string_view::npos ? std::string_view::npos : dots - start));
        if (dots == std::string_view::npos) break;
        start = dots + 3;
    }
    if (pieces.size() == 1) return shown == printed;
    if (!printed.starts_with(pieces.front())) return false;
    std::size_t at = pieces.front().size();
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        const std::size_t found = printed.find(pieces[i], at);
        if (found == std::string_view::npos) return false;
        at = found + pieces[i].size();
    }
    return printed.size() - at >= pieces.back().size() && printed.ends_with(pieces.back());
}

TEST(ReadmeExamples, PrintWhatTheReadmeShows) {
    const std::string program = KORVANEX_PROGRAM;
    const std::string folder = program.substr(0, program.rfind('/'));
    const std::vector<Example> examples = examples_of(file_text(source_dir + "/README.md"));
    ASSERT_FALSE(examples.empty());
    for (const Example& example : examples) {
        const std::string printed = printed_by("PATH='" + folder + "':\"$PATH\"\n" + example.command);
        const bool json = example.shown.starts_with("{");
        EXPECT_TRUE(json ? shows(without_layout(example.shown), without_layout(printed)) : shows(example.shown, printed))
            << "README.md:" << example.line << ": $ " << example.command << "\nshown:\n"
            << example.shown << "printed:\n"
            << printed;
    }
}

// The words in backquotes of the list's items.
std::set<std::string> packages_named(const std::string& readme) {
    const std::size_t start = readme.find("Debian packages needed");
    const std::size_t end = readme.find("\n## ", start);
    std::istringstream lines(readme.substr(start, end - start));
    std::set<std::string> packages;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("- ")) continue;
        for (std::size_t open = line.find('`'); open != std::string::npos; open = line.find('`', open + 1)) {
            const std::size_t close = line.find('`', open + 1);
            std::istringstream words(line.substr(open + 1, close - open - 1));
            for (std::string word; words >> word;) packages.insert(word);
            open = close;
        }
    }
    return packages;
}

TEST(Readme, NamesTheDebianPackagesThatToolsSetupInstalls) {
    std::set<std::string> installed;
    for (const char* kind : {"ci", "bench"}) {
        std::istringstream words(printed_by(source_dir + "/tools/setup packages " + kind));
        for (std::string word; words >> word;) installed.insert(word);
    }
    EXPECT_EQ(packages_named(file_text(source_dir + "/README.md")), installed);
}

}  // namespace
