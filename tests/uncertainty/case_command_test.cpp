// `korvanex case` as a script runs it: a case file worked out, its settings
// overridden, every way it is refused with its status and one line, a case of
// one step against `korvanex calc`, threads, pictures, and the batch's case
// lines.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/uncertainty/calc_run.h"

namespace korvanex::calc_run {
namespace {

using Json = nlohmann::ordered_json;

// Most expected figures below follow from this text. The range method takes a normal value at its
// mean ± 3 sd, so d1 spans 58.5 to 61.5 ft and d2 38.5 to 41.5 ft, while f spans its own limits,
// .65 to .8. Changing a value, the trials or the seed here means changing the tests that quote
// them.
const char* const two_stretches = R"json({"case": "CR 2027-001",
 "notes": "two stretches of one skid, one road surface",
 "measurements": {
   "f":  {"value": "uniform(0.65,0.80)", "source": "friction table, travelled asphalt"},
   "d1": {"value": "normal(60ft,0.5ft)", "source": "tape, first stretch"},
   "d2": {"value": "normal(40ft,0.5ft)"}},
 "correlations": [{"between": ["d1", "d2"], "r": 0.5}],
 "steps": [
   {"name": "first",  "calculation": "skid-speed", "inputs": {"distance": "@d1", "drag": "@f"}},
   {"name": "second", "calculation": "skid-speed", "inputs": {"distance": "@d2", "drag": "@f"}},
   {"name": "impact", "calculation": "combined-speed", "inputs": {"speed1": "@first.speed", "speed2": "@second.speed"}}],
 "trials": 20000, "seed": 1, "coverage": 0.95})json";

// A case file of its own for each test.
class CaseFile {
public:
    explicit CaseFile(const std::string& text) {
        static int files = 0;
        // The process id keeps parallel test processes apart, and the counter keeps apart the
        // files of one process.
        path_ = ::testing::TempDir() + "case-" + std::to_string(getpid()) + "-" + std::to_string(++files) + ".json";
        // The temporary stream closes at the end of this statement, so the whole text is written
        // before a program is started on the file.
        std::ofstream(path_) << text;
    }
    ~CaseFile() { std::filesystem::remove(path_); }
    // A copy would remove the same file a second time, and the first removal would leave the other
    // object naming a file that is gone.
    CaseFile(const CaseFile&) = delete;
    CaseFile& operator=(const CaseFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(CaseCommand, WorksOutTheCaseAsOne) {
    const CaseFile file(two_stretches);
    const Finished json_run = korvanex_case({file.path(), "--json"});
    ASSERT_EQ(json_run.status, 0) << json_run.err;
    EXPECT_EQ(json_run.err, "");
    const Json json = Json::parse(json_run.out);
    EXPECT_EQ(json["case"], "CR 2027-001");
    EXPECT_EQ(json["trials"], 20000);
    // Only the steps that name @f themselves are listed: impact depends on f through the two
    // speeds, yet is not here.
    EXPECT_EQ(json["measurements"]["f"]["used_by"], Json::array({"first", "second"}));
    EXPECT_EQ(json["measurements"]["d1"]["source"], "tape, first stretch");
    EXPECT_EQ(json["correlations"][0], Json::parse(R"json({"between": ["d1", "d2"], "r": 0.5})json"));
    const Json& impact = json["steps"][2];
    EXPECT_EQ(impact["inputs"]["speed1"], Json({{"from", "@first.speed"}}));
    EXPECT_EQ(impact["results"]["speed"]["point"], "46.83081");
    // The low end of impact is given in measurements, not in its own inputs speed1 and speed2. d1
    // is 60 - 3 × .5 = 58.5 and d2 is 40 - 3 × .5 = 38.5; the long figure for f is .65 rounded to
    // single precision and then printed as a double.
    EXPECT_EQ(impact["results"]["speed"]["range"]["low_at"], Json::parse(R"json({"f": 0.6499999761581421, "d1": 58.5, "d2": 38.5})json"));
    EXPECT_TRUE(impact["results"]["speed"]["gum"].contains("correlations"));

    const Finished text = korvanex_case({file.path()});
    EXPECT_EQ(text.status, 0);
    for (const char* part : {"korvanex case CR 2027-001", "Measurements", "source: tape, first stretch; used by first",
                             "d1 and d2: r = .5", "Step impact: combined-speed", "from @first.speed", "correlations"})
        EXPECT_NE(text.out.find(part), std::string::npos) << part;
}

// A case run until its figures are stable, asked for in the file or by the
// options, in a batch line too: each result's figures are those of a fixed
// run of the trials used, each stated as a report states it and checked.
TEST(CaseCommand, RunsTrialsUntilStableAsAFixedRunOfTheTrialsUsed) {
    // Parsed and altered rather than written out again, so this case differs from the fixed one in
    // its trials and digits alone.
    Json asked = Json::parse(two_stretches);
    asked["trials"] = "auto";
    asked["digits"] = 1;
    const CaseFile from_file(asked.dump());
    const Finished run = korvanex_case({from_file.path(), "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Json json = Json::parse(run.out);
    const auto trials = json["adaptive"]["trials"].get<std::uint64_t>();
    EXPECT_EQ(json["trials"], trials);
    EXPECT_EQ(json["adaptive"]["digits"], 1);
    const CaseFile fixed_file(two_stretches);
    // The file used here still says 20000 trials, so equal output shows that the options replace
    // the file's setting and are not merely added to it.
    EXPECT_EQ(korvanex_case({fixed_file.path(), "--json", "--trials", "auto", "--digits", "1"}).out, run.out);
    // dump() puts the case on a single line, which is what a batch line has to be; the newline
    // ends it.
    EXPECT_EQ(calc({"--batch", "-"}, asked.dump() + "\n").out, run.out);
    // The second run is given as a plain number the trials that the adaptive run settled on. It
    // keeps --digits 1, so that the reported figures are compared at the same number of digits.
    const Json fixed =
        Json::parse(korvanex_case({fixed_file.path(), "--json", "--trials", std::to_string(trials), "--digits", "1"}).out);
    for (std::size_t s = 0; s < json["steps"].size(); ++s)
        for (const auto& [name, result] : json["steps"][s]["results"].items()) {
            EXPECT_EQ(result["adaptive"]["stable"], true) << name;
            // Only these parts are compared, not the whole result, whose "adaptive" part describes
            // how the run was stopped.
            for (const char* part : {"monte_carlo", "validation", "reported"})
                EXPECT_EQ(result[part], fixed["steps"][s]["results"][name][part]) << s << " " << name << " " << part;
        }
    const Finished text = korvanex_case({from_file.path()});
    for (const std::string part : {"  Monte Carlo  adaptive, " + std::to_string(trials) + " trials (",
                                   std::string("\n  Reported     speed = ")})
        EXPECT_NE(text.out.find(part), std::string::npos) << part;
}

TEST(CaseCommand, ShowsNotesAndSourcesWithNothingATerminalWouldObey) {
    Json json = Json::parse(two_stretches);
    // The notes hold a real escape character and the source below a right-to-left override,
    // U+202E. The output must spell both out as visible text, while the line feed in the notes
    // stays a line break.
    json["notes"] = "dry\u001b[2J\nsecond line";
    json["measurements"]["f"]["source"] = "table \u202e7";
    const Finished run = korvanex_case({"-"}, json.dump());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("dry\\x1B[2J\nsecond line\n"), std::string::npos);
    EXPECT_NE(run.out.find("source: table \\u202E7;"), std::string::npos);
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

TEST(CaseCommand, TakesItsSettingsOverTheFilesAndReadsStandardInput) {
    // Each option differs from what the file says: 1000 trials for 20000, seed 9 for 1, coverage
    // .5 for .95. A setting still taken from the file would therefore show.
    const Finished run = korvanex_case({"-", "--json", "--trials", "1000", "--seed", "9", "--coverage", "0.5"}, two_stretches);
    ASSERT_EQ(run.status, 0) << run.err;
    const Json json = Json::parse(run.out);
    EXPECT_EQ(json["trials"], 1000);
    EXPECT_EQ(json["seed"], 9);
    EXPECT_EQ(json["steps"][0]["results"]["speed"]["monte_carlo"]["coverage"], 0.5);
}

// The results of `korvanex calc` with the budget's and low_at's names as a
// case names a step's own values.
Json as_case_names(Json results, const std::string& step) {
    // The results are taken by value, so the renaming works on a copy and the caller's JSON is
    // left alone.
    for (auto& [name, result] : results.items()) {
        for (const char* part : {"low_at", "high_at"}) {
            // Built afresh because a key cannot be renamed in place. The ordered JSON type keeps
            // keys as inserted, so "distance" becomes "test.distance" at the same position, which
            // the later comparison of dumped text relies on.
            Json renamed = Json::object();
            for (auto& [input, value] : result["range"][part].items()) renamed[step + "." + input] = value;
            result["range"][part] = renamed;
        }
        Json budget = Json::object();
        for (auto& [input, line] : result["gum"]["budget"].items()) budget[step + "." + input] = line;
        result["gum"]["budget"] = budget;
        // Tornado rows form an array, so the input's name is a value here and can be changed in
        // place without disturbing the order of the rows.
        for (auto& row : result["tornado"]) row["input"] = step + "." + row["input"].get<std::string>();
    }
    return results;
}

TEST(CaseCommand, OfOneStepIsKorvanexCalcToTheBitOnAnyNumberOfThreads) {
    // 300001 is not a multiple of 7 (7 × 42857 = 299999, leaving 2), so the run on seven threads
    // cannot give each thread the same number of trials. Neither command names a seed, so the
    // match also needs both to start from the same default.
    const CaseFile file(R"json({"steps": [{"name": "test", "calculation": "skid-speed",
      "inputs": {"distance": "normal(100,2)", "test-speed": "30..32", "test-skid": "triangular(38,40,45)"}}],
      "trials": 300001})json");
    const Finished alone = calc({"skid-speed", "distance=normal(100,2)", "test-speed=30..32", "test-skid=triangular(38,40,45)",
                                 "--json", "--trials", "300001"});
    ASSERT_EQ(alone.status, 0) << alone.err;
    const Json expected = as_case_names(Json::parse(alone.out)["results"], "test");
    std::string first;
    for (const char* threads : {"1", "7"}) {
        const Finished run = korvanex_case({file.path(), "--json", "--threads", threads});
        ASSERT_EQ(run.status, 0) << run.err;
        // Comparing the dumped text catches a difference in key order or in the last digit of a
        // figure, not only in rounded values.
        EXPECT_EQ(Json::parse(run.out)["steps"][0]["results"].dump(), expected.dump()) << threads;
        // The output on one thread becomes the reference, and the output on seven must equal it in
        // full, including the parts outside the results.
        if (first.empty()) first = run.out;
        EXPECT_EQ(run.out, first);
    }
}

TEST(CaseCommand, NamesTheStepThatFailsAtItsNominalValues) {
    // The range -5..5 has its middle at (-5 + 5) / 2 = 0, which is the nominal value that cannot
    // be divided by. The case is well formed, so it ends with status 1 and not the 2 of a refused
    // case; the step is counted from 0, hence steps[1].
    const CaseFile file(R"json({"steps": [
      {"name": "skid", "calculation": "skid-speed", "inputs": {"distance": "100", "drag": ".7"}},
      {"name": "test", "calculation": "drag-factor", "inputs": {"test-speed": "@skid.speed", "test-skid": "-5..5"}}]})json");
    const Finished run = korvanex_case({file.path(), "--json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "korvanex case: steps[1] test: no result: 'test-skid' must not be zero\n");
}

// One row of the refusal table. The message leaves out the "korvanex case: " prefix and the final
// newline, which the test adds, and writes FILE where the path of the case file belongs.
struct Refused {
    const char* name;
    std::string file;  // the case file's text
    std::vector<std::string> options;
    const char* message;
};

// GoogleTest finds this by its name and the argument's type; without it a failing row would be
// printed as raw bytes.
void PrintTo(const Refused& refused, std::ostream* out) { *out << refused.name; }

class CaseCommandRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(CaseCommandRefuses, WithOneLineStatusTwoAndNothingOnStandardOutput) {
    const CaseFile file(GetParam().file);
    std::vector<std::string> arguments = {file.path()};
    // The options come after the case file, so a bare name among them, such as other.json, arrives
    // as a second case file.
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    const Finished run = korvanex_case(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    std::string expected = GetParam().message;
    // The path exists only once CaseFile has made it, so the table cannot hold it. Only the first
    // FILE is replaced, and a message without one stays as it is.
    if (const std::size_t at = expected.find("FILE"); at != std::string::npos) expected.replace(at, 4, file.path());
    EXPECT_EQ(run.err, "korvanex case: " + expected + "\n");
}

// The rows that test an option use the valid two_stretches case, so the refusal can only come from
// the option. A new row needs a name of letters and digits that no other row has, because the name
// becomes part of the test's name.
INSTANTIATE_TEST_SUITE_P(
    Table, CaseCommandRefuses,
    ::testing::Values(
        Refused{"NotJson", "{\"steps\": [", {}, "'FILE': not JSON"},
        Refused{"AKeyGivenTwice", R"json({"measurements": {"f": {"value": "1"}, "f": {"value": "2"}}, "steps": []})json", {},
                "'FILE': key 'f' is given twice in 'measurements'"},
        Refused{"NotACase", R"json({"calculation": "mph-to-fps", "inputs": {"speed": "10"}})json", {},
                "calculation: not a key here (the keys: case, notes, measurements, correlations, steps, trials, digits, seed, coverage)"},
        Refused{"ACaseRefused", R"json({"steps": [{"name": "a", "calculation": "skid", "inputs": {}}]})json", {},
                "steps[0].calculation: unknown calculation 'skid' (korvanex calc --list names them)"},
        Refused{"TrialsRefused", two_stretches, {"--trials", "0"}, "--trials must be a whole number from 1 to 1000000000 or auto, not '0'"},
        Refused{"TwoFiles", two_stretches, {"other.json"}, "one case file at a time, not 'other.json' too"},
        Refused{"APictureFolderThatIsNone", two_stretches, {"--svg", "/nonexistent-folder"},
                "--svg '/nonexistent-folder': not a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaseCommand, WritesAHistogramForEachStepAndResult) {
    const CaseFile file(two_stretches);
    const std::string folder = ::testing::TempDir() + "case-pictures-" + std::to_string(getpid());
    // The folder has to exist before the run: --svg refuses a path that is not a folder, as the
    // table above checks.
    std::filesystem::create_directory(folder);
    const Finished run = korvanex_case({file.path(), "--svg", folder});
    EXPECT_EQ(run.status, 0) << run.err;
    // Three steps with one result each and two pictures per result make six files, named
    // STEP.RESULT with the picture's ending.
    for (const char* name : {"first.speed", "second.speed", "impact.speed"})
        for (const char* picture : {".svg", ".tornado.svg"})
            EXPECT_NE(file_text(folder + "/" + name + picture).find("<svg"), std::string::npos) << name << picture;
    // The footer names the case's reference.
    EXPECT_NE(file_text(folder + "/impact.speed.svg").find("CR 2027-001"), std::string::npos);
    std::filesystem::remove_all(folder);
}

// The plausibility rules over a case's values: a measurement in the unit of
// the inputs it feeds after conversion, a step's own value in its input's.
TEST(CaseCommand, WarnsOfEachValueInTheUnitOfTheInputItFeeds) {
    // Each value trips a rule in its own way. 65% is read as 65, not .65, and so earns two
    // warnings. 300 m ± 3 × 2 m is 294 to 306 m, or 964.567 to 1003.937 ft, so only its upper end
    // passes 1000 ft. The height is a step's own value, already in feet, and is negative to show
    // that the limit holds both ways.
    const CaseFile file(R"json({"measurements": {
       "f": {"value": "65%"}, "d": {"value": "normal(300m,2m)"}, "g": {"value": "5"}, "spare": {"value": "1"}},
     "steps": [
       {"name": "skid", "calculation": "skid-speed", "inputs": {"distance": "@d", "drag": "@f"}},
       {"name": "fall", "calculation": "fall-speed", "inputs": {"distance": "50", "height": "-1001", "grade": "@g"}}],
     "trials": 100})json");
    const Finished run = korvanex_case({file.path(), "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json json = Json::parse(run.out);
    std::vector<std::string> warnings;
    for (const auto& warning : json["warnings"])
        warnings.push_back(warning["input"].get<std::string>() + ": " + warning["text"].get<std::string>());
    // The whole list is compared, so the order counts too: the measurements in the file's order
    // with the unused one among them, then the steps' own values, named STEP.INPUT.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "f: the % sign is ignored, as on the screens: .05 is 5 %",
                            "f: a drag factor of 65 is outside .1 to 1.2; did you mean .65?",
                            "d: a length from 964.567 to 1003.937 ft is more than a road accident holds (over 1000 ft "
                            "either way)",
                            "g: a grade of 5 is outside -.3 to .3: the grade is a decimal fraction: .05 for 5 %",
                            "spare: measurement 'spare' is used by no step",
                            "fall.height: a length of -1001 ft is more than a road accident holds (over 1000 ft either way)",
                        }));
    const Finished text = korvanex_case({file.path()});
    EXPECT_NE(text.out.find("\nWarning: f: a drag factor of 65 is outside .1 to 1.2; did you mean .65?\n"), std::string::npos)
        << text.out;
}

// Each measurement one at a time through the whole chain: the shared drag
// factor moves every speed, a stretch only the speeds it feeds.
TEST(CaseCommand, PutsEachMeasurementThatAResultDependsOnAtTheEndsOfItsBox) {
    const CaseFile file(two_stretches);
    const Finished run = korvanex_case({file.path(), "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json json = Json::parse(run.out);
    // Collects the names in the order of the tornado's rows, without sorting, so that the checks
    // below can also test which input comes first.
    const auto inputs_of = [&](std::size_t step) {
        std::vector<std::string> names;
        for (const auto& row : json["steps"][step]["results"]["speed"]["tornado"]) names.push_back(row["input"]);
        return names;
    };
    // f comes before d1 because speed goes with √(f·d): f moves about 10 % either side of .725, d1
    // only 2.5 % either side of 60. d2 is absent, since the first step does not use it.
    EXPECT_EQ(inputs_of(0), (std::vector<std::string>{"f", "d1"}));
    // The stretches move the combined speed alike, 5.5·√(f·(d1 + d2)), but
    // for the rounding: which comes first is the arithmetic's.
    std::vector<std::string> impact = inputs_of(2);
    // Fatal on purpose: with an empty list, impact[0] below would read past the end.
    ASSERT_EQ(impact.size(), 3u);
    EXPECT_EQ(impact[0], "f");
    std::sort(impact.begin(), impact.end());
    EXPECT_EQ(impact, (std::vector<std::string>{"d1", "d2", "f"}));
    // The combined speed with the drag factor at its low end: the two skids
    // at .65, each as `korvanex calc` works it out.
    const auto point_of = [](const std::string& distance) {
        // The point is kept as printed text, so it can go straight into the arguments of the next
        // calc run.
        const Finished alone = calc({"skid-speed", "distance=" + distance, "drag=0.65", "--json"});
        return Json::parse(alone.out)["results"]["speed"]["point"].get<std::string>();
    };
    const Finished combined = calc({"combined-speed", "speed1=" + point_of("60"), "speed2=" + point_of("40"), "--json"});
    const Json& drag_low = json["steps"][2]["results"]["speed"]["tornado"][0];
    // Compared with the low end the measurement itself reports, not with a literal .65, so both
    // sides carry the same rounding.
    EXPECT_EQ(drag_low["low"], Json::parse(run.out)["measurements"]["f"]["low"]);
    // The chain through calc passes each speed on as rounded text, while the case passes it
    // between steps itself, so the two agree only to within a small tolerance.
    EXPECT_NEAR(drag_low["result_at_low"].get<double>(),
                std::stod(Json::parse(combined.out)["results"]["speed"]["point"].get<std::string>()), 5e-5);
}

// The case in the record, read back: its head, its measurements with their
// sources, each step with its results named STEP.RESULT; a failed write.
TEST(CaseCommand, AppendsTheCaseToTheRecord) {
    const CaseFile file(two_stretches);
    const std::string record = ::testing::TempDir() + "case-record-" + std::to_string(getpid()) + ".txt";
    // The record is appended to, so an entry left over from an earlier run would be read as part
    // of this one.
    std::filesystem::remove(record);
    const Finished run = korvanex_case({file.path(), "--record", record});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = file_text(record);
    std::filesystem::remove(record);
    // Most fragments start with a newline, which ties them to the start of a line. The first stops
    // after "Date: " because the date changes from run to run. In d2's line, 40 ft × .3048 =
    // 12.192 m, and 40 ± 3 × .5 gives 38.5 to 41.5.
    for (const std::string line :
         {"==== KORVANEX record entry ====\nDate: ", "\nCase: CR 2027-001\nProgram: korvanex " KORVANEX_VERSION
                                                   "\nCalculation: korvanex case, 3 steps\n",
          "\nNotes: two stretches of one skid, one road surface\n",
          "\nMeasurement: f = uniform .65 to .8, nominal .725; source: friction table, travelled asphalt; used by first "
          "and second\n",
          "\nMeasurement: d2 = normal, mean 40 ft (12.192 m), sd .5 ft; the range method takes mean ± 3 sd: 38.5 to 41.5 "
          "ft; source: not given; used by second\n",
          "\nCorrelation: d1 and d2: r = .5\n", "\nStep: impact: combined-speed (menu item 5)\nInput: speed1 = from @first.speed\n",
          "\nResult: impact.speed = ", "\nMonte Carlo: impact.speed: 20000 trials, seed 1, 0 failed; ",
          "\n==== end of entry ====\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    // /dev/full can be opened but fails each write with "No space left on device", so this reaches
    // the failure of the write and not of the opening. It has a status of its own, 3.
    const Finished full = korvanex_case({file.path(), "--record", "/dev/full"});
    EXPECT_EQ(full.status, 3);
    EXPECT_EQ(full.err, "korvanex case: cannot write an entry to \"/dev/full\": No space left on device\n");
}

TEST(CaseCommand, IsALineOfTheBatchToo) {
    Json line = Json::parse(two_stretches);
    // Taken before the change below, so the first line of the batch is the good case and the
    // second the refused one.
    const std::string case_line = line.dump();
    line["steps"][0]["calculation"] = "skid";
    const Finished run = calc({"--batch", "-"}, case_line + "\n" + line.dump() + "\n");
    // One refused line sets the status of the whole batch, although the other line was worked out.
    EXPECT_EQ(run.status, 2);
    const auto lines = [&] {
        std::vector<std::string> found;
        // Counts only text that ends in a newline, so a last line without one would be missed and
        // the size check below would fail.
        for (std::size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
            found.push_back(run.out.substr(start, end - start));
        return found;
    }();
    ASSERT_EQ(lines.size(), 2u);
    const CaseFile file(two_stretches);
    // The split dropped the newline, so it is put back before the comparison with the output of
    // the case run on its own.
    EXPECT_EQ(lines[0] + "\n", korvanex_case({file.path(), "--json"}).out);
    // Batch lines are counted from 1, unlike the steps in the message, which are counted from 0.
    EXPECT_EQ(Json::parse(lines[1]),
              Json({{"line", 2}, {"error", "steps[0].calculation: unknown calculation 'skid' (korvanex calc --list names them)"}}));
}

TEST(CaseCommand, StopsAtCtrlC) {
    const CaseFile file(two_stretches);
    // Fifty million trials on one thread, in place of the file's 20000, are meant to keep the
    // program busy until the signal arrives.
    Started started(Launch{{file.path(), "--trials", "50000000", "--threads", "1"}, "", false, Output::file, {}, "case"});
    // Before the program has installed its handler, SIGINT would end it by the default action, and
    // the test would not reach the program's own way of stopping.
    ASSERT_TRUE(started.wait_until([&] { return started.catches(SIGINT); }, std::chrono::seconds(10)));
    started.signal(SIGINT);
    const std::optional<Finished> run = started.finished();
    ASSERT_TRUE(run);
    // 128 + 2, the number of SIGINT, is how a shell reports an interrupted command.
    EXPECT_EQ(run->status, 130);
    EXPECT_EQ(run->out, "");
}

}  // namespace
}  // namespace korvanex::calc_run
