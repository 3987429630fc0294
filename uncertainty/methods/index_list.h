#pragma once
// A short list of indices (a link's values, the correlated ones) kept in
// order, each once, as it is built: an insertion, which costs the page's
// module far less code than sorting and removing repeats.

#include <cstddef>
#include <vector>

namespace korvanex::uncertainty {

// `index` in its place in `list`, unless it is there already.
void add_in_order(std::vector<std::size_t>& list, std::size_t index);

}  // namespace korvanex::uncertainty
