// Decimal text for integers: the formatting every number of the model goes
// through, and a counter kept as decimal digits for runs of consecutive
// variable indices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Longest text of a signed 64-bit value ("-9223372036854775808").
constexpr std::size_t max_i64_chars = 20;
// Longest text of a signed 128-bit value.
constexpr std::size_t max_i128_chars = 40;

// Each writes the plain decimal text of v at out (no terminator) and returns
// its length. out must have room for the longest text of the type.
std::size_t format_u64(char* out, std::uint64_t v);
// The length of that text, without writing it.
std::size_t i64_length(std::int64_t v);
std::size_t format_i64(char* out, std::int64_t v);
std::size_t format_i128(char* out, __int128 v);

// A non-negative value held as its decimal digits, right-aligned in a fixed
// array, so that adding one touches only the digits that change.
//
// The units digit is kept apart and the array's last digit is left stale:
// a step then changes no byte of the array nine times out of ten, so the
// wide copy of the text that follows every step never waits on a narrow
// store just made to the same bytes. The text is followed by a blank and
// spare bytes, so it is copied with one copy of a fixed size.
struct decimal_counter {
    static constexpr int width = 24;
    static constexpr std::size_t copy_chars = 24;
    char digits[width + copy_chars]; // digits[first .. width-1], then a blank
    int first;
    int units;
};

void counter_set(decimal_counter& c, std::uint64_t value);

inline void counter_increment(decimal_counter& c) {
    if (++c.units < 10) return;
    c.units = 0;
    int i = decimal_counter::width - 2; // the tens
    while (c.digits[i] == '9') c.digits[i--] = '0';
    ++c.digits[i];
    if (i < c.first) c.first = i;
}

// Copies the counter's text and a blank to out, which must have room for
// copy_chars bytes; returns the length of the text and the blank.
inline std::size_t counter_copy(char* out, const decimal_counter& c) {
    std::memcpy(out, c.digits + c.first, decimal_counter::copy_chars);
    std::size_t length = static_cast<std::size_t>(decimal_counter::width - c.first);
    out[length - 1] = static_cast<char>('0' + c.units);
    return length + 1;
}
