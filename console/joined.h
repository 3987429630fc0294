#pragma once
// A text made of pieces one after another, built once: what a + b + c
// makes, without a text of its own for each + on the way.

#include <initializer_list>
#include <string>
#include <string_view>

namespace korvanex {

std::string joined(std::initializer_list<std::string_view> pieces);

}  // namespace korvanex
