/*
 * Grows a weight list by blocks that double in size and store their values in 16, 32 or 64 bits.
 * add_block opens a block at the list's current width, widen_block lets the last block go on in a
 * wider array beside the old one, and weight_vector reads everything back through a cursor.
 */
#include "weight_list.hpp"

namespace {

template <typename value> std::unique_ptr<value[], free_release> values_for(std::int64_t count) {
    return std::unique_ptr<value[], free_release>(
        static_cast<value*>(allocate_large(static_cast<std::size_t>(count) * sizeof(value))));
}

} // namespace

void add_block(weight_list& list) {
    const std::size_t k = list.blocks.size();
    const std::int64_t capacity = first_block_values << k;
    list.blocks.reserve(k + 1); // so that the new block is never lost
    // The two counts start at capacity or 0: both at capacity for 16 bits, 0 and capacity for 32,
    // both 0 for 64.
    weight_block b{nullptr, nullptr, nullptr, list.bits == 16 ? capacity : 0,
                   list.bits <= 32 ? capacity : 0};
    if (list.bits == 16)
        b.small_values = values_for<std::int16_t>(capacity);
    else if (list.bits == 32)
        b.narrow_values = values_for<std::int32_t>(capacity);
    else
        b.wide_values = values_for<std::int64_t>(capacity);
    list.blocks.push_back(std::move(b));
    list.used = 0;
    list.capacity = capacity;
}

void widen_block(weight_list& list, int bits) {
    // The new part is allocated for the whole block, but only its pages from
    // here on are ever touched.
    weight_block& b = list.blocks.back();
    if (bits == 32) {
        b.narrow_values = values_for<std::int32_t>(list.capacity);
    } else {
        b.wide_values = values_for<std::int64_t>(list.capacity);
        b.narrow = list.used;
    }
    // From 16 to 64 bits at used 100, small and narrow both become 100: the 32-bit part is empty.
    if (list.bits == 16) b.small = list.used;
    list.bits = bits;
}

std::vector<std::int64_t> weight_vector(const weight_list& list) {
    std::vector<std::int64_t> all;
    all.reserve(static_cast<std::size_t>(list.size));
    weight_cursor c = first_weight(list);
    for (std::int64_t k = 0; k < list.size; ++k) all.push_back(next_weight(c));
    return all;
}
