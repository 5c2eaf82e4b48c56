// The variable that the answer's next literal most likely names, for the
// answer reader's fast path: one past the last one read in place, since
// solvers list the variables in order. Its digits are kept as text, so that
// the common literal is compared with them rather than parsed, and moved on
// to the next variable's in the text as it stands.
#pragma once

#include <cassert>
#include <cstdint>

struct next_variable {
    std::uint64_t value;
    std::uint64_t digits; // its decimal digits, the first in the lowest byte
    std::uint64_t mask;   // the bytes that the digits take
    std::uint64_t unit;   // 1 in the byte of the last digit
    int length;           // how many digits: 1 to 8, or 0 when no variable is expected
    int steps;            // how many times value may go up by 1 before a digit carries
};

// Whether n's digits spell its value, as its fast path keeps them.
inline bool spells(const next_variable& n) {
    if (n.length <= 0) return true;
    std::uint64_t v = n.value;
    for (int k = n.length - 1; k >= 0; --k, v /= 10)
        if (((n.digits >> (8 * k)) & 0xff) != '0' + v % 10) return false;
    return v == 0 && n.steps == 9 - static_cast<int>(n.value % 10);
}

// Expects value, when it has at most 8 digits.
inline void expect(next_variable& n, std::uint64_t value) {
    n.length = 0;
    if (value >= 100000000) return;
    unsigned char text[8];
    int length = 0;
    for (std::uint64_t v = value; length == 0 || v > 0; v /= 10)
        text[length++] = static_cast<unsigned char>('0' + v % 10);
    n.digits = 0;
    for (int k = 0; k < length; ++k) n.digits |= std::uint64_t(text[length - 1 - k]) << (8 * k);
    n.value = value;
    n.mask = length == 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * length)) - 1;
    n.unit = std::uint64_t(1) << (8 * (length - 1));
    n.length = length;
    n.steps = '9' - text[0];
}

// Expects the variable after `variable`: as it stands when `variable` is the
// last one again; when it is the one expected, by one more in the last
// digit, or where that carries, by nines turned to zeros and one more in the
// digit before them, in the text as it stands.
inline void expect_after(next_variable& n, std::uint64_t variable) {
    if (variable != n.value || n.length <= 0) {
        if (variable + 1 == n.value && n.length > 0) return; // the last one again
        return expect(n, variable + 1);
    }
    ++n.value;
    if (n.steps > 0) {
        n.digits += n.unit;
        --n.steps;
        assert(spells(n));
        return;
    }
    // The digits reversed, the last in the lowest byte, with 0 above them.
    const int drop = 8 * (8 - n.length);
    std::uint64_t reversed = __builtin_bswap64(n.digits << drop);
    const std::uint64_t nines = reversed ^ 0x3939393939393939ull; // 0 where a nine is
    // Nines never reach the zeros above the digits, but may fill all 8 bytes.
    const int carries = nines == 0 ? 8 : __builtin_ctzll(nines) / 8;
    if (carries >= n.length) return expect(n, n.value); // all nines: one digit more
    const std::uint64_t low = (std::uint64_t(1) << (8 * carries)) - 1;
    reversed = ((reversed & ~low) | (0x3030303030303030ull & low)) + (low + 1);
    n.digits = __builtin_bswap64(reversed) >> drop;
    n.steps = 9;
    assert(spells(n));
}

// expect_after from the number itself: its definition.
inline void expect_after_plain(next_variable& n, std::uint64_t variable) {
    if (n.length > 0 && variable + 1 == n.value) return; // the last one again
    expect(n, variable + 1);
}
