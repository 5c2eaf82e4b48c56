#include "io/decimal.hpp"

#include <cstring>

namespace {

// The same with leading zeros up to the given length.
void fill_padded(char* out, std::size_t length, std::uint64_t v) {
    std::memset(out, '0', length);
    fill_digits(out, length, v);
}

} // namespace

std::size_t i64_length(std::int64_t v) {
    return v >= 0 ? digit_count(static_cast<std::uint64_t>(v))
                  : 1 + digit_count(0 - static_cast<std::uint64_t>(v));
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

void stepped_set(stepped_decimal& s, std::uint64_t value, std::uint64_t step) {
    s.high = value / stepped_decimal::low_base;
    s.low = static_cast<unsigned>(value % stepped_decimal::low_base);
    s.step_high = step / stepped_decimal::low_base;
    s.step_low = static_cast<unsigned>(step % stepped_decimal::low_base);
    stepped_format_high(s);
}

void stepped_format_high(stepped_decimal& s) {
    s.high_length = s.high == 0 ? 0 : format_u64(s.high_text, s.high);
}

std::size_t stepped_copy_low(char* out, const stepped_decimal& s) {
    std::size_t length = format_u64(out, s.low);
    out[length] = ' ';
    return length + 1;
}

void counter_set(decimal_counter& c, std::uint64_t value) {
    std::memset(c.digits, '0', sizeof c.digits);
    c.digits[decimal_counter::width] = ' ';
    std::size_t length = digit_count(value);
    c.first = decimal_counter::width - static_cast<int>(length);
    fill_digits(c.digits + c.first, length, value);
    c.units = static_cast<int>(value % 10);
}

void counter_add(decimal_counter& c, std::uint64_t d) {
    std::uint64_t carry = d / 10;
    c.units += static_cast<int>(d % 10);
    if (c.units >= 10) {
        c.units -= 10;
        ++carry;
    }
    for (int i = decimal_counter::width - 2; carry != 0; --i) {
        std::uint64_t digit = static_cast<std::uint64_t>(c.digits[i] - '0') + carry % 10;
        carry /= 10;
        if (digit >= 10) {
            digit -= 10;
            ++carry;
        }
        c.digits[i] = static_cast<char>('0' + digit);
        if (i < c.first) c.first = i;
    }
}
