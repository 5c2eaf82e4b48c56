/*
 * Turns integers into decimal text by measuring first and writing second: the digit count fixes
 * where the text ends, and the digits are then filled in from the right. The signed and 128-bit
 * forms write a minus sign if needed and pass a magnitude down to the unsigned 64-bit code. The
 * counter setup uses the same two steps to place its digits against the right edge of its array.
 * No state is kept between calls.
 */
#include "decimal.hpp"

#include <cstring>

namespace {

const char digit_pairs[] = "00010203040506070809"
                           "10111213141516171819"
                           "20212223242526272829"
                           "30313233343536373839"
                           "40414243444546474849"
                           "50515253545556575859"
                           "60616263646566676869"
                           "70717273747576777879"
                           "80818283848586878889"
                           "90919293949596979899";

// Zero counts as one digit. 1234567 passes all four bounds, becomes 123 with n at 5, and gives 5 +
// 2 = 7.
std::size_t digit_count(std::uint64_t v) {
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

// Fills out[0 .. length-1] with the digits of v, two at a time from the right.
void fill_digits(char* out, std::size_t length, std::uint64_t v) {
    // length must be at least v's digit count; with a larger one the bytes in front stay
    // untouched, which fill_padded relies on.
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

// The same with leading zeros up to the given length.
void fill_padded(char* out, std::size_t length, std::uint64_t v) {
    std::memset(out, '0', length);
    fill_digits(out, length, v);
}

} // namespace

std::size_t format_u64(char* out, std::uint64_t v) {
    std::size_t length = digit_count(v);
    fill_digits(out, length, v);
    return length;
}

std::size_t i64_length(std::int64_t v) {
    return v >= 0 ? digit_count(static_cast<std::uint64_t>(v))
                  : 1 + digit_count(0 - static_cast<std::uint64_t>(v));
}

std::size_t format_i64(char* out, std::int64_t v) {
    if (v >= 0) return format_u64(out, static_cast<std::uint64_t>(v));
    // The magnitude taken in unsigned arithmetic holds for the most negative
    // value too.
    *out = '-';
    return 1 + format_u64(out + 1, 0 - static_cast<std::uint64_t>(v));
}

std::size_t format_i128(char* out, __int128 v) {
    if (v >= INT64_MIN && v <= INT64_MAX) return format_i64(out, static_cast<std::int64_t>(v));
    std::size_t length = 0;
    unsigned __int128 magnitude = static_cast<unsigned __int128>(v);
    if (v < 0) {
        out[length++] = '-';
        magnitude = 0 - magnitude;
    }
    if (magnitude <= UINT64_MAX)
        return length + format_u64(out + length, static_cast<std::uint64_t>(magnitude));
    // Beyond 64 bits: base 10^19 limbs, the highest first, the lower ones
    // padded with zeros.
    const std::uint64_t limb = 10000000000000000000ull;
    std::uint64_t low = static_cast<std::uint64_t>(magnitude % limb);
    unsigned __int128 rest = magnitude / limb;
    // The magnitude is at most 2^127, about 1.7 * 10^38, so rest can reach about 1.7 * 10^19 and
    // the top limb is then 1: 1 + 19 + 19 digits and a sign make the 40 characters of
    // max_i128_chars.
    if (rest >= limb) {
        length += format_u64(out + length, static_cast<std::uint64_t>(rest / limb));
        fill_padded(out + length, 19, static_cast<std::uint64_t>(rest % limb));
        length += 19;
    } else {
        length += format_u64(out + length, static_cast<std::uint64_t>(rest));
    }
    fill_padded(out + length, 19, low);
    return length + 19;
}

void counter_set(decimal_counter& c, std::uint64_t value) {
    // The zeros left of the number matter: when 99 steps to 100, counter_increment carries into
    // the '0' before first and makes it '1'.
    std::memset(c.digits, '0', sizeof c.digits);
    c.digits[decimal_counter::width] = ' ';
    std::size_t length = digit_count(value);
    c.first = decimal_counter::width - static_cast<int>(length);
    fill_digits(c.digits + c.first, length, value);
    c.units = static_cast<int>(value % 10);
}
