/*
 * Keeps a list sorted and free of repeats by single insertions.
 */
#include "uncertainty/methods/index_list.h"

#include <algorithm>
#include <utility>

namespace korvanex::uncertainty {

void add_in_order(std::vector<std::size_t>& list, std::size_t index) {
    if (std::find(list.begin(), list.end(), index) != list.end()) return;
    list.push_back(index);
    // Relies on the list being sorted already: 4 added to {2, 5, 9} moves past 9 and 5.
    for (std::size_t j = list.size() - 1; j > 0 && list[j] < list[j - 1]; --j) std::swap(list[j], list[j - 1]);
}

}  // namespace korvanex::uncertainty
