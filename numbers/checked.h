#pragma once
// Integer conversions that a check elsewhere already makes safe (a range
// test, a loop bound, a table's size): one name says so where the compiler
// cannot see it, and a build with assertions checks again.

#include <cassert>
#include <cstddef>
#include <utility>

namespace korvanex {

template <typename To, typename From>
constexpr To checked_cast(From value) {
    assert(std::in_range<To>(value));
    return static_cast<To>(value);
}

// A position in a table, counted from 0 and known to lie within it.
constexpr std::size_t to_index(int position) { return checked_cast<std::size_t>(position); }

}  // namespace korvanex
