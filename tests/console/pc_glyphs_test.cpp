/*
 * Checks the table that turns character codes of the screen into Unicode glyphs, the way back for
 * typed characters, the replacements for terminals without UTF-8, and the encoding as UTF-8 bytes.
 * The functions are called directly, without a console or a device.
 */
#include "console/pc_glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>

namespace korvanex {
namespace {

struct Glyph {
    std::uint8_t code;
    char32_t glyph;
};

TEST(PcGlyphs, KnownCodesShowTheirPcGlyphs) {
    const Glyph glyphs[] = {{0, U' '},         {1, U'\u263A'},   {3, U'\u2665'}, {26, U'\u2192'},
                            {'A', U'A'},       {127, U'\u2302'}, {128, U'\u00C7'}, {130, U'\u00E9'},
                            {176, U'\u2591'},  {196, U'\u2500'}, {219, U'\u2588'}, {225, U'\u00DF'},
                            {254, U'\u25A0'},  {255, U'\u00A0'}};
    for (const Glyph& glyph : glyphs) EXPECT_EQ(pc_glyph(glyph.code), glyph.glyph) << int{glyph.code};
}

// Going there and back also proves that no two codes from 128 up share a glyph.
TEST(PcGlyphs, EveryGlyphOfTheUpperHalfLeadsBackToItsCode) {
    for (int code = 128; code < 256; ++code) {
        const auto back = pc_code_of(pc_glyph(static_cast<std::uint8_t>(code)));
        ASSERT_TRUE(back) << code;
        EXPECT_EQ(*back, code);
    }
}

// These glyphs are in the table, but pc_code_of gives no code for them. U+2302 belongs to code
// 127, the last one of the lower half.
TEST(PcGlyphs, GlyphsOfTheLowerHalfAreNotTyped) {
    EXPECT_FALSE(pc_code_of(U'A'));
    EXPECT_FALSE(pc_code_of(U'\u263A'));
    EXPECT_FALSE(pc_code_of(U'\u2302'));
}

// One grid cell must stay one terminal cell.
TEST(PcGlyphs, EveryGlyphIsOneCellWideAndNoneRepeats) {
    // wcwidth depends on the locale and needs a UTF-8 one to know these glyphs, so the test stops
    // if it cannot be set.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) {
        const char32_t glyph = pc_glyph(static_cast<std::uint8_t>(code));
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1) << code;
        // insert reports false for a glyph seen before. The blank is exempt and may stand for
        // several codes.
        EXPECT_TRUE(seen.insert(glyph).second || glyph == U' ') << code;
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_CTYPE, "C");
}

TEST(PcGlyphs, WithoutUtf8OnlyPrintableAsciiShowsItself) {
    EXPECT_EQ(cell_glyph('A', false), U'A');
    EXPECT_EQ(cell_glyph('~', false), U'~');
    EXPECT_EQ(cell_glyph(0, false), U' ');
    // Code 0 becomes a blank, but other codes outside printable ASCII become the placeholder, so
    // the cell is still seen to be filled.
    EXPECT_EQ(cell_glyph(1, false), glyph_placeholder);
    EXPECT_EQ(cell_glyph(127, false), glyph_placeholder);
    EXPECT_EQ(cell_glyph(130, false), glyph_placeholder);
    EXPECT_EQ(cell_glyph(130, true), U'\u00E9');
}

// One glyph for each length from one to four bytes.
TEST(PcGlyphs, Utf8EncodingOfEachLength) {
    EXPECT_EQ(utf8_encode(U'A'), "A");
    EXPECT_EQ(utf8_encode(U'\u00E9'), "\xC3\xA9");
    EXPECT_EQ(utf8_encode(U'\u263A'), "\xE2\x98\xBA");
    EXPECT_EQ(utf8_encode(U'\U0001F600'), "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace korvanex
