/*
 * Draws a screen snapshot as SVG text. picture_of adds layers from back to front: a full rectangle
 * in the border colour, the cell backgrounds, the glyphs, then the cursor. SVG paints later
 * elements over earlier ones, so this order must stay. All cell positions come from left_of and
 * top_of, and the colours from a palette built once.
 */
#include "tools/screenshot/svg_writer.h"

#include <array>
#include <cstdio>
#include <string>

#include "console/colors.h"
#include "console/pc_glyphs.h"

namespace korvanex::svg {

namespace {

// "#RRGGBB" of each PC colour.
const std::array<std::string, 16> palette = [] {
    std::array<std::string, 16> names;
    for (std::size_t colour = 0; colour < names.size(); ++colour) {
        // Eight characters hold the hash, six digits and the closing zero.
        std::array<char, 8> name{};
        std::snprintf(name.data(), name.size(), "#%06X", pc_color_rgb[colour]);
        names[colour] = name.data();
    }
    return names;
}();

// The baseline sits low enough in the cell for descenders to stay inside it.
constexpr int baseline_offset = 15;
constexpr int font_size = 16;
constexpr int underline_height = 2;

// Rows and columns count from 1, so the first cell starts right at the inner edge of the border.
int left_of(int column) { return border_width + (column - 1) * cell_width; }
int top_of(int row) { return border_width + (row - 1) * cell_height; }

// The value is written as it stands, so it must not contain a double quote, an ampersand or a
// less-than sign.
std::string attribute(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + std::string(value) + "\"";
}

std::string attribute(std::string_view name, int value) { return attribute(name, std::to_string(value)); }

std::string rect(int x, int y, int width, int height, std::string_view fill) {
    return "<rect" + attribute("x", x) + attribute("y", y) + attribute("width", width) +
           attribute("height", height) + attribute("fill", fill) + "/>\n";
}

// The whole string is compared, so this works for a single glyph and not for longer text.
std::string escaped(std::string glyph) {
    if (glyph == "&") return "&amp;";
    if (glyph == "<") return "&lt;";
    if (glyph == ">") return "&gt;";
    return glyph;
}

// Codes 0 and 255 are blank on the PC as well.
bool is_blank(std::uint8_t character) { return character == ' ' || character == 0 || character == 255; }

// One rectangle for each run of cells with the same background.
std::string backgrounds_of_row(const Snapshot& snapshot, int row) {
    std::string out;
    int run_start = 1;
    // The loop goes one column past the last to close the final run. If columns 1 to 3 share a
    // colour and 4 differs, column 4 writes a rectangle three cells wide from column 1.
    for (int column = 2; column <= Screen::columns + 1; ++column) {
        const int background = snapshot.cell(row, run_start).colors.background;
        // The column is tested first, so that no cell beyond the row is read.
        if (column <= Screen::columns && snapshot.cell(row, column).colors.background == background) continue;
        out += rect(left_of(run_start), top_of(row), (column - run_start) * cell_width, cell_height,
                    palette_colour(background));
        run_start = column;
    }
    return out;
}

// One text element for each glyph, placed on its own cell: a renderer that
// ignores per-glyph positions, or a font of another width, cannot shift the grid.
std::string glyphs_of_row(const Snapshot& snapshot, int row) {
    std::string out;
    for (int column = 1; column <= Screen::columns; ++column) {
        const Cell& cell = snapshot.cell(row, column);
        // The background is already painted, so a blank needs no element.
        if (is_blank(cell.character)) continue;
        out += "<text" + attribute("x", left_of(column)) + attribute("y", top_of(row) + baseline_offset) +
               attribute("fill", palette_colour(cell.colors.foreground)) + ">" +
               escaped(utf8_encode(pc_glyph(cell.character))) + "</text>\n";
    }
    return out;
}

std::string cursor_of(const Snapshot& snapshot) {
    if (!snapshot.cursor_visible) return {};
    const Position at = snapshot.cursor;
    const bool half_block = snapshot.cursor_shape == CursorShape::half_block;
    // Either shape is measured up from the bottom of the cell: the lower half, or a thin line.
    const int height = half_block ? cell_height / 2 : underline_height;
    return rect(left_of(at.column), top_of(at.row) + cell_height - height, cell_width, height,
                palette_colour(snapshot.cell(at.row, at.column).colors.foreground));
}

}  // namespace

// The mask keeps the index within 0 to 15, so 17 gives colour 1. The view points into the palette,
// which lasts as long as the program.
std::string_view palette_colour(int colour) { return palette[colour & 15]; }

std::string picture_of(const Snapshot& snapshot) {
    const std::string size = std::to_string(picture_width) + " " + std::to_string(picture_height);
    std::string out = "<svg" + attribute("xmlns", "http://www.w3.org/2000/svg") +
                      attribute("width", picture_width) + attribute("height", picture_height) +
                      attribute("viewBox", "0 0 " + size) + attribute("shape-rendering", "crispEdges") + ">\n";
    // This covers the whole picture; the rows then paint over all but the border.
    out += rect(0, 0, picture_width, picture_height, palette_colour(snapshot.border));
    for (int row = 1; row <= Screen::rows; ++row) out += backgrounds_of_row(snapshot, row);
    // The group sets the font once for all the text elements in it.
    out += "<g" + attribute("font-family", "DejaVu Sans Mono, Menlo, Consolas, monospace") +
           attribute("font-size", font_size) + ">\n";
    for (int row = 1; row <= Screen::rows; ++row) out += glyphs_of_row(snapshot, row);
    out += "</g>\n";
    out += cursor_of(snapshot);
    out += "</svg>\n";
    return out;
}

}  // namespace korvanex::svg
