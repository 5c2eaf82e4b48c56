#include "instance/weight_list.hpp"

#include <algorithm>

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
    list.ready = 0;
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
    if (list.bits == 16) b.small = list.used;
    list.bits = bits;
    // The value being appended goes to the new part at once; the next one
    // brings in its pages.
    list.ready = list.used + 1;
}

void make_room(weight_list& list) {
    if (list.used == list.capacity) add_block(list);
    constexpr std::int64_t step_bytes = 64 * 1024;
    const int width = list.bits / 8;
    list.ready = std::min(list.capacity, list.used + step_bytes / width);
    weight_block& b = list.blocks.back();
    char* const values = list.bits == 16   ? reinterpret_cast<char*>(b.small_values.get())
                         : list.bits == 32 ? reinterpret_cast<char*>(b.narrow_values.get())
                                           : reinterpret_cast<char*>(b.wide_values.get());
    bring_in(values + list.used * width,
             static_cast<std::size_t>((list.ready - list.used) * width));
}

std::vector<std::int64_t> weight_vector(const weight_list& list) {
    std::vector<std::int64_t> all;
    all.reserve(static_cast<std::size_t>(list.size));
    weight_cursor c = first_weight(list);
    for (std::int64_t k = 0; k < list.size; ++k) all.push_back(next_weight(c));
    return all;
}
