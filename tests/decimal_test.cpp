// Integer text both ways, and the decimal counter.

#include <gtest/gtest.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "io/decimal.hpp"

namespace {

// The formatter writes its characters into the caller's buffer and returns how many it wrote. The
// string is built from that pointer and length, so no terminating zero is needed.
std::string i64_text(std::int64_t v) {
    char out[max_i64_chars];
    return std::string(out, format_i64(out, v));
}

std::string i128_text(__int128 v) {
    char out[max_i128_chars];
    return std::string(out, format_i128(out, v));
}

TEST(decimal, formats_signed_64_bit_values) {
    const struct {
        std::int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {10, "10"},
        {99, "99"},
        {100, "100"},
        {-1, "-1"},
        {-10, "-10"},
        {1000000, "1000000"},
        {INT64_MAX, "9223372036854775807"},
        {INT64_MIN, "-9223372036854775808"},
        {INT64_MIN + 1, "-9223372036854775807"},
    };
    for (const auto& c : cases) EXPECT_EQ(i64_text(c.value), c.text);
}

TEST(decimal, agrees_with_printf_on_every_digit_count) {
    std::mt19937_64 random(12345);
    // The shift of 0 to 63 places leaves between 64 and 1 low bits of the draw, which spreads the
    // values over short and long digit counts. An unshifted draw can already be negative through
    // its top bit, and odd rounds flip the sign.
    for (int k = 0; k < 20000; ++k) {
        // Values of every length, positive and negative.
        std::int64_t v = static_cast<std::int64_t>(random() >> (random() % 64));
        if (k % 2) v = -v;
        char expected[32];
        std::snprintf(expected, sizeof expected, "%" PRId64, v);
        ASSERT_EQ(i64_text(v), expected);
    }
}

TEST(decimal, formats_sums_beyond_64_bits) {
    // Both limits are widened before the arithmetic, because 3 * max or max + 1 would overflow in
    // 64 bits.
    const __int128 max = INT64_MAX, min = INT64_MIN;
    EXPECT_EQ(i128_text(3 * max), "27670116110564327421");
    EXPECT_EQ(i128_text(3 * min), "-27670116110564327424");
    EXPECT_EQ(i128_text(max + 1), "9223372036854775808");
    EXPECT_EQ(i128_text(min - 1), "-9223372036854775809");
    // 10^19 and 10^38 need the zero-padded lower parts.
    __int128 ten19 = static_cast<__int128>(10000000000000000000ull);
    EXPECT_EQ(i128_text(ten19), "10000000000000000000");
    EXPECT_EQ(i128_text(ten19 * ten19 + 5), "100000000000000000000000000000000000005");
    EXPECT_EQ(i128_text(-(ten19 * 7 + 42)), "-70000000000000000042");
    // The largest magnitude a sum of 2^63 values can reach.
    EXPECT_EQ(i128_text(static_cast<__int128>(1) << 126), "85070591730234615865843651857942052864");
    EXPECT_EQ(i128_text(-(static_cast<__int128>(1) << 126)),
              "-85070591730234615865843651857942052864");
}

TEST(decimal, counter_rolls_over_every_digit_count) {
    // All starts but the last cross a power of ten within 25 increments: 95 reaches 100 after
    // five, 999999990 reaches 1000000000 after ten. The last keeps its 19 digits but passes the
    // largest signed value, ending in 5807, so the expected value is unsigned.
    const std::uint64_t starts[] = {
        0, 1, 8, 95, 990, 9990, 99995, 999999990ull, 9223372036854775800ull};
    for (std::uint64_t start : starts) {
        decimal_counter c;
        counter_set(c, start);
        for (std::uint64_t v = start; v < start + 25; ++v) {
            char text[decimal_counter::copy_chars];
            // The copied length includes one trailing space, which is why the expected text ends
            // in one.
            std::size_t length = counter_copy(text, c);
            ASSERT_EQ(std::string(text, length), std::to_string(v) + " ");
            counter_increment(c);
        }
    }
}

TEST(decimal, counter_adds_across_carries) {
    const std::uint64_t starts[] = {0, 5, 9, 95, 999, 12345, 99999990ull, 9223372036854775000ull};
    const std::uint64_t steps[] = {1, 2, 9, 10, 11, 100, 991, 8192, 99999, 1000000007ull};
    for (std::uint64_t start : starts)
        for (std::uint64_t step : steps) {
            SCOPED_TRACE(std::to_string(start) + " + " + std::to_string(step) + " twice");
            decimal_counter c;
            counter_set(c, start);
            counter_increment(c); // the units digit apart from the array, as it runs
            // Two additions run on the same counter, so the second starts from digits the first
            // has carried into. With start 95 and step 9 the counter goes 96, 105, 114, and the
            // increment after the loop gives 115. The loop ends only because no step is zero.
            for (std::uint64_t v = start + 1 + step; v <= start + 1 + 2 * step; v += step) {
                counter_add(c, step);
                char text[decimal_counter::copy_chars];
                ASSERT_EQ(std::string(text, counter_copy(text, c)), std::to_string(v) + " ");
            }
            counter_increment(c);
            char text[decimal_counter::copy_chars];
            EXPECT_EQ(std::string(text, counter_copy(text, c)),
                      std::to_string(start + 2 + 2 * step) + " ");
        }
}

TEST(decimal, stepped_value_follows_its_step) {
    // Steps on both sides of 10000 meet short and long starts. From 3 by 10000 the text grows from
    // "3" to "10003", so inner zeros must appear, while 0 by 0 must repeat the same text.
    const struct {
        std::uint64_t start, step;
    } cases[] = {
        {1, 1},
        {7, 3},
        {9990, 1},
        {5, 9999},
        {9999, 10000},
        {3, 10000},
        {42, 12345},
        {98765, 7},
        {10003, 10000000},
        {999999990ull, 1},
        {123456789, 99},
        {0, 0},
        {4, 100000},
        {9223372036854770000ull, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " by " + std::to_string(c.step));
        stepped_decimal s;
        stepped_set(s, c.start, c.step);
        std::uint64_t v = c.start;
        for (int k = 0; k < 3000; ++k) {
            // The first round checks the text straight after stepped_set, before any advance.
            if (k > 0) {
                stepped_advance(s);
                v += c.step;
            }
            char text[stepped_decimal::copy_chars + 5];
            std::size_t length = stepped_copy(text, s);
            ASSERT_EQ(std::string(text, length), std::to_string(v) + " ") << "step " << k;
            // Stops before the next value would exceed the signed maximum. The last case, stepping
            // by 1000, checks six values and leaves at 9223372036854775000.
            if (v > 9223372036854775807ull - c.step) break;
        }
    }
}

// A sign and digits read a digit at a time: the value, or where the range
// ended ("out of range at digit K").
std::string read_decimal(const std::string& text) {
    const bool negative = text[0] == '-';
    decimal_reading d = start_decimal(negative);
    // Starts at index 1 when there is a sign, otherwise at 0. The reported position is k + 1 in
    // the whole text, so a minus sign counts as a place.
    for (std::size_t k = negative; k < text.size(); ++k)
        if (!take_digit(d, text[k])) return "out of range at digit " + std::to_string(k + 1);
    return std::to_string(decimal_value(d, negative));
}

TEST(decimal, reading_stops_where_the_range_ends) {
    // The negative range is one larger, so 9223372036854775808 is accepted only with a minus. The
    // value 2^64 fails at its 20th digit, where a wrapped 64-bit total would look like 0.
    const struct {
        std::string text, read;
    } cases[] = {
        {"0", "0"},
        {"-0", "0"},
        {"0000000000000000000000000042", "42"},
        {"9223372036854775807", "9223372036854775807"},
        {"9223372036854775808", "out of range at digit 19"},
        {"9223372036854775810", "out of range at digit 19"},
        {"92233720368547758070", "out of range at digit 20"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"-9223372036854775809", "out of range at digit 20"},
        {"18446744073709551616", "out of range at digit 20"},
        {"99999999999999999999", "out of range at digit 19"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_decimal(c.text), c.read) << c.text;
    // Random lengths and signs, against the C library's reading.
    std::mt19937_64 random(5);
    for (int round = 0; round < 100000; ++round) {
        std::string text = random() % 2 ? "-" : "";
        // Lengths of 1 to 21 digits fall on both sides of the 19-digit limit.
        const int digits = 1 + static_cast<int>(random() % 21);
        for (int k = 0; k < digits; ++k) text += static_cast<char>('0' + random() % 10);
        // A successful strtoll leaves errno untouched, so an ERANGE from an earlier round would
        // otherwise persist.
        errno = 0;
        const long long value = std::strtoll(text.c_str(), nullptr, 10);
        const std::string read = read_decimal(text);
        // The C library reports only that the range was exceeded, not at which digit, so just the
        // start of the message is compared.
        if (errno == ERANGE)
            EXPECT_EQ(read.rfind("out of range", 0), 0u) << text;
        else
            EXPECT_EQ(read, std::to_string(value)) << text;
    }
}

} // namespace
