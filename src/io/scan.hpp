// Scanning text many bytes at a time, for both readers' fast paths: which of
// 64 bytes are white space or line feeds, as bit masks (SSE2, which every
// x86-64 has), the digits of a number read without a branch per digit, and
// the first control byte or blank among many. Each trick has its plain twin
// beside it, the byte-by-byte loop that is its definition, compiled on every
// machine; the unit tests hold each to its twin over every byte value at
// every position. A fast path that uses them decides only what they show
// plainly and leaves everything else to its reader's byte-by-byte path.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// How many bytes a window covers; a caller keeps this many and 16 more
// readable from the window's start, which the digit parses may load past a
// number that ends within the window.
constexpr std::ptrdiff_t scan_window = 64;

// Bit k of each mask stands for byte p[k].
struct byte_masks {
    std::uint64_t white; // blanks, tabs, line feeds, vertical tabs, form feeds, carriage returns
    std::uint64_t line_feed; // line feeds
    std::uint64_t blank;     // blanks and tabs
};

#if defined(__SSE2__)
inline void masks_of_16(const unsigned char* p, std::uint32_t& white, std::uint32_t& feed,
                        std::uint32_t& blank) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // '\t' to '\r' are the five bytes from 9: v - 9 is at most 4 unsigned.
    const __m128i low = _mm_sub_epi8(v, _mm_set1_epi8(9));
    const __m128i in_range = _mm_cmpeq_epi8(_mm_min_epu8(low, _mm_set1_epi8(4)), low);
    const __m128i space = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
    const __m128i tab = _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'));
    white = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(in_range, space)));
    feed = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    blank = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(space, tab)));
}
#endif

// The masks of p[0] to p[63], byte by byte: the definition of scan_masks,
// and what it is where SSE2 is not.
inline byte_masks scan_masks_plain(const unsigned char* p) {
    byte_masks m{0, 0, 0};
    for (int k = 0; k < 64; ++k) {
        const unsigned c = p[k];
        m.white |= static_cast<std::uint64_t>(c == ' ' || (c >= '\t' && c <= '\r')) << k;
        m.line_feed |= static_cast<std::uint64_t>(c == '\n') << k;
        m.blank |= static_cast<std::uint64_t>(c == ' ' || c == '\t') << k;
    }
    return m;
}

// The masks of p[0] to p[63], all of which must be readable.
inline byte_masks scan_masks(const unsigned char* p) {
#if defined(__SSE2__)
    byte_masks m{0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        std::uint32_t white, feed, blank;
        masks_of_16(p + 16 * k, white, feed, blank);
        m.white |= static_cast<std::uint64_t>(white) << (16 * k);
        m.line_feed |= static_cast<std::uint64_t>(feed) << (16 * k);
        m.blank |= static_cast<std::uint64_t>(blank) << (16 * k);
    }
    return m;
#else
    return scan_masks_plain(p);
#endif
}

// The bits of a mask that are set, without a branch: the baseline x86-64
// has no instruction for it.
inline int bits_set(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555ull;
    bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
    bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return static_cast<int>((bits * 0x0101010101010101ull) >> 56);
}

// The first bit set at or above bit k of bits, or 64 when none is.
inline int first_set_from(std::uint64_t bits, int k) {
    if (k >= 64) return 64;
    bits &= ~std::uint64_t(0) << k;
    return bits == 0 ? 64 : __builtin_ctzll(bits);
}

// Eight bytes at p, the first in the lowest byte.
inline std::uint64_t load_le64(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

inline std::uint32_t load_le32(const unsigned char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap32(word);
#endif
    return word;
}

// The values of two numbers of 1 to 4 digits, the first of p_length digits
// at p, the second of q_length at q, with 4 bytes readable at each, parsed
// together in one word; false when a length is outside 1 to 4 or a byte is
// not a digit.
inline bool parse_digits_4_pair(const unsigned char* p, int p_length, const unsigned char* q,
                                int q_length, std::uint64_t& p_value, std::uint64_t& q_value) {
    assert(p && q);
    if (static_cast<unsigned>(p_length - 1) > 3 || static_cast<unsigned>(q_length - 1) > 3)
        return false;
    // A digit is then 0 to 9 and any other byte is not; each number's
    // digits move to the high bytes of its half, with 0 below them.
    const std::uint32_t low = (load_le32(p) ^ 0x30303030u) << (8 * (4 - p_length));
    const std::uint32_t high = (load_le32(q) ^ 0x30303030u) << (8 * (4 - q_length));
    std::uint64_t word = low | static_cast<std::uint64_t>(high) << 32;
    if (((word + 0x7676767676767676ull) | word) & 0x8080808080808080ull) return false;
    word = word * 10 + (word >> 8); // bytes 0, 2, 4 and 6: pairs of digits
    // 16-bit lanes 1 and 3: each number, its first pair times 100 and its second.
    word = (word & 0x00ff00ff00ff00ffull) * (1 + (100ull << 16));
    p_value = (word >> 16) & 0xffff;
    q_value = word >> 48;
    return true;
}

// The value of the `length` digits at p, 1 <= length <= 8, with the 8 bytes
// at p readable; false when any of them is not a digit.
inline bool parse_digits_8(const unsigned char* p, int length, std::uint64_t& value) {
    assert(length >= 1 && length <= 8);
    const int drop = 8 * (8 - length); // the bytes after the digits
    std::uint64_t word = load_le64(p) << drop;
    word -= 0x3030303030303030ull << drop;
    // Every byte is now 0 to 9, or the number is not all digits (a byte
    // below '0' borrows, and is then above 0x7f).
    if (((word + 0x7676767676767676ull) | word) & 0x8080808080808080ull) return false;
    word = word * 10 + (word >> 8);
    word = (((word & 0x000000ff000000ffull) * (100 + (1000000ull << 32))) +
            (((word >> 16) & 0x000000ff000000ffull) * (1 + (10000ull << 32)))) >>
           32;
    value = word;
    return true;
}

// The value of the `length` digits at p, 1 <= length <= 16, with the bytes up
// to p + 16 readable where length > 8; false when any is not a digit.
inline bool parse_digits_16(const unsigned char* p, int length, std::uint64_t& value) {
    assert(length >= 1 && length <= 16);
    if (length <= 8) return parse_digits_8(p, length, value);
    std::uint64_t high, low;
    if (!parse_digits_8(p, length - 8, high) || !parse_digits_8(p + length - 8, 8, low))
        return false;
    value = high * 100000000 + low;
    return true;
}

// The value of the `length` digits at p, digit by digit: the definition of
// the three parses above, true when length is 1 to `most` and every byte is
// a digit.
inline bool parse_digits_plain(const unsigned char* p, int length, int most, std::uint64_t& value) {
    if (length < 1 || length > most) return false;
    std::uint64_t v = 0;
    for (int k = 0; k < length; ++k) {
        if (p[k] < '0' || p[k] > '9') return false;
        v = v * 10 + (p[k] - '0');
    }
    value = v;
    return true;
}

// The first byte from p on that is a blank or below it (white space and
// control bytes: where a name may end), or end; eight bytes at a time.
inline const unsigned char* find_low_byte(const unsigned char* p, const unsigned char* end) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    for (; end - p >= 8; p += 8) {
        const std::uint64_t word = load_le64(p);
        // The high bit of each byte below 0x21, and perhaps of bytes above
        // one (a borrow): the lowest bit set is always a true one.
        const std::uint64_t low = (word - 0x21 * ones) & ~word & highs;
        if (low != 0) return p + __builtin_ctzll(low) / 8;
    }
    while (p != end && 0x20 < *p) ++p;
    return p;
}

// The same, byte by byte: its definition.
inline const unsigned char* find_low_byte_plain(const unsigned char* p, const unsigned char* end) {
    while (p != end && *p > 0x20) ++p;
    return p;
}
