// The instance's common entries read a window of text at a time: a name and
// two numbers, every token between white space, found by the window's bit
// masks and parsed without a branch per digit. What a window cannot decide
// is left to the instance reader's entry-by-entry paths, which word every
// message; the reader and its read-ahead share this scan.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "io/scan.hpp"

// The instance's white space: blanks, tabs, line feeds, vertical tabs, form
// feeds and carriage returns.
inline bool is_white(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The first byte from p on that is not white space, or end; the line feeds
// passed over are added to lines.
inline const unsigned char* skip_white_in(const unsigned char* p, const unsigned char* end,
                                          std::int64_t& lines) {
    while (p != end && is_white(*p)) lines += *p++ == '\n';
    return p;
}

// A window holds at most this many entries: "a 1 1" and a blank each.
constexpr int window_entries = scan_window / 6;

// A number that is a whole token: a sign and at most 16 digits; false for
// anything else.
inline bool signed_token_number(const unsigned char* p, int length, std::int64_t& value) {
    const bool negative = *p == '-';
    const int sign = negative || *p == '+';
    const int digits = length - sign;
    if (digits < 1 || digits > 16) return false;
    std::uint64_t magnitude;
    if (!parse_digits_16(p + sign, digits, magnitude)) return false;
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// The same, with plain digits, at most 8 of them, the usual case, tried first.
inline bool token_number(const unsigned char* p, int length, std::int64_t& value) {
    std::uint64_t magnitude;
    if (length <= 8 && parse_digits_8(p, length, magnitude)) {
        value = static_cast<std::int64_t>(magnitude);
        return true;
    }
    return signed_token_number(p, length, value);
}

// What one window gave.
struct window_read {
    int count;      // whole entries read
    int at;         // the bytes they took: up to the white space after the last
    int line_feeds; // among those bytes
    bool undecided; // it met an entry it cannot read, which the caller's paths decide
};

// The entries of the window at base, at most `most`, each with all three
// tokens ending within the window and at or before base + stop (stop may lie
// beyond the window). The tokens' starts (a byte that is not white space after
// one that is) and ends (white space after a byte that is not) are bit masks
// of the window, taken three at a time. base[0] must be white space or the
// first byte of a token, and scan_window + 16 bytes from base readable. The
// values go to v1[0..count) and v2[0..count), which must not overlap the text
// or each other: the text is then not loaded again after each store.
inline window_read read_window(const unsigned char* base, int most, std::ptrdiff_t stop,
                               std::int64_t* __restrict v1, std::int64_t* __restrict v2) {
    assert(most >= 0 && v1 != v2);
    const byte_masks m = scan_masks(base);
    const std::uint64_t text = ~m.white;
    std::uint64_t starts = text & ~(text << 1), ends = m.white & (text << 1);
    const int limit = std::min(most, window_entries);
    window_read r{0, 0, 0, false};
    while (r.count < limit) {
        const std::uint64_t ends1 = ends & (ends - 1), ends2 = ends1 & (ends1 - 1);
        if (ends2 == 0) break; // not three tokens ended here
        const std::ptrdiff_t second_end = __builtin_ctzll(ends2);
        if (second_end > stop) break;
        const std::uint64_t starts1 = starts & (starts - 1), starts2 = starts1 & (starts1 - 1);
        const std::ptrdiff_t first = __builtin_ctzll(starts1), second = __builtin_ctzll(starts2);
        const std::ptrdiff_t first_end = __builtin_ctzll(ends1);
        const int first_length = static_cast<int>(first_end - first);
        const int second_length = static_cast<int>(second_end - second);
        std::uint64_t a, b;
        if (parse_digits_4_pair(base + first, first_length, base + second, second_length, a, b)) {
            v1[r.count] = static_cast<std::int64_t>(a);
            v2[r.count] = static_cast<std::int64_t>(b);
        } else if (!token_number(base + first, first_length, v1[r.count]) ||
                   !token_number(base + second, second_length, v2[r.count])) {
            r.undecided = true;
            break;
        }
        ++r.count;
        r.at = static_cast<int>(second_end);
        starts = starts2 & (starts2 - 1);
        ends = ends2 & (ends2 - 1);
    }
    r.line_feeds = bits_set(m.line_feed & ((std::uint64_t(1) << r.at) - 1));
    return r;
}

// A number as the window reads it, digit by digit: a sign and 1 to 16 digits.
inline bool window_number_plain(const unsigned char* p, int length, std::int64_t& value) {
    const bool negative = length > 0 && *p == '-';
    const int sign = length > 0 && (negative || *p == '+');
    std::uint64_t magnitude;
    if (!parse_digits_plain(p + sign, length - sign, 16, magnitude)) return false;
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// read_window, token by token: its definition. An entry is three tokens,
// each ended by white space within the window, the third ending at or
// before stop.
inline window_read read_window_plain(const unsigned char* base, int most, std::ptrdiff_t stop,
                                     std::int64_t* v1, std::int64_t* v2) {
    const int limit = std::min(most, window_entries);
    window_read r{0, 0, 0, false};
    int p = 0;
    while (r.count < limit) {
        int start[3], end[3];
        bool whole = true;
        for (int t = 0; t < 3 && whole; ++t) {
            while (p < scan_window && is_white(base[p])) ++p;
            start[t] = p;
            while (p < scan_window && !is_white(base[p])) ++p;
            end[t] = p;
            whole = p < scan_window; // the white space that ends it lies within the window
        }
        if (!whole || end[2] > stop) break;
        if (!window_number_plain(base + start[1], end[1] - start[1], v1[r.count]) ||
            !window_number_plain(base + start[2], end[2] - start[2], v2[r.count])) {
            r.undecided = true;
            break;
        }
        ++r.count;
        r.at = end[2];
    }
    for (int k = 0; k < r.at; ++k) r.line_feeds += base[k] == '\n';
    return r;
}
