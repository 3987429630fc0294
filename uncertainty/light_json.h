#pragma once
// The page's JSON: the part of nlohmann::ordered_json that the calculations'
// requests, forms and reports use, in a fraction of its code, so that the
// page's module stays small. It reads and writes exactly what the library
// reads and writes for them (the same grammar, the same numbers, the same
// text), which a test holds the two to; the terminal edition keeps the
// library itself.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace korvanex::uncertainty {

class LightJson {
public:
    using Member = std::pair<std::string, LightJson>;
    using Object = std::vector<Member>;  // in the order the members came
    using Array = std::vector<LightJson>;

    struct Discarded {};  // what a failed parse gives when it may not throw

    LightJson(std::nullptr_t = nullptr) {}
    LightJson(bool value) : value_(value) {}
    LightJson(double value) : value_(value) {}
    template <typename Whole>
        requires(std::is_integral_v<Whole> && !std::is_same_v<Whole, bool>)
    LightJson(Whole value) {
        if constexpr (std::is_signed_v<Whole>) value_ = static_cast<std::int64_t>(value);
        else value_ = static_cast<std::uint64_t>(value);
    }
    LightJson(const char* text) : value_(std::string(text)) {}
    LightJson(std::string text) : value_(std::move(text)) {}
    LightJson(std::string_view text) : value_(std::string(text)) {}
    // An object when every element is a pair of a text and a value, as
    // {{"name", value}, ...} (a member named twice keeps its first value);
    // otherwise an array.
    LightJson(std::initializer_list<LightJson> elements);
    // A sequence's elements as an array, as the library takes a container.
    template <std::ranges::range Sequence>
        requires(!std::is_convertible_v<const Sequence&, std::string_view> &&
                 !std::is_same_v<std::remove_cvref_t<Sequence>, LightJson>)
    LightJson(const Sequence& elements) : value_(Array(std::ranges::begin(elements), std::ranges::end(elements))) {}
    // An array of `count` copies.
    LightJson(std::size_t count, const LightJson& element) : value_(Array(count, element)) {}

    static LightJson array(std::initializer_list<LightJson> elements = {}) { return LightJson(Array(elements)); }
    static LightJson object() { return LightJson(Object()); }

    // The text as JSON: a parse error throws std::invalid_argument, or, when
    // it may not, gives a discarded value.
    static LightJson parse(std::string_view text, std::nullptr_t = nullptr, bool allow_exceptions = true);

    bool is_null() const { return holds<std::nullptr_t>(); }
    bool is_boolean() const { return holds<bool>(); }
    bool is_number() const { return is_number_integer() || holds<double>(); }
    bool is_number_integer() const { return holds<std::int64_t>() || holds<std::uint64_t>(); }
    bool is_number_unsigned() const { return holds<std::uint64_t>(); }
    bool is_number_float() const { return holds<double>(); }
    bool is_string() const { return holds<std::string>(); }
    bool is_array() const { return holds<Array>(); }
    bool is_object() const { return holds<Object>(); }
    bool is_discarded() const { return holds<Discarded>(); }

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
    const Object& items() const { return as<Object>(); }
    Object& items() { return as<Object>(); }

    void push_back(LightJson element);
    std::size_t size() const;
    bool empty() const { return size() == 0; }

    // Without blanks, as the library's dump() writes it.
    std::string dump() const;

private:
    using Value = std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object,
                               Discarded>;

    explicit LightJson(Array elements) : value_(std::move(elements)) {}
    explicit LightJson(Object members) : value_(std::move(members)) {}
    explicit LightJson(Discarded) : value_(Discarded{}) {}

    template <typename T>
    bool holds() const {
        return std::holds_alternative<T>(value_);
    }
    template <typename T>
    const T& as() const {
        if (const T* held = std::get_if<T>(&value_)) return *held;
        throw std::domain_error("a JSON value of another type");
    }
    template <typename T>
    T& as() {
        return const_cast<T&>(std::as_const(*this).as<T>());
    }
    void dump_to(std::string& out) const;
    friend class LightJsonReader;

    Value value_;
};

template <>
inline std::string LightJson::get<std::string>() const {
    return as<std::string>();
}
template <>
inline bool LightJson::get<bool>() const {
    return as<bool>();
}

// A number of any kind as the one asked for, as the library converts it.
template <typename T>
T LightJson::get() const {
    static_assert(std::is_arithmetic_v<T>);
    if (const auto* whole = std::get_if<std::int64_t>(&value_)) return static_cast<T>(*whole);
    if (const auto* natural = std::get_if<std::uint64_t>(&value_)) return static_cast<T>(*natural);
    return static_cast<T>(as<double>());
}

}  // namespace korvanex::uncertainty
