/*
 * Carries the Device calls over to the page's script and brings its answers back as plain numbers
 * and a UTF-8 name. Drawing, the beep and the break flag are direct calls that return at once,
 * while waiting for a key, sleeping and waiting for a restart suspend the program until a promise
 * settles. A screen is packed into an array of 32-bit cells before it is handed over, and key
 * names pass through map_browser_key.
 */
#include "web/page_device.h"

#include <array>
#include <cstdint>

#include <emscripten.h>

#include "console/pc_glyphs.h"
#include "console/screen.h"
#include "web/browser_keys.h"
#include "web/cell_layout.h"

// The page's side lives in site/page.js as the global korvanexPage; these are
// the only ways in and out of it.

EM_JS(void, page_present, (const std::uint32_t* cells, int count, int cursor_row, int cursor_column,
                           int cursor_shape, int border), {
    korvanexPage.present(HEAPU32.subarray(cells >> 2, (cells >> 2) + count), cursor_row, cursor_column,
                         cursor_shape, border);
});
// Returns 0 when the page answers null instead of a key. Otherwise the name is written with its
// terminating zero, cut short if it would exceed size bytes.
EM_ASYNC_JS(int, page_next_key, (char* name, int size), {
    const key = await korvanexPage.nextKey();
    if (key === null) return 0;
    stringToUTF8(key, name, size);
    return 1;
});
EM_JS(int, page_take_break, (), { return korvanexPage.takeBreak() ? 1 : 0; });
EM_ASYNC_JS(void, page_sleep, (double milliseconds), { await korvanexPage.sleep(milliseconds); });
EM_JS(void, page_beep, (), { korvanexPage.beep(); });
EM_JS(void, page_asking, (int kind), { korvanexPage.asking(kind); });
EM_JS(void, page_show_exit_status, (int status), { korvanexPage.ended(status); });
EM_ASYNC_JS(void, page_wait_for_start_again, (), { await korvanexPage.startAgain(); });

namespace korvanex {

namespace {

// The numbers are passed to the page as they stand, so they must agree with what its script
// expects.
enum class PageCursor { hidden = 0, underline = 1, block = 2 };

// The masks keep a colour number too large for its field from spilling into the next one. Glyph 65
// with foreground 7 and background 1 gives 65 + (7 << 21) + (1 << 25) = 48234561.
std::uint32_t packed_cell(const Cell& cell) {
    using namespace cell_layout;
    return static_cast<std::uint32_t>(pc_glyph(cell.character)) |
           (cell.colors.foreground & mask(foreground_bits)) << foreground_shift |
           (cell.colors.background & mask(background_bits)) << background_shift;
}

PageCursor page_cursor(const Screen& screen) {
    if (!screen.cursor_visible()) return PageCursor::hidden;
    return screen.cursor_shape() == CursorShape::half_block ? PageCursor::block : PageCursor::underline;
}

// Longer than any key name the page reports.
constexpr int key_name_size = 64;

}  // namespace

void PageDevice::present(const Screen& screen) {
    for (int row = 1; row <= Screen::rows; ++row)
        for (int column = 1; column <= Screen::columns; ++column)
            cells_[static_cast<std::size_t>((row - 1) * Screen::columns + column - 1)] =
                packed_cell(screen.cell(row, column));
    // The script receives a view onto cells_ in the program's memory, not a copy, so the next
    // present overwrites what that view shows.
    page_present(cells_.data(), static_cast<int>(cells_.size()), screen.cursor().row, screen.cursor().column,
                 static_cast<int>(page_cursor(screen)), screen.border());
}

// A name that maps to no key is dropped and the wait begins again; an empty result therefore means
// only that the page answered null.
std::optional<Key> PageDevice::wait_for_key() {
    for (;;) {
        std::array<char, key_name_size> name{};
        if (page_next_key(name.data(), key_name_size) == 0) return std::nullopt;
        if (const auto key = map_browser_key(name.data())) return key;
    }
}

bool PageDevice::take_break() { return page_take_break() != 0; }

void PageDevice::sleep(std::chrono::microseconds duration) {
    // Converting to a floating-point count keeps fractions of a millisecond: 1500 microseconds
    // become 1.5.
    page_sleep(std::chrono::duration<double, std::milli>(duration).count());
}

void PageDevice::beep() { page_beep(); }

// page.js knows the kinds by these numbers.
static_assert(static_cast<int>(AnswerKind::number) == 0 && static_cast<int>(AnswerKind::menu_choice) == 1 &&
              static_cast<int>(AnswerKind::text) == 2);

void PageDevice::asking(AnswerKind kind) { page_asking(static_cast<int>(kind)); }

void show_exit_status(int status) { page_show_exit_status(status); }

void wait_for_start_again() { page_wait_for_start_again(); }

}  // namespace korvanex
