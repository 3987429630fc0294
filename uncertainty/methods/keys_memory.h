#pragma once
// The memory for a run's keys: megabytes written once by many threads at
// the same time, which on Linux is asked for in huge pages, so that the
// threads do not queue for the kernel at each 4 KB page they first touch.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace korvanex::uncertainty {

struct FreeKeys {
    void operator()(std::uint32_t* keys) const { std::free(keys); }
};
using KeyArray = std::unique_ptr<std::uint32_t[], FreeKeys>;

// `count` keys, not set.
KeyArray key_array(std::size_t count);
// The keys given room for `count`, the first `count` kept; a run that grows
// moves its pages rather than copying them, where the C library can. Where
// there is no memory for it, std::bad_alloc, and the keys stay as they were.
void resize(KeyArray& keys, std::size_t count);

}  // namespace korvanex::uncertainty
