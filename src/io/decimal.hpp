// Decimal text for integers both ways: the formatting every number of the
// model goes through, a counter kept as decimal digits for runs of
// consecutive variable indices, and the overflow-checked reading, a digit
// at a time, of the readers' byte-by-byte paths.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Longest text of a signed 64-bit value ("-9223372036854775808").
constexpr std::size_t max_i64_chars = 20;
// Longest text of a signed 128-bit value.
constexpr std::size_t max_i128_chars = 40;

inline constexpr char digit_pairs[] = "00010203040506070809"
                                      "10111213141516171819"
                                      "20212223242526272829"
                                      "30313233343536373839"
                                      "40414243444546474849"
                                      "50515253545556575859"
                                      "60616263646566676869"
                                      "70717273747576777879"
                                      "80818283848586878889"
                                      "90919293949596979899";

// The number of decimal digits of v.
inline std::size_t digit_count(std::uint64_t v) {
    std::size_t n = 1;
    for (;;) {
        if (v < 10) return n;
        if (v < 100) return n + 1;
        if (v < 1000) return n + 2;
        if (v < 10000) return n + 3;
        v /= 10000;
        n += 4;
    }
}

// Fills out[0 .. length-1] with the digits of v, two at a time from the
// right: all of it when v has exactly length digits, and only the last
// digit_count(v) bytes when it has fewer (which a caller that pads has
// filled with zeros).
inline void fill_digits(char* out, std::size_t length, std::uint64_t v) {
    assert(digit_count(v) <= length);
    char* p = out + length;
    while (v >= 100) {
        unsigned pair = static_cast<unsigned>(v % 100) * 2;
        v /= 100;
        p -= 2;
        p[0] = digit_pairs[pair];
        p[1] = digit_pairs[pair + 1];
    }
    if (v >= 10) {
        unsigned pair = static_cast<unsigned>(v) * 2;
        p -= 2;
        p[0] = digit_pairs[pair];
        p[1] = digit_pairs[pair + 1];
    } else {
        *--p = static_cast<char>('0' + v);
    }
}

// Each writes the plain decimal text of v at out (no terminator) and returns
// its length. out must have room for the longest text of the type.
inline std::size_t format_u64(char* out, std::uint64_t v) {
    std::size_t length = digit_count(v);
    fill_digits(out, length, v);
    return length;
}
// The length of that text, without writing it.
std::size_t i64_length(std::int64_t v);
inline std::size_t format_i64(char* out, std::int64_t v) {
    if (v >= 0) return format_u64(out, static_cast<std::uint64_t>(v));
    // The magnitude taken in unsigned arithmetic holds for the most negative
    // value too.
    *out = '-';
    return 1 + format_u64(out + 1, 0 - static_cast<std::uint64_t>(v));
}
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

// Adds d, which is at least 1, with the same care for the stale digit.
void counter_add(decimal_counter& c, std::uint64_t d);

// Copies the counter's text and a blank to out, which must have room for
// copy_chars bytes; returns the length of the text and the blank.
inline std::size_t counter_copy(char* out, const decimal_counter& c) {
    std::memcpy(out, c.digits + c.first, decimal_counter::copy_chars);
    std::size_t length = static_cast<std::size_t>(decimal_counter::width - c.first);
    out[length - 1] = static_cast<char>('0' + c.units);
    return length + 1;
}

// A value that grows by a fixed step, for runs of indices that are not
// consecutive: value = high * 10^4 + low. The text of high is kept and is
// formatted anew only when high changes, which for a step below 10^4 is once
// in many steps; the four digits of low come from two pairs of the table.
struct stepped_decimal {
    static constexpr std::uint64_t low_base = 10000;
    static constexpr std::size_t copy_chars = 16; // more than the digits of any high
    std::uint64_t high, step_high;
    unsigned low, step_low;
    char high_text[copy_chars];
    std::size_t high_length; // 0 while high is 0
};

void stepped_set(stepped_decimal& s, std::uint64_t value, std::uint64_t step);
// Formats high anew.
void stepped_format_high(stepped_decimal& s);
// The text of a value below 10^4, which has no high digits; returns its length.
std::size_t stepped_copy_low(char* out, const stepped_decimal& s);

inline void stepped_advance(stepped_decimal& s) {
    s.low += s.step_low;
    const bool carry = s.low >= stepped_decimal::low_base;
    if (carry) s.low -= stepped_decimal::low_base;
    if (carry || s.step_high != 0) {
        s.high += s.step_high + carry;
        stepped_format_high(s);
    }
}

// Writes the value's text and a blank at out, which must have room for
// copy_chars + 5 bytes; returns the length of the text and the blank.
inline std::size_t stepped_copy(char* out, const stepped_decimal& s) {
    if (s.high_length == 0) return stepped_copy_low(out, s);
    std::memcpy(out, s.high_text, stepped_decimal::copy_chars);
    char* p = out + s.high_length;
    const unsigned upper = s.low / 100 * 2, lower = s.low % 100 * 2;
    p[0] = digit_pairs[upper];
    p[1] = digit_pairs[upper + 1];
    p[2] = digit_pairs[lower];
    p[3] = digit_pairs[lower + 1];
    p[4] = ' ';
    return s.high_length + 5;
}

// A signed 64-bit number read a digit at a time: its magnitude so far, and
// the most it may reach for its sign. The range is checked before each digit
// is taken in, never by reading a wider type and checking afterwards.
struct decimal_reading {
    std::uint64_t magnitude;
    std::uint64_t limit;
};

inline bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

inline decimal_reading start_decimal(bool negative) {
    return {0, negative ? 9223372036854775808ull : 9223372036854775807ull};
}

// Takes in the digit c; false, with the number as it was, where the number
// would leave the range.
inline bool take_digit(decimal_reading& d, int c) {
    assert(is_digit(c));
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (d.magnitude > (d.limit - digit) / 10) return false;
    d.magnitude = d.magnitude * 10 + digit;
    return true;
}

// The number read, negative or not; the magnitude taken in unsigned
// arithmetic holds for the most negative value too.
inline std::int64_t decimal_value(const decimal_reading& d, bool negative) {
    return negative ? static_cast<std::int64_t>(0 - d.magnitude)
                    : static_cast<std::int64_t>(d.magnitude);
}
