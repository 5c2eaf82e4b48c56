// Decimal text for integers: the formatting every number of the model goes
// through, and a counter kept as decimal digits for runs of consecutive
// variable indices.
#pragma once

#include <cstddef>
#include <cstdint>

// Longest text of a signed 64-bit value ("-9223372036854775808").
constexpr std::size_t max_i64_chars = 20;
// Longest text of a signed 128-bit value.
constexpr std::size_t max_i128_chars = 40;

// Each writes the plain decimal text of v at out (no terminator) and returns
// its length. out must have room for the longest text of the type.
std::size_t format_u64(char* out, std::uint64_t v);
std::size_t format_i64(char* out, std::int64_t v);
std::size_t format_i128(char* out, __int128 v);

// A non-negative value held as its decimal digits, right-aligned in a fixed
// array, so that adding one touches only the digits that change.
struct decimal_counter {
    static constexpr int width = 24;
    char digits[width]; // digits[first .. width-1] is the text; all else '0'
    int first;
};

void counter_set(decimal_counter& c, std::uint64_t value);

inline void counter_increment(decimal_counter& c) {
    int i = decimal_counter::width - 1;
    while (c.digits[i] == '9') c.digits[i--] = '0';
    ++c.digits[i];
    if (i < c.first) c.first = i;
}

inline const char* counter_text(const decimal_counter& c) {
    return c.digits + c.first;
}
inline std::size_t counter_length(const decimal_counter& c) {
    return static_cast<std::size_t>(decimal_counter::width - c.first);
}
