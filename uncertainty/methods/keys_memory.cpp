#include "uncertainty/methods/keys_memory.h"

#include <algorithm>
#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace korvanex::uncertainty {

namespace {
constexpr std::size_t huge_page = std::size_t{2} << 20;
}  // namespace

KeyArray key_array(std::size_t count) {
    // Below a huge page, the kernel's zeroing of a whole one would cost
    // more than the small pages' faults.
    if (count * sizeof(std::uint32_t) < huge_page) {
        auto* keys = static_cast<std::uint32_t*>(std::malloc(std::max<std::size_t>(count, 1) * sizeof(std::uint32_t)));
        if (keys == nullptr) throw std::bad_alloc();
        return KeyArray(keys);
    }
    const std::size_t bytes = (count * sizeof(std::uint32_t) + huge_page - 1) / huge_page * huge_page;
    void* memory = std::aligned_alloc(huge_page, bytes);
    if (memory == nullptr) throw std::bad_alloc();
#if defined(__linux__)
    // Only advice: where huge pages are off, the small ones serve.
    madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return KeyArray(static_cast<std::uint32_t*>(memory));
}

void resize(KeyArray& keys, std::size_t count) {
    const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(std::uint32_t);
    void* memory = std::realloc(keys.get(), bytes);
    if (memory == nullptr) throw std::bad_alloc();
    (void)keys.release();
    keys.reset(static_cast<std::uint32_t*>(memory));
#if defined(__linux__)
    // The whole huge pages inside the block, which need not start on one.
    const auto start = (reinterpret_cast<std::uintptr_t>(memory) + huge_page - 1) / huge_page * huge_page;
    const auto end = (reinterpret_cast<std::uintptr_t>(memory) + bytes) / huge_page * huge_page;
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}

}  // namespace korvanex::uncertainty
