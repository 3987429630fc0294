#include "web/page_device.h"

#include <array>
#include <cstdint>
#include <memory>

#include <emscripten.h>

#include "console/pc_glyphs.h"
#include "console/screen.h"
#include "web/browser_keys.h"
#include "web/cell_layout.h"

// The page's side lives in site/page.js as the global korvanexPage; these and
// the exported functions below are the only ways in and out of it.

EM_JS(void, page_present, (const std::uint32_t* cells, int count, int cursor_row, int cursor_column,
                           int cursor_shape, int border), {
    korvanexPage.present(HEAPU32.subarray(cells >> 2, (cells >> 2) + count), cursor_row, cursor_column,
                         cursor_shape, border);
});
EM_JS(void, page_want_key, (), { korvanexPage.wantKey(); });
EM_JS(int, page_take_break, (), { return korvanexPage.takeBreak() ? 1 : 0; });
EM_JS(void, page_sleep, (double milliseconds), { korvanexPage.sleep(milliseconds); });
EM_JS(void, page_beep, (), { korvanexPage.beep(); });
EM_JS(void, page_asking, (int kind), { korvanexPage.asking(kind); });
EM_JS(void, page_show_exit_status, (int status), { korvanexPage.ended(status); });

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

// The run now on the page, which lives until the next one starts.
struct PageRun {
    explicit PageRun(PageProgram& make) : program(make(device)) {}
    PageDevice device;
    Task<int> program;
};

PageProgram* page_program = nullptr;
std::unique_ptr<PageRun> run;

// After each event the program has gone on to its next wait, or ended.
void show_if_ended() {
    if (run && run->program.done()) page_show_exit_status(run->program.result());
}

void start_run() {
    run.reset();
    run = std::make_unique<PageRun>(*page_program);
    run->program.start();
    show_if_ended();
}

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

void PageDevice::waiting() {
    if (awaited() == Awaited::key) page_want_key();
    else page_sleep(std::chrono::duration<double, std::milli>(pause_length()).count());
}

// A name that is no key at all leaves the program waiting for the next one.
void PageDevice::key_came(std::optional<std::string_view> name) {
    if (!name) return resume_with_key(std::nullopt);
    if (const std::optional<Key> key = map_browser_key(*name)) return resume_with_key(key);
    page_want_key();
}

bool PageDevice::take_break() { return page_take_break() != 0; }

void PageDevice::beep() { page_beep(); }

// page.js knows the kinds by these numbers.
static_assert(static_cast<int>(AnswerKind::number) == 0 && static_cast<int>(AnswerKind::menu_choice) == 1 &&
              static_cast<int>(AnswerKind::text) == 2);

void PageDevice::asking(AnswerKind kind) { page_asking(static_cast<int>(kind)); }

void run_in_page(PageProgram& program) {
    page_program = &program;
    start_run();
}

}  // namespace korvanex

// The page's events, each of which resumes the program where it waits.
extern "C" {

// A key by the name the page gives it; none (a null name) when the page woke
// the program for the break key.
EMSCRIPTEN_KEEPALIVE void korvanex_key(const char* name) {
    if (!korvanex::run) return;
    korvanex::run->device.key_came(name == nullptr ? std::nullopt : std::optional<std::string_view>(name));
    korvanex::show_if_ended();
}

EMSCRIPTEN_KEEPALIVE void korvanex_pause_ended() {
    if (!korvanex::run) return;
    korvanex::run->device.pause_ended();
    korvanex::show_if_ended();
}

// "Start again", once the last run has ended.
EMSCRIPTEN_KEEPALIVE void korvanex_start_again() {
    if (korvanex::run && !korvanex::run->program.done()) return;
    korvanex::start_run();
}

}  // extern "C"
