#pragma once
// What the program's figures for a report share: black on white, told apart
// by line style so that they print in grey; a value axis with ticks at round
// values; a title that names the calculation, the result and its unit; a
// footer with the case reference, how the figure was made and the program's
// version. Drawn as SVG.

#include <cstdint>
#include <initializer_list>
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

// Words or a value given in pieces, one after another, as joined() takes
// them: appended where they go, without a text of their own.
class Pieces {
public:
    Pieces() = default;
    Pieces(const char* one) : one_(one) {}
    Pieces(std::string_view one) : one_(one) {}
    Pieces(const std::string& one) : one_(one) {}
    Pieces(std::initializer_list<std::string_view> many) : many_(many) {}
    bool empty() const;
    void append_to(std::string& out) const;
    // Text for people: < > & " as entities.
    void append_escaped_to(std::string& out) const;

private:
    std::string_view one_;
    std::initializer_list<std::string_view> many_;
};

// A picture written element by element into one text.
class Picture {
public:
    // Its start, with its title for people and screen readers, drawn on
    // white.
    Picture(double width, double height, std::string_view title);

    // An element's start, with its class where `kind` has one; its
    // attributes, one after another; its end.
    Picture& open(std::string_view element, const Pieces& kind = {});
    Picture& attribute(std::string_view name, const Pieces& value);
    Picture& coordinate(std::string_view name, double value);
    void close() { svg_ += "/>\n"; }

    void line(double x1, double y1, double x2, double y2, double width, std::string_view dash,
              const Pieces& kind = {});
    // `more`: further attributes, as written.
    void text(double x, double y, std::string_view anchor, const Pieces& words, const Pieces& kind = {},
              const Pieces& more = {});
    // "Case CR 2026/118 · 1000000 trials, seed 1 · korvanex 2.0", the case
    // reference in a part of its own ("none given" where there is none).
    void footer(double x, double y, std::string_view case_reference, const Pieces& made);

    // The whole picture, with its end.
    std::string finished() &&;

private:
    // The start of a <text>, up to its words.
    void open_text(double x, double y, std::string_view anchor, const Pieces& kind);

    std::string svg_;
};

}  // namespace korvanex::uncertainty::drawing
