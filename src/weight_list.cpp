#include "weight_list.hpp"

void add_block(weight_list& list) {
    const std::size_t k = list.blocks.size();
    const std::int64_t capacity = first_block_values << k;
    list.blocks.reserve(k + 1); // so that the new block is never lost
    weight_block b{nullptr, nullptr, list.wide ? 0 : capacity};
    const std::size_t count = static_cast<std::size_t>(capacity);
    if (list.wide)
        b.wide_values.reset(
            static_cast<std::int64_t*>(allocate_large(count * sizeof(std::int64_t))));
    else
        b.narrow_values.reset(
            static_cast<std::int32_t*>(allocate_large(count * sizeof(std::int32_t))));
    list.blocks.push_back(std::move(b));
    list.used = 0;
    list.capacity = capacity;
}

void widen_block(weight_list& list) {
    // The wide part is allocated for the whole block, but only its pages
    // from here on are ever touched.
    weight_block& b = list.blocks.back();
    const std::size_t count = static_cast<std::size_t>(list.capacity);
    b.wide_values.reset(static_cast<std::int64_t*>(allocate_large(count * sizeof(std::int64_t))));
    b.narrow = list.used;
    list.wide = true;
}

std::vector<std::int64_t> weight_vector(const weight_list& list) {
    std::vector<std::int64_t> all;
    all.reserve(static_cast<std::size_t>(list.size));
    weight_cursor c = first_weight(list);
    for (std::int64_t k = 0; k < list.size; ++k) all.push_back(next_weight(c));
    return all;
}
