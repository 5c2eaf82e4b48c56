// A list of signed 64-bit weights that grows by whole blocks which never move:
// appending copies nothing that is already held, and memory follows what was
// appended, never a count that was only claimed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "large_memory.hpp"

// Block k holds first_block_values << k values, so block k starts at value
// (2^k - 1) * first_block_values; every block but the last is full.
struct weight_list {
    std::vector<std::unique_ptr<std::int64_t[], free_release>> blocks;
    std::int64_t size = 0;
    std::int64_t* next = nullptr; // where the next value goes; block_end when full
    std::int64_t* block_end = nullptr;
};

constexpr int first_block_shift = 12;
constexpr std::int64_t first_block_values = std::int64_t(1) << first_block_shift;

// Allocates the next block; throws std::bad_alloc when memory runs out.
void add_block(weight_list& list);

inline void append(weight_list& list, std::int64_t value) {
    if (list.next == list.block_end) add_block(list);
    *list.next++ = value;
    ++list.size;
}

inline std::int64_t block_start(std::size_t k) {
    return ((std::int64_t(1) << k) - 1) << first_block_shift;
}

// The values of block k, and how many of them are held.
inline const std::int64_t* block_values(const weight_list& list, std::size_t k) {
    return list.blocks[k].get();
}
inline std::int64_t block_size(const weight_list& list, std::size_t k) {
    std::int64_t left = list.size - block_start(k);
    std::int64_t capacity = first_block_values << k;
    return left < capacity ? left : capacity;
}

// The value at 0-based index, which must be below list.size.
inline std::int64_t weight_at(const weight_list& list, std::int64_t index) {
    const std::uint64_t q = (static_cast<std::uint64_t>(index) >> first_block_shift) + 1;
    const std::size_t k = static_cast<std::size_t>(63 - __builtin_clzll(q));
    return list.blocks[k][index - block_start(k)];
}

// All values in order, for callers that want them in one array.
std::vector<std::int64_t> weight_vector(const weight_list& list);
// A list holding the given values.
weight_list weight_list_of(const std::vector<std::int64_t>& values);
