#include "weight_list.hpp"

#include <new>
#include <sys/mman.h>

namespace {

// Blocks from this size on are aligned to, and asked to be backed by, 2 MiB
// pages where the system offers them: first touches of fresh memory are
// dear, and one fault then brings 512 times as much. Smaller blocks use small
// pages, so that a small instance stays small.
constexpr std::size_t huge_page_bytes = std::size_t(2) << 20;
constexpr std::size_t huge_block_bytes = 2 * huge_page_bytes;

std::int64_t* allocate_values(std::size_t count) {
    const std::size_t bytes = count * sizeof(std::int64_t);
    void* memory = nullptr;
    if (bytes < huge_block_bytes) {
        memory = std::malloc(bytes);
    } else if (posix_memalign(&memory, huge_page_bytes, bytes) != 0) {
        memory = nullptr;
    }
    if (!memory) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (bytes >= huge_block_bytes) madvise(memory, bytes, MADV_HUGEPAGE); // advice only
#endif
    return static_cast<std::int64_t*>(memory);
}

} // namespace

void add_block(weight_list& list) {
    const std::size_t k = list.blocks.size();
    const std::size_t count = static_cast<std::size_t>(first_block_values) << k;
    list.blocks.reserve(k + 1); // so that the new block is never lost
    std::int64_t* values = allocate_values(count);
    list.blocks.emplace_back(values);
    list.next = values;
    list.block_end = values + count;
}

std::vector<std::int64_t> weight_vector(const weight_list& list) {
    std::vector<std::int64_t> all;
    all.reserve(static_cast<std::size_t>(list.size));
    for (std::size_t k = 0; k < list.blocks.size(); ++k)
        all.insert(all.end(), block_values(list, k), block_values(list, k) + block_size(list, k));
    return all;
}

weight_list weight_list_of(const std::vector<std::int64_t>& values) {
    weight_list list;
    for (std::int64_t v : values) append(list, v);
    return list;
}
