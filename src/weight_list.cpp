#include "weight_list.hpp"

#include "large_memory.hpp"

void add_block(weight_list& list) {
    const std::size_t k = list.blocks.size();
    const std::size_t count = static_cast<std::size_t>(first_block_values) << k;
    list.blocks.reserve(k + 1); // so that the new block is never lost
    std::int64_t* values = static_cast<std::int64_t*>(allocate_large(count * sizeof(std::int64_t)));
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
