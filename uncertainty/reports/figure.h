#pragma once
// What the program's figures for a report share: black on white, told apart
// by line style so that they print in grey; a value axis with ticks at round
// values; a title that names the calculation, the result and its unit; a
// footer with the case reference, how the figure was made and the program's
// version. Drawn as SVG.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvanex::uncertainty::drawing {

inline constexpr std::string_view black = "#000000";
inline constexpr std::string_view white = "#ffffff";
inline constexpr std::string_view light_grey = "#d9d9d9";
inline constexpr std::string_view grey = "#7f7f7f";

// A line's style: solid, dashed or dotted.
inline constexpr std::string_view solid = "";
inline constexpr std::string_view dashed = "7 4";
inline constexpr std::string_view dotted = "2 3";

// Values from `low` to `high` laid on a span of the picture.
class Scale {
public:
    Scale(double low, double high, double from, double to);
    double at(double value) const { return from_ + (value - low_) / span_ * (to_ - from_); }

private:
    double low_;
    double span_;
    double from_;
    double to_;
};

// Round values between `low` and `high`, bounds included, a step of 1, 2 or
// 5 times a power of ten apart, as many as fit `most` and no fewer than two
// where the span allows.
struct Ticks {
    std::vector<double> values;
    double step = 1;
};
Ticks round_ticks(double low, double high, int most);
// A tick's label with the decimals its step needs: "45", "44.5", ".002".
std::string tick_label(double value, double step);

// A coordinate of the picture.
std::string coordinate(double value);
// Text for people in the picture: < > & " as entities.
std::string escaped(std::string_view text);

std::string line(double x1, double y1, double x2, double y2, double width, std::string_view dash,
                 std::string_view kind = {});
std::string text(double x, double y, std::string_view anchor, std::string_view words, std::string_view kind = {},
                 std::string_view more = {});

// The start of the picture, with its title for people and screen readers,
// drawn on white.
std::string start(double width, double height, std::string_view title);
// "Case CR 2026/118 · 1000000 trials, seed 1 · korvanex 2.0", the case
// reference in a part of its own ("none given" where there is none).
std::string footer(double x, double y, std::string_view case_reference, std::string_view made);

}  // namespace korvanex::uncertainty::drawing
