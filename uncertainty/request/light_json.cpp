#include "uncertainty/request/light_json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

// Only the library's shortest round-trip digits of a double are taken, so
// that every number is written exactly as the library writes it.
#include <nlohmann/json.hpp>

#include "numbers/decimal_double.h"

namespace korvanex::uncertainty {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<unsigned> hex_value(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | code >> 6));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | code >> 12));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | code >> 18));
        out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The length of the well-formed UTF-8 character at the start of the text
// (RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF), or 0.
std::size_t utf8_length(std::string_view text) {
    const auto byte = [&](std::size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0U; };
    const auto in = [](unsigned value, unsigned low, unsigned high) { return value >= low && value <= high; };
    const unsigned first = byte(0);
    if (first < 0x80) return 1;
    if (in(first, 0xC2, 0xDF)) return in(byte(1), 0x80, 0xBF) ? 2 : 0;
    if (first >= 0xE0 && first <= 0xEF) {
        const unsigned low = first == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = first == 0xED ? 0x9F : 0xBF;
        return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
    }
    if (in(first, 0xF0, 0xF4)) {
        const unsigned low = first == 0xF0 ? 0x90 : 0x80;
        const unsigned high = first == 0xF4 ? 0x8F : 0xBF;
        return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

template <typename Natural>
void append_natural(std::string& out, Natural value) {
    std::array<char, 24> digits{};
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) out.push_back(digits[--count]);
}

void dump_text(std::string& out, std::string_view text) {
    out.push_back('"');
    while (!text.empty()) {
        const std::size_t length = utf8_length(text);
        if (length == 0) throw std::domain_error("a JSON text that is not UTF-8");
        const char c = text.front();
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out.push_back("0123456789abcdef"[(c >> 4) & 0xF]);
                    out.push_back("0123456789abcdef"[c & 0xF]);
                } else {
                    out.append(text.substr(0, length));
                }
        }
        text.remove_prefix(length);
    }
    out.push_back('"');
}

}  // namespace

// Reads a whole text by the library's grammar (RFC 8259, a byte-order mark
// allowed in front), without recursion, so that no nesting is too deep.
class LightJsonReader {
public:
    using Event = LightJson::parse_event_t;

    LightJsonReader(std::string_view text, const LightJson::parser_callback_t* watch) : text_(text), watch_(watch) {}

    std::optional<LightJson> read() {
        if (!skip_byte_order_mark()) return std::nullopt;
        std::vector<Open> open;
        for (;;) {
            std::optional<LightJson> value = read_value(open);
            if (!value) {
                if (failed_) return std::nullopt;
                continue;  // a container was opened: its first value comes next
            }
            // The value goes into the containers it closes, up to one that goes on.
            for (;;) {
                if (open.empty()) {
                    skip_blanks();
                    if (at_ != text_.size()) return std::nullopt;
                    return value;
                }
                Open& top = open.back();
                add(top, std::move(*value));
                skip_blanks();
                const bool is_object = top.container.is_object();
                if (next_is(',')) {
                    if (is_object && !read_key(top, static_cast<int>(open.size()))) return std::nullopt;
                    break;
                }
                if (!next_is(is_object ? '}' : ']')) return std::nullopt;
                value = std::move(top.container);
                open.pop_back();
                tell(static_cast<int>(open.size()), is_object ? Event::object_end : Event::array_end, *value);
            }
        }
    }

private:
    struct Open {
        LightJson container;
        std::string key;  // of the member whose value comes next
    };

    bool skip_byte_order_mark() {
        if (text_.empty() || text_.front() != '\xEF') return true;
        if (text_.substr(0, 3) != "\xEF\xBB\xBF") return false;
        at_ = 3;
        return true;
    }

    void skip_blanks() {
        while (at_ < text_.size() && is_blank(text_[at_])) ++at_;
    }

    bool next_word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    bool next_is(char c) {
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }

    // A whole value, or none: a container opened (pushed), or a failure.
    std::optional<LightJson> read_value(std::vector<Open>& open) {
        skip_blanks();
        if (at_ >= text_.size()) return fail();
        const char c = text_[at_];
        const auto depth = static_cast<int>(open.size());
        if (c == '{' || c == '[') {
            ++at_;
            const bool is_object = c == '{';
            LightJson started = is_object ? LightJson::object() : LightJson::array();
            tell(depth, is_object ? Event::object_start : Event::array_start, started);
            skip_blanks();
            if (next_is(is_object ? '}' : ']')) {
                tell(depth, is_object ? Event::object_end : Event::array_end, started);
                return started;
            }
            open.push_back({std::move(started), {}});
            if (is_object && !read_key_after_blanks(open.back(), depth + 1)) return fail();
            return std::nullopt;
        }
        std::optional<LightJson> value = read_scalar(c);
        if (value) tell(depth, Event::value, *value);
        return value;
    }

    std::optional<LightJson> read_scalar(char c) {
        if (c == '"') {
            std::optional<std::string> text = read_text();
            if (!text) return fail();
            return LightJson(std::move(*text));
        }
        if (c == '-' || is_digit(c)) return read_number();
        if (next_word("true")) return LightJson(true);
        if (next_word("false")) return LightJson(false);
        if (next_word("null")) return LightJson(nullptr);
        return fail();
    }

    void tell(int depth, Event event, LightJson& parsed) const {
        if (watch_ != nullptr) (void)(*watch_)(depth, event, parsed);
    }

    std::optional<LightJson> fail() {
        failed_ = true;
        return std::nullopt;
    }

    bool read_key(Open& object, int depth) {
        skip_blanks();
        return read_key_after_blanks(object, depth);
    }

    bool read_key_after_blanks(Open& object, int depth) {
        if (at_ >= text_.size() || text_[at_] != '"') return false;
        std::optional<std::string> key = read_text();
        if (!key) return false;
        LightJson told(*key);
        tell(depth, Event::key, told);
        skip_blanks();
        if (!next_is(':')) return false;
        object.key = std::move(*key);
        return true;
    }

    // A member named twice keeps its first place and its last value.
    static void add(Open& top, LightJson value) {
        if (top.container.is_array()) {
            top.container.push_back(std::move(value));
            return;
        }
        LightJson::Object& members = top.container.items();
        const auto same = std::find_if(members.begin(), members.end(),
                                       [&](const LightJson::Member& member) { return member.first == top.key; });
        if (same != members.end()) same->second = std::move(value);
        else members.emplace_back(std::move(top.key), std::move(value));
    }

    std::optional<std::uint32_t> read_hex4() {
        if (text_.size() - at_ < 4) return std::nullopt;
        std::uint32_t code = 0;
        for (int digit = 0; digit < 4; ++digit) {
            const std::optional<unsigned> value = hex_value(text_[at_++]);
            if (!value) return std::nullopt;
            code = code << 4 | *value;
        }
        return code;
    }

    std::optional<std::uint32_t> read_escaped_character() {
        std::optional<std::uint32_t> code = read_hex4();
        if (!code || (*code >= 0xDC00 && *code <= 0xDFFF)) return std::nullopt;
        if (*code < 0xD800 || *code > 0xDBFF) return code;
        // A high surrogate takes the low one that must follow it.
        if (text_.substr(at_, 2) != "\\u") return std::nullopt;
        at_ += 2;
        const std::optional<std::uint32_t> low = read_hex4();
        if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
        return 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
    }

    // At the opening quotation mark.
    std::optional<std::string> read_text() {
        ++at_;
        std::string text;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '"') {
                ++at_;
                return text;
            }
            if (c == '\\') {
                if (++at_ >= text_.size()) return std::nullopt;
                const char escaped = text_[at_++];
                constexpr std::string_view names = "\"\\/bfnrt";
                constexpr std::string_view meanings = "\"\\/\b\f\n\r\t";
                if (const std::size_t at = names.find(escaped); at != std::string_view::npos) {
                    text.push_back(meanings[at]);
                } else if (escaped == 'u') {
                    const std::optional<std::uint32_t> code = read_escaped_character();
                    if (!code) return std::nullopt;
                    append_utf8(text, *code);
                } else {
                    return std::nullopt;
                }
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            const std::size_t length = utf8_length(text_.substr(at_));
            if (length == 0) return std::nullopt;
            text.append(text_.substr(at_, length));
            at_ += length;
        }
        return std::nullopt;
    }

    std::size_t skip_digits() {
        const std::size_t from = at_;
        while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
        return at_ - from;
    }

    // A whole number in 64 bits if it fits, else the nearest double.
    std::optional<LightJson> read_number() {
        const std::size_t start = at_;
        const bool negative = next_is('-');
        const std::size_t whole_start = at_;
        if (next_is('0')) {
        } else if (skip_digits() == 0) {
            return fail();
        }
        const std::size_t whole_end = at_;
        bool is_float = false;
        if (next_is('.')) {
            if (skip_digits() == 0) return fail();
            is_float = true;
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (!next_is('+')) next_is('-');
            if (skip_digits() == 0) return fail();
            is_float = true;
        }
        if (!is_float) {
            std::uint64_t natural = 0;
            bool fits = true;
            for (std::size_t at = whole_start; at < whole_end && fits; ++at) {
                const auto digit = static_cast<std::uint64_t>(text_[at] - '0');
                fits = natural <= (UINT64_MAX - digit) / 10;
                natural = natural * 10 + digit;
            }
            if (fits && !negative) return LightJson(natural);
            constexpr std::uint64_t most_negative = std::uint64_t{1} << 63;
            if (fits && natural <= most_negative)
                return LightJson(natural == most_negative ? INT64_MIN : -static_cast<std::int64_t>(natural));
        }
        // A number too large for a double is refused, not taken as infinite.
        const double value = decimal_double(text_.substr(start, at_ - start))->value;
        if (!std::isfinite(value)) return fail();
        return LightJson(value);
    }

    std::string_view text_;
    const LightJson::parser_callback_t* watch_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

LightJson LightJson::Braced::made() const {
    // What the list's writer gave as a temporary may be moved from.
    switch (source_) {
        case Source::inline_value: {
            LightJson value;
            value.kind_ = kind_;
            value.number_ = number_;
            if (kind_ == Kind::text) value.text_ = text_;
            return value;
        }
        case Source::moved_text: return LightJson(std::move(*const_cast<std::string*>(static_cast<const std::string*>(value_))));
        case Source::text: return LightJson(*static_cast<const std::string*>(value_));
        case Source::moved_json: return std::move(*const_cast<LightJson*>(static_cast<const LightJson*>(value_)));
        case Source::json: return *static_cast<const LightJson*>(value_);
        case Source::list: return LightJson(list_);
        case Source::sequence: return sequence_(value_);
    }
    return {};
}

LightJson::Array LightJson::made(std::initializer_list<Braced> elements) {
    Array values;
    values.reserve(elements.size());
    for (const Braced& element : elements) values.push_back(element.made());
    return values;
}

LightJson LightJson::array(std::initializer_list<Braced> elements) { return LightJson(made(elements)); }

LightJson::LightJson(std::initializer_list<Braced> elements) {
    Array values = made(elements);
    const bool pairs = std::all_of(values.begin(), values.end(), [](const LightJson& element) {
        return element.is_array() && element.size() == 2 && element[std::size_t{0}].is_string();
    });
    if (!pairs) {
        kind_ = Kind::array;
        elements_ = std::move(values);
        return;
    }
    kind_ = Kind::object;
    for (LightJson& element : values) {
        std::string& key = element.elements_[0].text_;
        if (std::none_of(members_.begin(), members_.end(), [&](const Member& member) { return member.first == key; }))
            members_.emplace_back(std::move(key), std::move(element.elements_[1]));
    }
}

// The values inside are moved out to a list and taken apart there, each
// with nothing inside it by the time it is destroyed.
void LightJson::take_apart() noexcept {
    Array inside;
    const auto move_out = [&inside](LightJson& value) {
        for (LightJson& element : value.elements_) inside.push_back(std::move(element));
        for (Member& member : value.members_) inside.push_back(std::move(member.second));
        value.elements_.clear();
        value.members_.clear();
    };
    move_out(*this);
    while (!inside.empty()) {
        LightJson last = std::move(inside.back());
        inside.pop_back();
        move_out(last);
    }
}

LightJson LightJson::parse(std::string_view text, std::nullptr_t, bool allow_exceptions) {
    return parse(text, parser_callback_t(), allow_exceptions);
}

LightJson LightJson::parse(std::string_view text, const parser_callback_t& watch, bool allow_exceptions) {
    if (std::optional<LightJson> read = LightJsonReader(text, watch ? &watch : nullptr).read()) return std::move(*read);
    if (allow_exceptions) throw std::invalid_argument("not JSON");
    return LightJson(Discarded{});
}

LightJson& LightJson::operator[](std::string_view key) {
    if (is_null()) kind_ = Kind::object;
    expect(Kind::object);
    for (Member& member : members_)
        if (member.first == key) return member.second;
    return members_.emplace_back(std::string(key), nullptr).second;
}

const LightJson& LightJson::operator[](std::string_view key) const {
    const ConstIterator found = find(key);
    if (found == end()) throw std::out_of_range("no such JSON member");
    return *found;
}

LightJson& LightJson::operator[](std::size_t index) {
    if (is_null()) kind_ = Kind::array;
    expect(Kind::array);
    if (index >= elements_.size()) elements_.resize(index + 1);
    return elements_[index];
}

const LightJson& LightJson::operator[](std::size_t index) const { return elements().at(index); }

LightJson::ConstIterator LightJson::begin() const {
    ConstIterator iterator;
    if (is_object()) iterator.member_ = members_.data();
    else if (is_array()) iterator.element_ = elements_.data();
    return iterator;
}

LightJson::ConstIterator LightJson::end() const {
    ConstIterator iterator;
    if (is_object()) iterator.member_ = members_.data() + members_.size();
    else if (is_array()) iterator.element_ = elements_.data() + elements_.size();
    return iterator;
}

LightJson::ConstIterator LightJson::find(std::string_view key) const {
    if (!is_object()) return end();
    ConstIterator iterator;
    const auto found =
        std::find_if(members_.begin(), members_.end(), [&](const Member& member) { return member.first == key; });
    iterator.member_ = members_.data() + (found - members_.begin());
    return iterator;
}

void LightJson::push_back(LightJson element) {
    if (is_null()) kind_ = Kind::array;
    expect(Kind::array);
    elements_.push_back(std::move(element));
}

std::size_t LightJson::size() const {
    if (is_object()) return members_.size();
    if (is_array()) return elements_.size();
    return is_null() ? 0 : 1;
}

std::string LightJson::dump() const {
    std::string out;
    dump_to(out);
    return out;
}

void LightJson::dump_to(std::string& out) const {
    switch (kind_) {
        case Kind::null: out += "null"; return;
        case Kind::boolean: out += number_.boolean ? "true" : "false"; return;
        case Kind::integer:
            if (number_.integer < 0) out.push_back('-');
            append_natural(out, number_.integer < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(number_.integer)
                                                    : static_cast<std::uint64_t>(number_.integer));
            return;
        case Kind::natural: append_natural(out, number_.natural); return;
        case Kind::floating: {
            if (!std::isfinite(number_.floating)) {
                out += "null";
                return;
            }
            std::array<char, 64> digits{};
            char* last = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), number_.floating);
            out.append(digits.data(), static_cast<std::size_t>(last - digits.data()));
            return;
        }
        case Kind::text: dump_text(out, text_); return;
        case Kind::array:
            out.push_back('[');
            for (std::size_t i = 0; i < elements_.size(); ++i) {
                if (i > 0) out.push_back(',');
                elements_[i].dump_to(out);
            }
            out.push_back(']');
            return;
        case Kind::object:
            out.push_back('{');
            for (std::size_t i = 0; i < members_.size(); ++i) {
                if (i > 0) out.push_back(',');
                dump_text(out, members_[i].first);
                out.push_back(':');
                members_[i].second.dump_to(out);
            }
            out.push_back('}');
            return;
        case Kind::discarded: out += "<discarded>"; return;
    }
}

}  // namespace korvanex::uncertainty
