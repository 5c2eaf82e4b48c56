// Every fast path against its plain twin: every byte value at every position
// and every length each takes, then random text with a fixed seed, so that a
// wrong constant in a trick fails here.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decode/expected_variable.hpp"
#include "instance/entry_window.hpp"
#include "instance/weight_list.hpp"
#include "io/scan.hpp"

namespace {

// A window's worth of text and the 16 bytes after it that the scans may load.
struct window_text {
    unsigned char bytes[scan_window + 16];
};

// Text longer than the window and its margin is cut and shorter text is followed by blanks, so
// each byte a scan may load is set and a failure repeats the same way.
window_text window_of(const std::string& text) {
    window_text w;
    std::memset(w.bytes, ' ', sizeof w.bytes);
    std::memcpy(w.bytes, text.data(), std::min(text.size(), sizeof w.bytes));
    return w;
}

// The three masks are checked with EXPECT rather than ASSERT, so one wrong mask does not hide what
// the other two gave for the same bytes.
void expect_same_masks(const unsigned char* p) {
    const byte_masks fast = scan_masks(p), plain = scan_masks_plain(p);
    EXPECT_EQ(fast.white, plain.white);
    EXPECT_EQ(fast.line_feed, plain.line_feed);
    EXPECT_EQ(fast.blank, plain.blank);
}

TEST(scan, masks_agree_with_the_plain_scan_for_every_byte_at_every_position) {
    window_text w = window_of("");
    for (int at = 0; at < scan_window; ++at) {
        for (int c = 0; c < 256; ++c) {
            SCOPED_TRACE("byte " + std::to_string(c) + " at " + std::to_string(at));
            // Each byte is tried twice, among letters and among blanks. The first round shows a
            // bit set where it should not be, the second a bit missing between set ones, and
            // either shows a result that leaks into a neighbouring position.
            std::memset(w.bytes, 'a', sizeof w.bytes);
            w.bytes[at] = static_cast<unsigned char>(c);
            expect_same_masks(w.bytes);
            std::memset(w.bytes, ' ', sizeof w.bytes);
            w.bytes[at] = static_cast<unsigned char>(c);
            expect_same_masks(w.bytes);
        }
    }
    // The plain scan is the definition: spelled out here byte by byte.
    std::memset(w.bytes, 'a', sizeof w.bytes);
    // Bit k of a mask stands for byte k. The first six characters are the white ones, giving 0x3f;
    // the line feed is at index 2, giving 0x4; space and tab are at 0 and 1, giving 0x3. The
    // control characters after them and the exclamation mark must set nothing, and the closing
    // zero byte is left out of the copy.
    const char text[] = " \t\n\v\f\r\b\x0e\x1f!";
    std::memcpy(w.bytes, text, sizeof text - 1);
    const byte_masks m = scan_masks_plain(w.bytes);
    EXPECT_EQ(m.white, 0x3fu);
    EXPECT_EQ(m.line_feed, 0x4u);
    EXPECT_EQ(m.blank, 0x3u);
    std::mt19937_64 random(1);
    for (int round = 0; round < 20000; ++round) {
        // The 16 bytes after the window are made random too, so a scan whose masks depended on
        // them would differ from the plain one.
        for (unsigned char& c : w.bytes) c = static_cast<unsigned char>(random());
        expect_same_masks(w.bytes);
    }
}

// Eight digits, then every byte value at every position of every length:
// each parse agrees with the digit-by-digit one.
TEST(scan, digit_parses_agree_with_the_plain_parse_for_every_byte_at_every_position) {
    // The digits go on past every length tried, so a parse that takes in a byte too many gets
    // another number: at length 3 the value is 987, not 9876. The longest length, 16, still leaves
    // 8 bytes of the copy behind it.
    const unsigned char digits[] = "9876543210987654321098765";
    for (int length = 1; length <= 16; ++length) {
        for (int at = 0; at < length; ++at) {
            for (int c = 0; c < 256; ++c) {
                unsigned char p[24];
                std::memcpy(p, digits, sizeof p);
                p[at] = static_cast<unsigned char>(c);
                std::uint64_t plain = 0, fast = 0;
                const bool plain_read = parse_digits_plain(p, length, 16, plain);
                SCOPED_TRACE("length " + std::to_string(length) + ", byte " + std::to_string(c) +
                             " at " + std::to_string(at));
                ASSERT_EQ(parse_digits_16(p, length, fast), plain_read);
                // Only whether the number was read has to agree when the plain parse refuses it;
                // what is then left in the output is not compared.
                if (plain_read) {
                    EXPECT_EQ(fast, plain);
                }
                if (length <= 8) {
                    ASSERT_EQ(parse_digits_8(p, length, fast), plain_read);
                    if (plain_read) {
                        EXPECT_EQ(fast, plain);
                    }
                }
                if (length <= 4) {
                    // The pair: the faulty number first, then second.
                    std::uint64_t a = 0, b = 0;
                    // The good number is given with length 4 as the second of the pair and with
                    // length 3 as the first. The latter must read 432 although a fourth digit
                    // follows, so each half is seen to keep to its own length.
                    const unsigned char good[] = "4321";
                    ASSERT_EQ(parse_digits_4_pair(p, length, good, 4, a, b), plain_read);
                    if (plain_read) {
                        EXPECT_EQ(a, plain);
                        EXPECT_EQ(b, 4321u);
                    }
                    ASSERT_EQ(parse_digits_4_pair(good, 3, p, length, a, b), plain_read);
                    if (plain_read) {
                        EXPECT_EQ(a, 432u);
                        EXPECT_EQ(b, plain);
                    }
                }
            }
        }
    }
    // Lengths outside what the pair takes are refused, whatever the bytes.
    const unsigned char p[] = "12345678";
    std::uint64_t a, b;
    // One length of the two is wrong in each call, 0 for the first number and 5 for the second, so
    // neither refusal can be owed to the other number.
    EXPECT_FALSE(parse_digits_4_pair(p, 0, p, 1, a, b));
    EXPECT_FALSE(parse_digits_4_pair(p, 1, p, 5, a, b));
    // Every number of up to four digits, both ways round.
    for (int v = 0; v < 10000; ++v) {
        // The four blanks let a load of four bytes stay inside the string even for a single digit,
        // and they put something other than a digit right after the number.
        const std::string t = std::to_string(v) + "    ";
        const auto* q = reinterpret_cast<const unsigned char*>(t.data());
        const int length = static_cast<int>(std::to_string(v).size());
        ASSERT_TRUE(parse_digits_4_pair(q, length, q, length, a, b));
        EXPECT_EQ(a, static_cast<std::uint64_t>(v));
        EXPECT_EQ(b, static_cast<std::uint64_t>(v));
    }
}

TEST(scan, find_low_byte_agrees_with_the_plain_search_for_every_byte_at_every_position) {
    unsigned char text[40];
    for (int length = 0; length <= 24; ++length) {
        for (int at = 0; at < length; ++at) {
            for (int c = 0; c < 256; ++c) {
                // The filler changes with the position, from 0x80 up to 0x97, and also lies beyond
                // the end of the range, so the searches have to pass over varied high bytes.
                std::memset(text, 0x80 + at, sizeof text); // bytes above 0x7f pass too
                text[at] = static_cast<unsigned char>(c);
                SCOPED_TRACE("length " + std::to_string(length) + ", byte " + std::to_string(c) +
                             " at " + std::to_string(at));
                ASSERT_EQ(find_low_byte(text, text + length),
                          find_low_byte_plain(text, text + length));
            }
        }
    }
    std::mt19937_64 random(2);
    // A quarter of the random bytes are drawn from this list, which holds 0x20 and its two
    // neighbours, both ends of the seven-bit range and high bytes such as 0xa0, which is 0x20 with
    // the top bit set.
    static const unsigned char some[] = {'a', '0', 0x20, 0x21, 0x1f, 0x00, 0x7f, 0x80, 0xff, 0xa0};
    for (int round = 0; round < 20000; ++round) {
        for (unsigned char& c : text)
            c = random() % 4 == 0 ? some[random() % sizeof some]
                                  : static_cast<unsigned char>(random());
        // Lengths run from 0 to 40, so the empty range and the whole array are both among those
        // searched.
        const int length = static_cast<int>(random() % (sizeof text + 1));
        ASSERT_EQ(find_low_byte(text, text + length), find_low_byte_plain(text, text + length));
    }
}

// What read_window and its twin give, in one line.
std::string window_outcome(const window_read& r, const std::int64_t* v1, const std::int64_t* v2) {
    std::string out = std::to_string(r.count) + " entries to " + std::to_string(r.at) + ", " +
                      std::to_string(r.line_feeds) + " line feeds" +
                      (r.undecided ? ", undecided" : "");
    // Only the first count entries are printed: the callers' arrays start out unset, and the slots
    // after those entries may never have been written.
    for (int k = 0; k < r.count; ++k)
        out += " (" + std::to_string(v1[k]) + ", " + std::to_string(v2[k]) + ")";
    return out;
}

// A failed ASSERT here leaves only this helper, so the loops of the calling test go on to their
// next window.
void expect_same_window(const window_text& w, int most, std::ptrdiff_t stop) {
    std::int64_t f1[window_entries], f2[window_entries], p1[window_entries], p2[window_entries];
    const window_read fast = read_window(w.bytes, most, stop, f1, f2);
    const window_read plain = read_window_plain(w.bytes, most, stop, p1, p2);
    // Comparing the two outcomes as text checks counts, position, flag and values at once, and a
    // failure prints both readings in full.
    ASSERT_EQ(window_outcome(fast, f1, f2), window_outcome(plain, p1, p2))
        << std::string(reinterpret_cast<const char*>(w.bytes), scan_window) << " most " << most
        << " stop " << stop;
}

TEST(entry_window, reads_as_token_by_token_for_every_byte_at_every_position) {
    // The plain reading, spelled out, on the usual entries.
    const window_text usual = window_of("a 1 2\nb 30 400\ncd 5000 -6\ne +7 12345678\nf 9 9 ");
    std::int64_t v1[window_entries], v2[window_entries];
    // The fifth entry starts at offset 40 and its last digit is at 44, so the reading ends at 45,
    // on the blank after it. The sign of +7 is accepted and leaves no trace in the value.
    const window_read r = read_window_plain(usual.bytes, window_entries, 64, v1, v2);
    EXPECT_EQ(window_outcome(r, v1, v2),
              "5 entries to 45, 4 line feeds (1, 2) (30, 400) (5000, -6) (7, 12345678) (9, 9)");
    // The first text mixes signs, lengths and line feeds, the second has numbers of one to four
    // digits, and the third has numbers of 16 and 17 digits.
    const std::string texts[] = {
        "a 1 2\nb 30 400\ncd 5000 -6\ne +7 12345678\nf 9 9 g 1 1 h 2 2 i 3 3",
        "bin 1234 5678 bin 8765 4321 bin 1 22 bin 333 4444 bin 9 9 bin 0 0 ",
        "x 1234567890123456 -1234567890123456 y 12345678901234567 1 z 1 1",
    };
    for (const std::string& text : texts) {
        window_text w = window_of(text);
        for (int at = 0; at < scan_window; ++at) {
            for (int c = 0; c < 256; ++c) {
                // The text is built anew for every value, so that exactly one byte differs from
                // the original and earlier changes do not add up.
                w = window_of(text);
                w.bytes[at] = static_cast<unsigned char>(c);
                expect_same_window(w, window_entries, scan_window);
            }
        }
        // Each limit on the count and each stop.
        w = window_of(text);
        for (int most = 0; most <= window_entries; ++most)
            for (std::ptrdiff_t stop = 0; stop <= scan_window + 1; ++stop)
                expect_same_window(w, most, stop);
    }
    std::mt19937_64 random(3);
    // The slash and the colon are the characters just before 0 and just after 9, where a digit
    // test that is off by one shows.
    static const char alphabet[] = "0123456789/:+-  \t\n\r\v\f\b\x0e\x1f!ab\x01\xff";
    // About a third of the bytes come from the alphabet, a third are digits and a third blanks, so
    // numbers and gaps of many shapes turn up. The stop may fall one past the window, as in the
    // loops above.
    for (int round = 0; round < 100000; ++round) {
        window_text w;
        for (unsigned char& c : w.bytes)
            c = static_cast<unsigned char>(random() % 3 == 0
                                               ? alphabet[random() % (sizeof alphabet - 1)]
                                           : random() % 2 ? '0' + random() % 10
                                                          : ' ');
        expect_same_window(w, static_cast<int>(random() % (window_entries + 1)),
                           static_cast<std::ptrdiff_t>(random() % (scan_window + 2)));
    }
}

TEST(weight_list, narrow_all_agrees_with_the_plain_narrowing_at_every_position) {
    // The 16-bit limits and the values next to them come first. Others would look small if merely
    // cut to 16 bits: 65535 becomes -1 and 65536 becomes 0. The low 32 bits of the last one are
    // all zero, so cutting it to 32 bits first would hide it too.
    const std::int64_t edges[] = {0,
                                  1,
                                  -1,
                                  32767,
                                  -32768,
                                  32768,
                                  -32769,
                                  65535,
                                  65536,
                                  -65536,
                                  1 << 20,
                                  INT64_MAX,
                                  INT64_MIN,
                                  INT64_MIN + 32768,
                                  -(std::int64_t(1) << 40)};
    for (std::int64_t count = 0; count <= 12; ++count) {
        // The maximum gives a count of 0 one round as well, so the empty list is tried.
        for (std::int64_t at = 0; at < std::max<std::int64_t>(count, 1); ++at) {
            for (const std::int64_t edge : edges) {
                std::vector<std::int64_t> values(static_cast<std::size_t>(count), 7);
                if (count > 0) values[static_cast<std::size_t>(at)] = edge;
                // The extra element starts at zero and is compared with the rest, so a write just
                // past the count by one version alone is caught.
                std::vector<std::int16_t> fast(values.size() + 1), plain(values.size() + 1);
                std::int64_t fast_sum = -1, plain_sum = -1;
                const bool narrow = narrow_all_plain(values.data(), count, plain.data(), plain_sum);
                SCOPED_TRACE(std::to_string(edge) + " at " + std::to_string(at) + " of " +
                             std::to_string(count));
                ASSERT_EQ(narrow_all(values.data(), count, fast.data(), fast_sum), narrow);
                if (!narrow) continue;
                EXPECT_EQ(fast_sum, plain_sum);
                EXPECT_EQ(fast, plain);
            }
        }
    }
}

// The expected variable's state, in one line, where it expects one.
std::string expected_state(const next_variable& n) {
    // With no variable expected, the other fields are left out of the comparison, so the two
    // versions may differ in them.
    if (n.length <= 0) return "none";
    return std::to_string(n.value) + " '" +
           std::string(reinterpret_cast<const char*>(&n.digits),
                       static_cast<std::size_t>(n.length)) +
           "' mask " + std::to_string(n.mask) + " unit " + std::to_string(n.unit) + " steps " +
           std::to_string(n.steps);
}

TEST(expected_variable, moves_on_in_its_text_as_from_the_number) {
    // Every variable in turn to past the first carries of eight digits, then
    // runs across every carry of more digits, and walks that repeat, jump
    // and step back: the text moved on agrees with the number's own.
    next_variable fast, plain;
    expect(fast, 1);
    expect(plain, 1);
    for (std::uint64_t v = 1; v <= 1200000; ++v) {
        expect_after(fast, v);
        expect_after_plain(plain, v);
        ASSERT_EQ(expected_state(fast), expected_state(plain)) << "after " << v;
    }
    // Each start is all nines, up to 999999999. For 99 the run goes from 69 to 129 and so crosses
    // from two digits to three.
    for (std::uint64_t start = 9; start < 1000000000; start = start * 10 + 9) {
        expect(fast, start - 30);
        expect(plain, start - 30);
        for (std::uint64_t v = start - 30; v <= start + 30; ++v) {
            expect_after(fast, v);
            expect_after_plain(plain, v);
            ASSERT_EQ(expected_state(fast), expected_state(plain)) << "after " << v;
        }
    }
    std::mt19937_64 random(4);
    std::uint64_t v = 1;
    for (int step = 0; step < 200000; ++step) {
        const unsigned r = static_cast<unsigned>(random() % 100);
        if (r < 70) {
            // Most steps hit the expected variable, the case where the text moves on; when none is
            // expected, the walk just adds one.
            v = fast.length > 0 ? fast.value : v + 1; // the one expected
        } else if (r < 80) {
            // the last one again
        } else if (r < 90) {
            v += random() % 1000;
        } else {
            // A third of the jumps take any 64-bit number and the others stay below 100000000, at
            // most eight digits. A jump may land below the current number, which gives the steps
            // back.
            v = random() % 3 == 0 ? random() : random() % 100000000;
        }
        expect_after(fast, v);
        expect_after_plain(plain, v);
        ASSERT_EQ(expected_state(fast), expected_state(plain)) << "after " << v;
        // This has to hold after every step, including those that leave no variable expected.
        ASSERT_TRUE(spells(fast));
    }
}

} // namespace
