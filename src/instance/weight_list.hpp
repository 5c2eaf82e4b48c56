// A list of signed 64-bit weights that grows by whole blocks which never move:
// appending copies nothing that is already held, and memory follows what was
// appended, never a count that was only claimed. Weights are held in 16 bits
// while they fit, which quarters the memory of the usual instance and of the
// fresh pages the system must clear for it, then in 32 bits from the first
// one that does not fit on, and in 64 bits from the first that does not fit
// in 32.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "io/large_memory.hpp"

// Block k holds first_block_values << k values, so block k starts at value
// (2^k - 1) * first_block_values; every block but the last is full. Its
// first `small` values are held in 16 bits, those from there to `narrow` in
// 32, the rest in 64; each part is allocated only once a value needs it.
struct weight_block {
    std::unique_ptr<std::int16_t[], free_release> small_values;
    std::unique_ptr<std::int32_t[], free_release> narrow_values;
    std::unique_ptr<std::int64_t[], free_release> wide_values;
    std::int64_t small, narrow;
};

struct weight_list {
    std::vector<weight_block> blocks;
    std::int64_t size = 0;
    // The last block's room and how much of it is used: where the next value
    // goes. Below `ready`, the room's pages are in memory (make_room).
    std::int64_t used = 0, capacity = 0, ready = 0;
    int bits = 16; // how later values are held: a value beyond 16, or 32, bits has come
    // The exact sum of the values appended; 128 bits cannot overflow for
    // fewer than 2^63 values of 64 bits.
    __int128 total = 0;
};

constexpr int first_block_shift = 12;
constexpr std::int64_t first_block_values = std::int64_t(1) << first_block_shift;

// Allocate the next block, or the part of the last for values of `bits` bits
// (32 or 64); throw std::bad_alloc when memory runs out.
void add_block(weight_list& list);
void widen_block(weight_list& list, int bits);
// Room for the next value, at list.used < list.ready: a new block when the
// last is full, and the pages of the next stretch of the last block's room
// brought in together, a little ahead of the values (bring_in).
void make_room(weight_list& list);

inline void append(weight_list& list, std::int64_t value) {
    if (list.used == list.ready) make_room(list);
    weight_block& b = list.blocks.back();
    if (list.bits == 16 && value == static_cast<std::int16_t>(value)) {
        b.small_values[list.used++] = static_cast<std::int16_t>(value);
    } else if (list.bits <= 32 && value == static_cast<std::int32_t>(value)) {
        if (list.bits == 16) widen_block(list, 32);
        b.narrow_values[list.used++] = static_cast<std::int32_t>(value);
    } else {
        if (list.bits < 64) widen_block(list, 64);
        b.wide_values[list.used++] = value;
    }
    ++list.size;
    list.total += value;
}

// values[0] to values[count - 1] in 16 bits at to, in one pass, and their
// sum, when every one of them fits; false otherwise, when what was put at to
// and sum mean nothing.
inline bool narrow_all(const std::int64_t* values, std::int64_t count, std::int16_t* to,
                       std::int64_t& sum) {
    std::uint64_t beyond = 0; // some value's bits beyond the lowest 16, after its sign
    // Summed modulo 2^64, as larger values may come before they are seen;
    // exact when every value is small.
    std::uint64_t total = 0;
    for (std::int64_t k = 0; k < count; ++k) {
        to[k] = static_cast<std::int16_t>(values[k]);
        beyond |= (static_cast<std::uint64_t>(values[k]) + 0x8000) >> 16;
        total += static_cast<std::uint64_t>(values[k]);
    }
    sum = static_cast<std::int64_t>(total);
    return beyond == 0;
}

// narrow_all value by value: its definition. True, with the values at to and
// their sum, when every one of them lies within 16 bits.
inline bool narrow_all_plain(const std::int64_t* values, std::int64_t count, std::int16_t* to,
                             std::int64_t& sum) {
    std::int64_t total = 0;
    for (std::int64_t k = 0; k < count; ++k) {
        if (values[k] < INT16_MIN || values[k] > INT16_MAX) return false;
        to[k] = static_cast<std::int16_t>(values[k]);
        total += values[k];
    }
    sum = total;
    return true;
}

// Appends values[0] to values[count - 1], as many calls of append would; in
// one pass over each block's share of them while all are held in 16 bits,
// which is the usual case.
inline void append_all(weight_list& list, const std::int64_t* values, std::int64_t count) {
    while (count > 0 && list.bits == 16) {
        if (list.used == list.ready) make_room(list);
        const std::int64_t part = std::min(count, list.ready - list.used);
        // The room is unused until counted.
        std::int64_t sum;
        if (!narrow_all(values, part, list.blocks.back().small_values.get() + list.used, sum))
            break;
        list.used += part;
        list.size += part;
        list.total += sum;
        values += part;
        count -= part;
    }
    for (std::int64_t k = 0; k < count; ++k) append(list, values[k]);
}

// Appends values[0] to values[count - 1], whose sum is sum, as many calls of
// append would: a block's share at a time while the list holds 16 bits.
inline void append_small(weight_list& list, const std::int16_t* values, std::int64_t count,
                         std::int64_t sum) {
    if (list.bits != 16) {
        for (std::int64_t k = 0; k < count; ++k) append(list, values[k]);
        return;
    }
    while (count > 0) {
        if (list.used == list.ready) make_room(list);
        const std::int64_t part = std::min(count, list.ready - list.used);
        std::memcpy(list.blocks.back().small_values.get() + list.used, values,
                    static_cast<std::size_t>(part) * sizeof *values);
        list.used += part;
        list.size += part;
        values += part;
        count -= part;
    }
    list.total += sum;
}

inline std::int64_t block_start(std::size_t k) {
    return ((std::int64_t(1) << k) - 1) << first_block_shift;
}

// The block that holds the value at 0-based index, or would hold it.
inline std::size_t block_of(std::int64_t index) {
    const std::uint64_t q = (static_cast<std::uint64_t>(index) >> first_block_shift) + 1;
    return static_cast<std::size_t>(63 - __builtin_clzll(q));
}

inline std::int64_t block_value(const weight_block& b, std::int64_t offset) {
    if (offset < b.small) return b.small_values[offset];
    return offset < b.narrow ? b.narrow_values[offset] : b.wide_values[offset];
}

// The value at 0-based index, which must be below list.size.
inline std::int64_t weight_at(const weight_list& list, std::int64_t index) {
    const std::size_t k = block_of(index);
    return block_value(list.blocks[k], index - block_start(k));
}

// Reads a list's values in order.
struct weight_cursor {
    const weight_list* list;
    std::size_t block;
    std::int64_t offset, block_end; // within the block
};

// How many of the list's values lie in block k.
inline std::int64_t values_in_block(const weight_list& list, std::size_t k) {
    const std::int64_t start = block_start(k), capacity = first_block_values << k;
    return list.size - start < capacity ? list.size - start : capacity;
}

// A cursor whose next value is the one at 0-based index, at most list.size.
inline weight_cursor weight_cursor_at(const weight_list& list, std::int64_t index) {
    const std::size_t k = block_of(index);
    return {&list, k, index - block_start(k), values_in_block(list, k)};
}

inline weight_cursor first_weight(const weight_list& list) {
    return weight_cursor_at(list, 0);
}

// Moves a cursor that stands at its block's end to the next block's start.
inline void next_block(weight_cursor& c) {
    c.offset = 0;
    c.block_end = values_in_block(*c.list, ++c.block);
}

// The next value; there must be one.
inline std::int64_t next_weight(weight_cursor& c) {
    if (c.offset == c.block_end) next_block(c);
    return block_value(c.list->blocks[c.block], c.offset++);
}

// The next count values, which lie in the cursor's block, when all of them
// are held in 16 bits: where they are; null otherwise.
inline const std::int16_t* small_run(const weight_cursor& c, std::int64_t count) {
    const weight_block& b = c.list->blocks[c.block];
    return c.offset + count <= b.small ? b.small_values.get() + c.offset : nullptr;
}

// All values in order, for callers that want them in one array.
std::vector<std::int64_t> weight_vector(const weight_list& list);
