// The ticks of a figure's value axis: round values, 1, 2 or 5 times a power
// of ten apart, within the axis, labelled as the program writes numbers; the
// picture's elements, its words for people escaped and its own markup not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interfaces/program.h"
#include "uncertainty/reports/figure.h"

namespace korvanex::uncertainty::drawing {
namespace {

// One axis and the labels it must get. `most` is the largest number of ticks wanted; the labels
// check it only through their own count.
struct TickCase {
    const char* name;
    double low;
    double high;
    int most;
    std::vector<std::string> labels;
};

class RoundTicks : public ::testing::TestWithParam<TickCase> {};

TEST_P(RoundTicks, AreRoundAndInside) {
    const TickCase& test = GetParam();
    // The step has to be the finest that keeps within `most`. For 44.34 to 49.19 and 7 ticks,
    // steps of 0.5 would give ten, so it is 1 and the ticks run from 45 to 49.
    const Ticks ticks = round_ticks(test.low, test.high, test.most);
    std::vector<std::string> labels;
    for (const double value : ticks.values) {
        // The bounds are held without a tolerance. In double 3·0.1 comes out slightly above 0.3,
        // so a tick computed that way would fail at the upper end of AcrossZero.
        EXPECT_GE(value, test.low);
        EXPECT_LE(value, test.high);
        // The label depends on the step as well as the value, which settles how many digits are
        // needed to tell neighbours apart. Zero has to come out as plain "0", not as a tiny
        // remainder.
        labels.push_back(tick_label(value, ticks.step));
    }
    EXPECT_EQ(labels, test.labels);
}

// The rows cover ticks on both bounds, a span across zero, very small and very large values, and
// an axis of no width, which gets a single tick.
INSTANTIATE_TEST_SUITE_P(
    Spans, RoundTicks,
    ::testing::Values(TickCase{"Speeds", 44.34242, 49.1935, 7, {"45", "46", "47", "48", "49"}},
                      TickCase{"BoundsIncluded", 20, 60, 5, {"20", "30", "40", "50", "60"}},
                      TickCase{"AcrossZero", -0.3, 0.3, 7, {"-.3", "-.2", "-.1", "0", ".1", ".2", ".3"}},
                      TickCase{"Shares", 0, 3.37, 5, {"0", "1", "2", "3"}},
                      TickCase{"HalfSteps", 46.9, 52.06, 12, {"47", "47.5", "48", "48.5", "49", "49.5", "50", "50.5", "51", "51.5", "52"}},
                      TickCase{"Tiny", 4.74e-15, 6.7e-15, 6, {"5.0E-15", "5.5E-15", "6.0E-15", "6.5E-15"}},
                      TickCase{"Huge", 1.5e8, 2.1e8, 5, {"1.6E+08", "1.8E+08", "2.0E+08"}},
                      TickCase{"NoSpan", 5, 5, 7, {"5"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares the whole text of a small picture, so the order of attributes, the two decimals and the
// line ends all count.
TEST(Picture, EscapesItsWordsForPeopleAndNothingOfItsOwn) {
    Picture svg(640, 36.5, "skid-speed: \"a\" < b & c");
    svg.line(1, 2, 3.5, 4, 1.5, dashed, {"mark ", "interval-low"});
    // Without class names the class attribute is left out altogether, and a solid line carries no
    // dash pattern.
    svg.line(0, 0, 5, 0, 1, solid);
    // The words are escaped, but the transform is the program's own markup and must keep its
    // quotes as they are.
    svg.text(12, 20, "end", {"x > ", "1 & y"}, "tick-label", {"transform=\"rotate(-90 22 ", "7.00", ")\""});
    svg.open("rect").coordinate("x", 2).attribute("width", "20").attribute("fill", light_grey).close();
    svg.footer(320, 30, "CR <1> & \"2\"", {"1000 trials", ", seed 1"});
    // An empty case reference is written as "none given".
    svg.footer(320, 34, "", "made");
    // finished is called on an rvalue, so the picture is given up here and must not be drawn on
    // afterwards. The expected text takes the version from program_and_version, so a new version
    // needs no change here.
    EXPECT_EQ(std::move(svg).finished(),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 640.00 36.50\" role=\"img\" "
              "font-family=\"sans-serif\" font-size=\"12\" fill=\"#000000\">\n"
              "<title>skid-speed: &quot;a&quot; &lt; b &amp; c</title>\n"
              "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
              "<line class=\"mark interval-low\" x1=\"1.00\" y1=\"2.00\" x2=\"3.50\" y2=\"4.00\" stroke=\"#000000\" "
              "stroke-width=\"1.50\" stroke-dasharray=\"7 4\"/>\n"
              "<line x1=\"0.00\" y1=\"0.00\" x2=\"5.00\" y2=\"0.00\" stroke=\"#000000\" stroke-width=\"1.00\"/>\n"
              "<text class=\"tick-label\" x=\"12.00\" y=\"20.00\" text-anchor=\"end\" "
              "transform=\"rotate(-90 22 7.00)\">x &gt; 1 &amp; y</text>\n"
              "<rect x=\"2.00\" width=\"20\" fill=\"#d9d9d9\"/>\n"
              "<text class=\"footer\" x=\"320.00\" y=\"30.00\" text-anchor=\"middle\" font-size=\"11\">Case "
              "<tspan class=\"case-reference\">CR &lt;1&gt; &amp; &quot;2&quot;</tspan> · 1000 trials, seed 1 · " +
                  std::string(program_and_version) +
                  "</text>\n"
                  "<text class=\"footer\" x=\"320.00\" y=\"34.00\" text-anchor=\"middle\" font-size=\"11\">Case "
                  "<tspan class=\"case-reference\">none given</tspan> · made · " +
                  std::string(program_and_version) + "</text>\n</svg>\n");
}

}  // namespace
}  // namespace korvanex::uncertainty::drawing
