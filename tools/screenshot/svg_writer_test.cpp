/*
 * Each snapshot goes through picture_of, and paint then reads the SVG text back with regular
 * expressions into a Painted, so the tests ask about cells and pixels, not about strings. A change
 * in how the writer groups cells into elements therefore leaves them passing, as long as the
 * attributes keep the order and form that the patterns in paint expect. The fixture holds one
 * snapshot that a test edits before it calls painted(), which draws it afresh on each call. Rows
 * and columns in the helpers count from 1, while snapshot.cells counts from 0.
 */
#include "tools/screenshot/svg_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace korvanex::svg {
namespace {

// What the picture paints, read back from the SVG text: the glyph and its
// colour on each cell, and the colour of the topmost rectangle at a point.
struct Painted {
    struct Glyph {
        std::string text;
        std::string fill;
    };
    std::map<std::pair<int, int>, Glyph> glyphs;  // by (row, column)
    struct Rect {
        int x, y, width, height;
        std::string fill;
    };
    // Kept in document order, which in SVG is painting order: a later rectangle covers an earlier
    // one.
    std::vector<Rect> rects;

    // The scan does not stop at the first hit, so the last rectangle that contains the point wins.
    // Right and bottom edges are exclusive, so neighbouring rectangles do not both claim a shared
    // edge. A point outside every rectangle gives "none".
    std::string colour_at(int x, int y) const {
        std::string fill = "none";
        for (const Rect& r : rects) {
            if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) fill = r.fill;
        }
        return fill;
    }
    // Samples one pixel inside the cell's top left corner: cell (1, 1) is read at (21, 21).
    std::string background_of(int row, int column) const {
        return colour_at(border_width + (column - 1) * cell_width + 1,
                         border_width + (row - 1) * cell_height + 1);
    }
};

// A byte of the form 10xxxxxx continues the character before it, so the three bytes of "☺" stay
// together as one string.
std::vector<std::string> utf8_characters(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const auto continues = [&](std::size_t at) {
            return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
        };
        while (continues(i + length)) ++length;
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

std::string unescaped(std::string text) {
    // "&amp;" has to come last: "&amp;lt;" stands for the text "&lt;", and replacing the ampersand
    // first would turn it into "<".
    for (const auto& [entity, character] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
        for (std::size_t at; (at = text.find(entity)) != std::string::npos;) {
            text.replace(at, std::string_view(entity).size(), character);
        }
    }
    return text;
}

// Elements that match neither pattern are passed over without an error, so a change in the
// writer's format shows up as missing glyphs or the colour "none".
Painted paint(const std::string& svg) {
    Painted painted;
    const std::regex rect_pattern(
        R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="(#[0-9A-F]{6})"/>)re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), rect_pattern), end; it != end; ++it) {
        const std::smatch& m = *it;
        painted.rects.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), m[5]});
    }
    const std::regex text_pattern(R"re(<text x="([\d ]+)" y="(\d+)" fill="(#[0-9A-F]{6})">([^<]*)</text>)re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), text_pattern), end; it != end; ++it) {
        const std::smatch& m = *it;
        // Integer division accepts a y anywhere inside the row: 120 and 135 both give row 6. The x
        // positions, in contrast, are checked to the pixel below.
        const int row = (std::stoi(m[2]) - border_width) / cell_height + 1;
        std::vector<int> xs;
        std::istringstream positions(m[1]);
        for (int x; positions >> x;) xs.push_back(x);
        const std::vector<std::string> characters = utf8_characters(unescaped(m[4]));
        EXPECT_EQ(xs.size(), characters.size()) << "one x position per glyph";
        // Bounded by both lists, so that a mismatch is reported above without reading past the
        // shorter one.
        for (std::size_t i = 0; i < xs.size() && i < characters.size(); ++i) {
            const int column = (xs[i] - border_width) / cell_width + 1;
            EXPECT_EQ(xs[i], border_width + (column - 1) * cell_width) << "glyph off its cell";
            painted.glyphs[{row, column}] = {characters[i], m[3]};
        }
    }
    return painted;
}

// The program's usual screen: white on blue, blue border, cursor hidden.
class SvgWriterTest : public ::testing::Test {
protected:
    SvgWriterTest() {
        for (auto& row : snapshot.cells) {
            for (Cell& cell : row) cell.colors = {7, false, 1};
        }
        snapshot.border = 1;
    }
    // Writes left to right without wrapping, so the text has to fit between the column and the end
    // of the row.
    void put(int row, int column, std::string_view text, Colors colors = {7, false, 1}) {
        for (const char character : text) {
            snapshot.cells[row - 1][column++ - 1] = {static_cast<std::uint8_t>(character), colors};
        }
    }
    Painted painted() const { return paint(picture_of(snapshot)); }

    Snapshot snapshot;
};

TEST(SvgPalette, GivesThePcColours) {
    const std::vector<std::pair<int, std::string_view>> cases{
        {0, "#000000"}, {1, "#0000AA"}, {4, "#AA0000"}, {6, "#AA5500"},
        {7, "#AAAAAA"}, {8, "#555555"}, {12, "#FF5555"}, {15, "#FFFFFF"},
    };
    for (const auto& [colour, expected] : cases) EXPECT_EQ(palette_colour(colour), expected) << colour;
}

TEST_F(SvgWriterTest, PaintsTheBorderAroundTheGridAndEachCellsBackground) {
    // The border differs from the blue of the cells, so the two can be told apart at the edges.
    snapshot.border = 4;
    // Black covers columns 30 to 32; the checks at 29 and 33 catch a run that is one cell too
    // wide.
    put(10, 30, "   ", {7, false, 0});
    const Painted picture = painted();

    EXPECT_EQ(picture.colour_at(1, 1), "#AA0000");
    EXPECT_EQ(picture.colour_at(picture_width - 1, picture_height - 1), "#AA0000");
    const int right_of_grid = border_width + Screen::columns * cell_width + 1;
    EXPECT_EQ(picture.colour_at(right_of_grid, picture_height / 2), "#AA0000") << "the rows stop at column 80";
    EXPECT_EQ(picture.background_of(1, 1), "#0000AA");
    EXPECT_EQ(picture.background_of(25, 80), "#0000AA");
    EXPECT_EQ(picture.background_of(10, 29), "#0000AA");
    EXPECT_EQ(picture.background_of(10, 30), "#000000");
    EXPECT_EQ(picture.background_of(10, 32), "#000000");
    EXPECT_EQ(picture.background_of(10, 33), "#0000AA");
}

TEST_F(SvgWriterTest, DrawsEachGlyphOnItsCellInItsColourAndNoBlanks) {
    // The three pieces join without a gap: 15 characters from column 22 end at 36, and 7 from 37
    // end at 43. The blanks tested below are at 22 + 5 = 27 and 37 + 6 = 43.
    put(6, 22, "AUTOS WEIGHING ");
    put(6, 37, "*MORE* ", {4, false, 1});
    put(6, 44, "THAN 3000 LBS");
    put(19, 80, "X");
    snapshot.cells[19][0].character = 0;
    snapshot.cells[19][1].character = 255;
    const Painted picture = painted();

    EXPECT_EQ(picture.glyphs.at({6, 22}).text, "A");
    EXPECT_EQ(picture.glyphs.at({6, 22}).fill, "#AAAAAA");
    EXPECT_EQ(picture.glyphs.at({6, 37}).text, "*");
    EXPECT_EQ(picture.glyphs.at({6, 38}).text, "M");
    EXPECT_EQ(picture.glyphs.at({6, 38}).fill, "#AA0000");
    EXPECT_EQ(picture.glyphs.at({6, 44}).text, "T");
    EXPECT_EQ(picture.glyphs.at({6, 44}).fill, "#AAAAAA");
    EXPECT_EQ(picture.glyphs.at({19, 80}).text, "X");
    for (const int column : {27, 43}) {
        EXPECT_FALSE(picture.glyphs.contains({6, column})) << "a blank is drawn as background only";
    }
    EXPECT_FALSE(picture.glyphs.contains({20, 1})) << "code 0 is a blank";
    EXPECT_FALSE(picture.glyphs.contains({20, 2})) << "code 255 is a blank";
    // The total of 31 also catches stray glyphs on cells that no other check looks at.
    EXPECT_EQ(picture.glyphs.size(), std::string("AUTOSWEIGHING*MORE*THAN3000LBSX").size());
}

TEST_F(SvgWriterTest, EscapesMarkupAndShowsPcGlyphs) {
    const std::vector<std::pair<std::uint8_t, std::string>> cases{
        {'<', "<"}, {'>', ">"}, {'&', "&"}, {0x01, "☺"}, {0x7F, "⌂"},
        {0x9E, "₧"}, {0xB3, "│"}, {0xC9, "╔"}, {0xE1, "ß"}, {0xFB, "√"}, {0xFE, "■"},
    };
    int column = 1;
    for (const auto& [character, glyph] : cases) snapshot.cells[11][column++ - 1].character = character;
    const Painted picture = painted();

    column = 1;
    for (const auto& [character, glyph] : cases) {
        ASSERT_TRUE(picture.glyphs.contains({12, column})) << "code " << int(character);
        EXPECT_EQ(picture.glyphs.at({12, column++}).text, glyph) << "code " << int(character);
    }
}

TEST_F(SvgWriterTest, ShowsTheCursorOnlyWhenVisibleInItsShape) {
    snapshot.cursor = {19, 61};
    // With the cursor at (19, 61), left is 621, top 380, bottom 399 and lower_half 395. The
    // underline has to stay below 395, while the half block has to cover 395 but not 381.
    const int left = border_width + 60 * cell_width + 1;
    const int top = border_width + 18 * cell_height;
    const int bottom = top + cell_height - 1;
    const int lower_half = top + cell_height * 3 / 4;

    EXPECT_EQ(painted().colour_at(left, bottom), "#0000AA") << "hidden cursor";

    snapshot.cursor_visible = true;
    snapshot.cursor_shape = CursorShape::underline;
    EXPECT_EQ(painted().colour_at(left, bottom), "#AAAAAA");
    EXPECT_EQ(painted().colour_at(left, lower_half), "#0000AA");

    snapshot.cursor_shape = CursorShape::half_block;
    EXPECT_EQ(painted().colour_at(left, lower_half), "#AAAAAA");
    EXPECT_EQ(painted().colour_at(left, top + 1), "#0000AA");
}

}  // namespace
}  // namespace korvanex::svg
