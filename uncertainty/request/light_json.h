#pragma once
// The page's JSON: the part of nlohmann::ordered_json that the calculations'
// requests, forms and reports use, in a fraction of its code, so that the
// page's module stays small. It reads and writes exactly what the library
// reads and writes for them (the same grammar, the same numbers, the same
// text), which a test holds the two to; the terminal edition keeps the
// library itself.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvanex::uncertainty {

class LightJson {
public:
    using Member = std::pair<std::string, LightJson>;
    using Object = std::vector<Member>;  // in the order the members came
    using Array = std::vector<LightJson>;
    class Braced;

    struct Discarded {};  // what a failed parse gives when it may not throw

    LightJson(std::nullptr_t = nullptr) {}
    LightJson(bool value) : kind_(Kind::boolean) { number_.boolean = value; }
    LightJson(double value) : kind_(Kind::floating) { number_.floating = value; }
    template <typename Whole>
        requires(std::is_integral_v<Whole> && !std::is_same_v<Whole, bool>)
    LightJson(Whole value) {
        if constexpr (std::is_signed_v<Whole>) {
            kind_ = Kind::integer;
            number_.integer = value;
        } else {
            kind_ = Kind::natural;
            number_.natural = value;
        }
    }
    LightJson(const char* text) : kind_(Kind::text), text_(text) {}
    LightJson(std::string text) : kind_(Kind::text), text_(std::move(text)) {}
    LightJson(std::string_view text) : kind_(Kind::text), text_(text) {}
    // An object when every element is a pair of a text and a value, as
    // {{"name", value}, ...} (a member named twice keeps its first value);
    // otherwise an array.
    LightJson(std::initializer_list<Braced> elements);
    // A sequence's elements as an array, as the library takes a container.
    template <std::ranges::range Sequence>
        requires(!std::is_convertible_v<const Sequence&, std::string_view> &&
                 !std::is_same_v<std::remove_cvref_t<Sequence>, LightJson>)
    LightJson(const Sequence& elements)
        : kind_(Kind::array), elements_(std::ranges::begin(elements), std::ranges::end(elements)) {}
    // An array of `count` copies.
    LightJson(std::size_t count, const LightJson& element) : kind_(Kind::array), elements_(count, element) {}

    LightJson(const LightJson&) = default;
    LightJson(LightJson&&) noexcept = default;
    LightJson& operator=(const LightJson&) = default;
    LightJson& operator=(LightJson&&) noexcept = default;
    // Without recursion, however deep a text read was nested.
    ~LightJson() {
        if (!elements_.empty() || !members_.empty()) take_apart();
    }

    static LightJson array(std::initializer_list<Braced> elements = {});
    static LightJson object() { return LightJson(Object()); }

    // What a parse tells a watcher as it reads, as the library's parser does:
    // each object and array as it starts and ends, each member's key, each
    // value that is neither. Every value is kept: the watcher's answer is not
    // read.
    enum class parse_event_t : std::uint8_t { object_start, object_end, array_start, array_end, key, value };
    using parser_callback_t = std::function<bool(int depth, parse_event_t event, LightJson& parsed)>;

    // The text as JSON: a parse error throws std::invalid_argument, or, when
    // it may not, gives a discarded value.
    static LightJson parse(std::string_view text, std::nullptr_t = nullptr, bool allow_exceptions = true);
    static LightJson parse(std::string_view text, const parser_callback_t& watch, bool allow_exceptions = true);

    bool is_null() const { return kind_ == Kind::null; }
    bool is_boolean() const { return kind_ == Kind::boolean; }
    bool is_number() const { return is_number_integer() || is_number_float(); }
    bool is_number_integer() const { return kind_ == Kind::integer || kind_ == Kind::natural; }
    bool is_number_unsigned() const { return kind_ == Kind::natural; }
    bool is_number_float() const { return kind_ == Kind::floating; }
    bool is_string() const { return kind_ == Kind::text; }
    bool is_array() const { return kind_ == Kind::array; }
    bool is_object() const { return kind_ == Kind::object; }
    bool is_discarded() const { return kind_ == Kind::discarded; }

    template <typename T>
    T get() const;

    // Of an object: the member's value, made if missing (and a null value
    // becomes an object); of an array: its element.
    LightJson& operator[](std::string_view key);
    const LightJson& operator[](std::string_view key) const;  // which must be there
    LightJson& operator[](std::size_t index);
    const LightJson& operator[](std::size_t index) const;
    template <std::size_t size>
    LightJson& operator[](const char (&key)[size]) {
        return (*this)[std::string_view(key)];
    }
    template <std::size_t size>
    const LightJson& operator[](const char (&key)[size]) const {
        return (*this)[std::string_view(key)];
    }

    // The values of an array, or of an object's members in their order.
    class ConstIterator {
    public:
        const LightJson& operator*() const { return member_ != nullptr ? member_->second : *element_; }
        const LightJson* operator->() const { return &**this; }
        ConstIterator& operator++() {
            if (member_ != nullptr) ++member_;
            else ++element_;
            return *this;
        }
        friend bool operator==(const ConstIterator& a, const ConstIterator& b) {
            return a.member_ == b.member_ && a.element_ == b.element_;
        }

    private:
        friend LightJson;
        const Member* member_ = nullptr;
        const LightJson* element_ = nullptr;
    };
    ConstIterator begin() const;
    ConstIterator end() const;
    ConstIterator find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != end(); }

    // The members, for `for (const auto& [key, value] : json.items())`.
    const Object& items() const { return members(); }
    Object& items() { return const_cast<Object&>(std::as_const(*this).members()); }

    void push_back(LightJson element);
    std::size_t size() const;
    bool empty() const { return size() == 0; }

    // Without blanks, as the library's dump() writes it.
    std::string dump() const;

private:
    // One of the kinds, with its number, text, elements or members; copied,
    // moved and destroyed member by member.
    enum class Kind : std::uint8_t { null, boolean, integer, natural, floating, text, array, object, discarded };
    union Number {
        bool boolean;
        std::int64_t integer;
        std::uint64_t natural;
        double floating;
    };

    explicit LightJson(Array elements) : kind_(Kind::array), elements_(std::move(elements)) {}
    explicit LightJson(Object members) : kind_(Kind::object), members_(std::move(members)) {}
    explicit LightJson(Discarded) : kind_(Kind::discarded) {}

    void expect(Kind kind) const {
        if (kind_ != kind) throw std::domain_error("a JSON value of another type");
    }
    const std::string& text() const {
        expect(Kind::text);
        return text_;
    }
    const Array& elements() const {
        expect(Kind::array);
        return elements_;
    }
    const Object& members() const {
        expect(Kind::object);
        return members_;
    }
    void dump_to(std::string& out) const;
    void take_apart() noexcept;
    static Array made(std::initializer_list<Braced> elements);
    friend class LightJsonReader;

    Kind kind_ = Kind::null;
    Number number_{};
    std::string text_;
    Array elements_;
    Object members_;
};

// An element of a braced list, as {{"name", value}, ...} writes its
// elements: the value where it stands, which lives to the end of the
// statement that wrote the list, so that it is moved into place rather than
// copied and the list leaves no values of its own to destroy. A report
// builds many such small objects.
class LightJson::Braced {
public:
    Braced(std::nullptr_t) {}
    Braced(bool value) : kind_(Kind::boolean) { number_.boolean = value; }
    Braced(double value) : kind_(Kind::floating) { number_.floating = value; }
    template <typename Whole>
        requires(std::is_integral_v<Whole> && !std::is_same_v<Whole, bool>)
    Braced(Whole value) {
        if constexpr (std::is_signed_v<Whole>) {
            kind_ = Kind::integer;
            number_.integer = value;
        } else {
            kind_ = Kind::natural;
            number_.natural = value;
        }
    }
    Braced(const char* text) : kind_(Kind::text), text_(text) {}
    Braced(std::string_view text) : kind_(Kind::text), text_(text) {}
    Braced(std::string&& text) : source_(Source::moved_text), value_(&text) {}
    Braced(const std::string& text) : source_(Source::text), value_(&text) {}
    Braced(LightJson&& value) : source_(Source::moved_json), value_(&value) {}
    Braced(const LightJson& value) : source_(Source::json), value_(&value) {}
    Braced(std::initializer_list<Braced> list) : source_(Source::list), list_(list) {}
    template <std::ranges::range Sequence>
        requires(!std::is_convertible_v<const Sequence&, std::string_view> &&
                 !std::is_same_v<std::remove_cvref_t<Sequence>, LightJson>)
    Braced(const Sequence& elements)
        : source_(Source::sequence), value_(&elements), sequence_([](const void* sequence) {
              return LightJson(*static_cast<const Sequence*>(sequence));
          }) {}

    // The value, once: a moved value is gone from where it stood.
    LightJson made() const;

private:
    enum class Source : std::uint8_t { inline_value, moved_text, text, moved_json, json, list, sequence };

    Source source_ = Source::inline_value;
    Kind kind_ = Kind::null;
    Number number_{};
    std::string_view text_;
    const void* value_ = nullptr;
    std::initializer_list<Braced> list_;
    LightJson (*sequence_)(const void*) = nullptr;
};

template <>
inline std::string LightJson::get<std::string>() const {
    return text();
}
template <>
inline bool LightJson::get<bool>() const {
    expect(Kind::boolean);
    return number_.boolean;
}

// A number of any kind as the one asked for, as the library converts it.
template <typename T>
T LightJson::get() const {
    static_assert(std::is_arithmetic_v<T>);
    if (kind_ == Kind::integer) return static_cast<T>(number_.integer);
    if (kind_ == Kind::natural) return static_cast<T>(number_.natural);
    expect(Kind::floating);
    return static_cast<T>(number_.floating);
}

}  // namespace korvanex::uncertainty
