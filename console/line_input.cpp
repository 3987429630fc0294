/*
 * Reads answers typed at a prompt and hands them on as numbers or texts. The ask and pause calls
 * share one loop that writes the prompt, reads a line and converts it, until the conversion
 * accepts. Each key comes from next_key, is turned into a character code, and is applied to the
 * answer line, which keeps its text and its echo on the screen in step. The break travels the same
 * way as an ordinary code and becomes an exception only in read_line. The answer line starts at
 * the cursor, so a prompt must be written before read_line begins.
 */
#include "console/line_input.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "numbers/answer.h"

namespace korvanex {

namespace {

// This unit's fault addresses are 0004:PPPP.
constexpr ErrorUnit at{0x0004};

// The character codes of the editing keys; the extended keys arrive as these.
namespace code {
// Has no entry in editing_codes, so this key types character 1 into the line.
constexpr std::uint8_t ctrl_page_down = 1;
constexpr std::uint8_t ctrl_left = 2;  // Ctrl+B
constexpr std::uint8_t break_character = 3;  // Ctrl+C
constexpr std::uint8_t ctrl_end = 5;  // Ctrl+E
constexpr std::uint8_t ctrl_right = 6;  // Ctrl+F
constexpr std::uint8_t backspace = 8;  // Ctrl+H
constexpr std::uint8_t tab = 9;  // Ctrl+I
constexpr std::uint8_t ctrl_enter = 10;  // Ctrl+J
constexpr std::uint8_t home = 11;  // Ctrl+K
constexpr std::uint8_t ctrl_home = 12;  // Ctrl+L
constexpr std::uint8_t enter = 13;
constexpr std::uint8_t end = 14;  // Ctrl+N
constexpr std::uint8_t insert = 18;  // Ctrl+R
constexpr std::uint8_t escape = 27;
constexpr std::uint8_t right = 28;  // Ctrl+backslash
constexpr std::uint8_t left = 29;  // Ctrl+]
constexpr std::uint8_t up = 30;
constexpr std::uint8_t down = 31;
constexpr std::uint8_t del = 127;
}  // namespace code

constexpr std::uint8_t blank = ' ';
constexpr int tab_stop = 8;

// What a character code does to the answer line.
enum class Edit : std::uint8_t {
    type, enter, backspace, del, left, right, to_end, cut, erase, switch_insert, tab, refuse, stop,
};

struct CodeEdit {
    std::uint8_t code;
    Edit edit;
};

constexpr CodeEdit editing_codes[] = {
    {code::enter, Edit::enter},
    {code::backspace, Edit::backspace},
    {code::del, Edit::del},
    {code::left, Edit::left},
    {code::right, Edit::right},
    {code::end, Edit::to_end},
    {code::ctrl_end, Edit::cut},
    {code::escape, Edit::erase},
    {code::insert, Edit::switch_insert},
    {code::tab, Edit::tab},
    {code::home, Edit::refuse},
    {code::ctrl_home, Edit::refuse},
    {code::up, Edit::refuse},
    {code::down, Edit::refuse},
    {code::ctrl_left, Edit::refuse},
    {code::ctrl_right, Edit::refuse},
    {code::ctrl_enter, Edit::refuse},
    {code::break_character, Edit::stop},
};

// Every code not listed is typed into the line.
constexpr auto edit_of_code = [] {
    // One entry for each value of an 8-bit code, so apply can index the table without a range
    // check.
    std::array<Edit, 256> edits{};
    edits.fill(Edit::type);
    for (const CodeEdit& entry : editing_codes) edits[entry.code] = entry.edit;
    return edits;
}();

struct ExtendedCode {
    ExtendedKey key;
    std::uint8_t code;
};

// The extended keys that stand for a character code; all others are refused.
constexpr ExtendedCode extended_codes[] = {
    {ExtendedKey::left, code::left},
    {ExtendedKey::right, code::right},
    {ExtendedKey::up, code::up},
    {ExtendedKey::down, code::down},
    {ExtendedKey::home, code::home},
    {ExtendedKey::end, code::end},
    {ExtendedKey::insert, code::insert},
    {ExtendedKey::del, code::del},
    {ExtendedKey::ctrl_left, code::ctrl_left},
    {ExtendedKey::ctrl_right, code::ctrl_right},
    {ExtendedKey::ctrl_home, code::ctrl_home},
    {ExtendedKey::ctrl_end, code::ctrl_end},
    {ExtendedKey::ctrl_page_down, code::ctrl_page_down},
};

// A plain key gives its own code, so Ctrl+K and Home both arrive as 11 and act alike. An empty
// result makes read_line beep.
std::optional<std::uint8_t> code_of(Key key) {
    if (!key.extended) return key.code;
    for (const ExtendedCode& entry : extended_codes) {
        if (entry.key == key.extended_key) return entry.code;
    }
    return std::nullopt;
}

// Tells read_line how to go on: wait for the next key, beep first, return the line, or throw
// BreakKeyPressed.
enum class Outcome { handled, refused, entered, broken };

// The answer line being edited, and its echo on the screen. The line's
// characters stand in consecutive cells from the start position on, so the
// cell of any index follows from the start, which moves up when the text
// area scrolls (except from row 1).
class AnswerLine {
public:
    // The cursor's cell becomes index 0. Scrolls are counted from this moment, so those caused by
    // earlier output do not shift the start.
    explicit AnswerLine(Screen& screen)
        : screen_(screen), start_(screen.cursor()), seen_scrolls_(screen.scrolls()) {}

    const std::string& text() const { return text_; }
    bool insert_mode() const { return insert_mode_; }

    Outcome apply(std::uint8_t character_code) {
        switch (edit_of_code[character_code]) {
            case Edit::type: return type(character_code);
            case Edit::enter: return Outcome::entered;
            case Edit::backspace: return backspace();
            case Edit::del: return delete_under_cursor();
            // At either end of the line the index stays where it is without a beep, but move_to
            // still ends insert mode.
            case Edit::left: return move_to(index_ == 0 ? 0 : index_ - 1);
            case Edit::right: return move_to(index_ == text_.size() ? index_ : index_ + 1);
            case Edit::to_end: return move_to(text_.size());
            case Edit::cut: return cut_at(index_);
            case Edit::erase: return cut_at(0);
            case Edit::switch_insert: insert_mode_ = !insert_mode_; return Outcome::handled;
            case Edit::tab: return tab();
            case Edit::refuse: return Outcome::refused;
            case Edit::stop: return Outcome::broken;
        }
        return Outcome::refused;
    }

private:
    // Overwrites at the index, or inserts in insert mode; at the end of the line both lengthen it.
    // Only lengthening is limited, so a line of 255 characters refuses an insert but can still be
    // overwritten in place.
    Outcome type(std::uint8_t character) {
        const bool lengthens = insert_mode_ || index_ == text_.size();
        if (lengthens && text_.size() == LineInput::max_line_length) return Outcome::refused;
        if (insert_mode_) {
            text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(index_), static_cast<char>(character));
            // The characters behind the new one have each moved a cell to the right, so the whole
            // tail is written again.
            write_from(index_, std::string_view(text_).substr(index_));
        } else {
            if (index_ == text_.size()) {
                text_.push_back(static_cast<char>(character));
            } else {
                text_[index_] = static_cast<char>(character);
            }
            write_from(index_, std::string_view(text_).substr(index_, 1));
        }
        ++index_;
        place_cursor();
        return Outcome::handled;
    }

    // Steps left and deletes there. At index 0 it does nothing and does not beep. Insert mode
    // stays on, unlike after a cursor move.
    Outcome backspace() {
        if (index_ == 0) return Outcome::handled;
        --index_;
        return delete_under_cursor();
    }

    Outcome delete_under_cursor() {
        if (index_ == text_.size()) return Outcome::handled;
        text_.erase(index_, 1);
        // The extra blank clears the cell that the shortened tail no longer covers: deleting B
        // from ABC writes C and a blank over the cells of B and C.
        write_from(index_, text_.substr(index_) + static_cast<char>(blank));
        place_cursor();
        return Outcome::handled;
    }

    // Takes an index from 0 to the line's length, where the length means the cell behind the last
    // character. It ends insert mode, so moving, cutting and erasing all return to overwriting.
    Outcome move_to(std::size_t index) {
        insert_mode_ = false;
        index_ = index;
        place_cursor();
        return Outcome::handled;
    }

    // Blanks the line on the screen from `index` on and ends the line there.
    Outcome cut_at(std::size_t index) {
        // The blanks are counted from the old length, so this comes before the resize: cutting 10
        // characters at index 4 writes 6 blanks.
        write_from(index, std::string(text_.size() - index, static_cast<char>(blank)));
        text_.resize(index);
        return move_to(index);
    }

    // Types blanks until the cursor's column is a multiple of 8: from column 3 five blanks lead to
    // column 8, from column 8 eight lead to column 16. Inside the line they overwrite, or push the
    // tail along in insert mode.
    Outcome tab() {
        const int blanks = tab_stop - screen_.cursor().column % tab_stop;
        // Tested for all blanks together, so a tab is typed whole or not at all. The sum must stay
        // below 255: with 5 blanks a line of 249 passes and one of 250 is refused, even where the
        // blanks would only overwrite.
        if (text_.size() + static_cast<std::size_t>(blanks) >= LineInput::max_line_length) {
            return Outcome::refused;
        }
        for (int count = 0; count < blanks; ++count) type(blank);
        return Outcome::handled;
    }

    // Counts cells from the top left, row after row. With the start at row 5, column 78, index 5
    // gives 320 + 77 + 5 = 402, which is row 6, column 3.
    Position position_of(std::size_t index) const {
        const int offset = (start_.row - 1) * Screen::columns + (start_.column - 1) + static_cast<int>(index);
        return Position{offset / Screen::columns + 1, offset % Screen::columns + 1};
    }

    // Leaves the cursor behind the written characters, so an edit places it again afterwards. The
    // scrolls are followed at once, because the next position_of needs the moved start.
    void write_from(std::size_t index, std::string_view characters) {
        screen_.move_cursor(position_of(index));
        screen_.write_text(characters);
        follow_scrolls();
    }

    void follow_scrolls() {
        for (; seen_scrolls_ < screen_.scrolls(); ++seen_scrolls_) {
            if (start_.row > 1) --start_.row;
        }
    }

    void place_cursor() { screen_.move_cursor(position_of(index_)); }

    Screen& screen_;
    Position start_;
    std::uint64_t seen_scrolls_;
    std::string text_;
    // Runs from 0 to text_.size(); at the size, a typed character is appended.
    std::size_t index_ = 0;
    bool insert_mode_ = false;
};

// Returns a view into the given text, so that text must outlive it. For two blanks, "12" and a
// blank, first is 2 and the last is 3, which keeps 2 characters. A text of blanks alone gives an
// empty view.
std::string_view without_surrounding_blanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::optional<Real> number_answer(std::string_view line) { return convert_number_answer(line, at(0x0001)); }

}  // namespace

// `typed` belongs to the caller and is replaced each round, so it ends as the accepted line. Only
// the conversion stands inside the try, so a break thrown by read_line passes through and ends the
// question.
template <typename Answer>
Task<Answer> LineInput::ask_until_accepted(std::string_view prompt, std::optional<Answer> (*convert)(std::string_view),
                                           std::string& typed) {
    for (;;) {
        screen_.write_text(prompt);
        screen_.write_text("? ");
        typed = co_await read_line();
        screen_.new_line();
        bool overflowed = false;
        try {
            if (std::optional<Answer> answer = convert(typed)) co_return std::move(*answer);
        } catch (const RuntimeError&) {
            overflowed = true;
        }
        // A line that is merely not accepted gets the redo message alone; a failed conversion gets
        // the overflow message and then the redo message.
        if (overflowed) {
            // Whatever failed, the user is told the number was too large.
            screen_.write_text(error_message(ErrorCode::overflow));
            screen_.new_line();
        }
        screen_.write_text("?Redo from start");
        screen_.new_line();
    }
}

Task<Real> LineInput::ask_number(std::string_view prompt) {
    // Taken before the prompt is written, since the prompt then joins the screen's line so far and
    // would be counted twice.
    const std::string question = question_of(prompt);
    device_.asking(AnswerKind::number);
    std::string typed;
    const Real value = co_await ask_until_accepted(prompt, number_answer, typed);
    // The typed text is a view into a local of this coroutine, so an observer must copy what it
    // wants to keep.
    if (observer_ != nullptr) observer_->answered_number(question, without_surrounding_blanks(typed), value);
    co_return value;
}

Task<std::string> LineInput::ask_text(std::string_view prompt, AnswerKind kind) {
    const std::string question = question_of(prompt);
    device_.asking(kind);
    std::string typed;
    std::string answer = co_await ask_until_accepted(prompt, convert_text_answer, typed);
    // Here the observer gets the converted answer, not the raw line.
    if (observer_ != nullptr) observer_->answered_text(question, answer);
    co_return answer;
}

Task<Real> LineInput::pause_for_number(std::string_view prompt) {
    device_.asking(AnswerKind::number);
    std::string typed;
    co_return co_await ask_until_accepted(prompt, number_answer, typed);
}

Task<std::string> LineInput::pause_for_text(std::string_view prompt) {
    device_.asking(AnswerKind::text);
    std::string typed;
    co_return co_await ask_until_accepted(prompt, convert_text_answer, typed);
}

// A question may be printed before its prompt ("... IF 120.5 )" and an
// empty prompt).
std::string LineInput::question_of(std::string_view prompt) const {
    if (observer_ == nullptr) return {};
    const std::string_view before = without_surrounding_blanks(screen_.line_so_far());
    const std::string_view asked = without_surrounding_blanks(prompt);
    if (before.empty()) return std::string(asked);
    if (asked.empty()) return std::string(before);
    return std::string(before).append(" ").append(asked);
}

// Keys 1 to 10 use entries 0 to 9, and a text is cut to 15 characters. An empty text leaves the
// key without a definition, so next_key returns the key itself.
void LineInput::define_soft_key(int number, std::string_view text) {
    if (number < 1 || number > static_cast<int>(soft_key_texts_.size())) {
        raise_error(ErrorCode::illegal_function_call, at(0x0002));
    }
    soft_key_texts_[static_cast<std::size_t>(number - 1)] = std::string(text.substr(0, max_soft_key_length));
    screen_.blank_soft_key_line();
}

Task<std::string> LineInput::read_line() {
    AnswerLine line(screen_);
    for (;;) {
        // The cursor shows only while a key is awaited, and its shape tells the insert mode. It is
        // hidden again before the edit writes its echo.
        screen_.show_cursor(line.insert_mode() ? CursorShape::half_block : CursorShape::underline);
        const Key key = co_await next_key();
        screen_.hide_cursor();
        const std::optional<std::uint8_t> code = code_of(key);
        switch (code ? line.apply(*code) : Outcome::refused) {
            case Outcome::handled: break;
            case Outcome::refused: beep(); break;
            // Enter hands over the whole line, wherever the cursor stands in it.
            case Outcome::entered: co_return line.text();
            case Outcome::broken: throw BreakKeyPressed{};
        }
    }
}

Task<Key> LineInput::next_key() {
    for (;;) {
        if (device_.take_break()) {
            pending_soft_key_text_.clear();  // the break cancels a soft key half typed
            co_return Key::character(code::break_character);
        }
        // The rest of a soft key text goes before keys from the device. The screen is not
        // presented between its characters, only when a wait for a key begins.
        if (!pending_soft_key_text_.empty()) co_return take_pending_character();
        device_.present(screen_);
        const std::optional<Key> key = co_await device_.key();
        if (!key) continue;
        const int function_key = key->extended ? function_key_number(key->extended_key) : 0;
        // A function key without a text falls through and is returned as it is; extended_codes has
        // no entry for it, so read_line beeps.
        if (function_key != 0 && !soft_key_texts_[static_cast<std::size_t>(function_key - 1)].empty()) {
            // The definition in force now is typed, even if it changes later.
            pending_soft_key_text_ = soft_key_texts_[static_cast<std::size_t>(function_key - 1)];
            co_return take_pending_character();
        }
        co_return *key;
    }
}

// The pending text must not be empty; next_key makes sure of that. A code 13 in it acts as Enter,
// and what follows stays pending for the next line.
Key LineInput::take_pending_character() {
    const auto character = static_cast<std::uint8_t>(pending_soft_key_text_.front());
    pending_soft_key_text_.erase(0, 1);
    return Key::character(character);
}

void LineInput::beep() { device_.beep(); }

}  // namespace korvanex
