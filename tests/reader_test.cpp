// The reader's token rules, in process, over bytes in memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "instance/instance.hpp"
#include "instance_text.hpp"
#include "run_program.hpp"
#include "scratch.hpp"

namespace {

// A source over text: from memory at once when chunk is 0, or else from the
// file at path, which holds text, through a buffer of chunk bytes. Returns
// the file's descriptor for the caller to close, or -1.
int open_source(byte_source& src, const std::string& text, const std::string& path,
                std::size_t chunk) {
    if (chunk == 0) {
        source_from_memory(src, text.data(), text.size());
        return -1;
    }
    const int fd = open(path.c_str(), O_RDONLY);
    source_from_fd(src, fd);
    src.buffer.resize(chunk);
    return fd;
}

struct read_case {
    const char* name;
    std::string input;
    std::vector<std::int64_t> capacity1, capacity2, demand1, demand2;
    const char* left_unread; // what the reader must not consume
};

TEST(reader, token_rules) {
    const read_case cases[] = {
        {"one entry per line", "1\nb 10 20\n1\ni 4 8\n", {10}, {20}, {4}, {8}, ""},
        {"all on one line", "2 a 1 2 b 3 4 1 i 5 6", {1, 3}, {2, 4}, {5}, {6}, ""},
        {"all six white-space bytes", " \t\n\v\f\r1 \t\n\v\f\rb\r\n1\t2\v0", {1}, {2}, {}, {}, ""},
        {"CRLF line ends", "1\r\nb 1 2\r\n1\r\ni 3 4\r\n", {1}, {2}, {3}, {4}, ""},
        {"a name of digits", "1 7 3 4 0", {3}, {4}, {}, {}, ""},
        {"a name of signs and digits", "1 -5 3 4 1 +7 1 1", {3}, {4}, {1}, {1}, ""},
        {"plus sign and leading zeros", "1 b +5 007 0", {5}, {7}, {}, {}, ""},
        {"minus zero", "1 b -0 -00 0", {0}, {0}, {}, {}, ""},
        {"a name straight after a number",
         "1 bin1 10 20 2item1 4 8 item2 5 6",
         {10},
         {20},
         {4, 5},
         {8, 6},
         ""},
        {"a number straight after a number's end", "1 b 10-3 0", {10}, {-3}, {}, {}, ""},
        {"the 64-bit limits",
         "1 b 9223372036854775807 -9223372036854775808 0",
         {INT64_MAX},
         {INT64_MIN},
         {},
         {},
         ""},
        {"leading zeros before the limit",
         "1 b 0009223372036854775807 -0 0",
         {INT64_MAX},
         {0},
         {},
         {},
         ""},
        {"counts of zero back to back", "0 0", {}, {}, {}, {}, ""},
        {"text after the last item is left",
         "0 1 i 1 2 \n\n  tail 1 2",
         {},
         {},
         {1},
         {2},
         "tail 1 2"},
        {"text glued to the last number is left", "0 1 i 1 2x", {}, {}, {1}, {2}, "x"},
        {"names of bytes beyond ASCII", "1 \xc3\xa9\x01\xff 1 2 0", {1}, {2}, {}, {}, ""},
        // Rows long enough for the scan of whole windows, from memory and
        // where a buffer's end falls inside them.
        {"digit counts around 4, 8 and 16, in windows",
         "6\nb1 1234 12345\nb2 12345678 123456789\nb3 99999999 100000000\n"
         "b4 1234567890123456 12345678901234567\nb5 9999999999999999 10000000000000000\n"
         "b6 0000 00001\n0\n",
         {1234, 12345678, 99999999, 1234567890123456, 9999999999999999, 0},
         {12345, 123456789, 100000000, 12345678901234567, 10000000000000000, 1},
         {},
         {},
         ""},
        {"the longest numbers, in windows",
         "3\nb 9223372036854775807 -9223372036854775808\nc +0009223372036854775807 -0\n"
         "d 1 2\n0\n",
         {INT64_MAX, INT64_MAX, 1},
         {INT64_MIN, 0, 2},
         {},
         {},
         ""},
        {"a carriage return before each line feed, in windows",
         "6\r\nbin1 1000 2000\r\nbin2 3 4\r\nbin3 5 6\r\nbin4 7 8\r\nbin5 1234 5678\r\n"
         "bin6 90 120\r\n1\r\nitem 9 10\r\n",
         {1000, 3, 5, 7, 1234, 90},
         {2000, 4, 6, 8, 5678, 120},
         {9},
         {10},
         ""},
        {"signs and names of digits, in windows",
         "8 -1 -2 +3 1 -4 +5 2 -6 -7 3 +8 +9 4 -0 +0 5 10 -10 6 +10 10 7 -100 +100\n"
         "2 one 1 +1 two -2 2 tail",
         {-2, -4, -6, 8, 0, 10, 10, -100},
         {3, 5, -7, 9, 0, -10, 10, 100},
         {1, -2},
         {1, 2},
         "tail"},
    };
    const scratch_folder scratch;
    const std::string path = scratch.file("token-rules.txt");
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(path, c.input);
        // From memory at once (0), then through a buffer of every size.
        for (std::size_t chunk = 0; chunk <= c.input.size() + 1; ++chunk) {
            SCOPED_TRACE("a buffer of " + std::to_string(chunk) + " bytes");
            byte_source src;
            const int fd = open_source(src, c.input, path, chunk);
            instance inst;
            std::string error;
            ASSERT_TRUE(read_instance(src, inst, error)) << error;
            EXPECT_EQ(inst.bin_count, static_cast<std::int64_t>(c.capacity1.size()));
            EXPECT_EQ(weight_vector(inst.capacity1), c.capacity1);
            EXPECT_EQ(weight_vector(inst.capacity2), c.capacity2);
            EXPECT_EQ(inst.item_count, static_cast<std::int64_t>(c.demand1.size()));
            EXPECT_EQ(weight_vector(inst.demand1), c.demand1);
            EXPECT_EQ(weight_vector(inst.demand2), c.demand2);
            // What is left: the rest of the buffer, then the rest of the file.
            std::string unread(reinterpret_cast<const char*>(src.pos), src.end - src.pos);
            if (fd >= 0) {
                char rest[256];
                ssize_t got;
                while ((got = read(fd, rest, sizeof rest)) > 0) unread.append(rest, got);
                close(fd);
            }
            EXPECT_EQ(unread, c.left_unread);
        }
    }
}

TEST(reader, keeps_names_when_asked) {
    std::string long_name(100000, 'n');
    std::string input = "2 first 1 1 " + long_name + " 2 2 2 7 3 3 \xe2\x82\xac 4 4";
    byte_source src;
    source_from_memory(src, input.data(), input.size());
    instance inst;
    instance_names names;
    std::string error;
    ASSERT_TRUE(read_instance(src, inst, error, &names)) << error;
    EXPECT_EQ(names.bins, (std::vector<std::string>{"first", long_name}));
    EXPECT_EQ(names.items, (std::vector<std::string>{"7", "\xe2\x82\xac"}));
    EXPECT_EQ(weight_vector(inst.demand1), (std::vector<std::int64_t>{3, 4}));
}

TEST(reader, names_the_tokens_that_start_where_a_number_ends) {
    // Where names are kept, the first such token is put into words and all
    // are counted; white space of any kind between the two is no glue.
    const std::string long_digits = "0000000000000000000000000000000000000000005";
    const struct {
        const char* name;
        std::string input;
        std::int64_t count;
        std::string first;
    } cases[] = {
        {"none", "2\nb 10 20\nx 5 5\n1\ni 1 1\n", 0, ""},
        {"each white space byte between", "2 b 1\t2\vx 5\f5\r1\ni 1 1", 0, ""},
        {"a unit on a capacity", "2\nb 10 20x 5 5\n1\ni 1 1\n", 1,
         "line 2: '20x' is read as the number 20 and then the name 'x'"},
        {"a name on the item count", "1 bin1 10 20 2item1 4 8 item2 5 6", 1,
         "line 1: '2item1' is read as the number 2 and then the name 'item1'"},
        {"a number on a number", "1\nb 10-3\n0\n", 1,
         "line 2: '10-3' is read as the number 10 and then the number '-3'"},
        {"a name on a count, and one more", "2 b 1 2x 3 4 1i 5 6", 2,
         "line 1: '2x' is read as the number 2 and then the name 'x'"},
        {"a long number", "2 b 1 " + long_digits + "x 1 1 0", 1,
         "line 1: '" + long_digits.substr(0, 40) + "...' is read as the number " +
             long_digits.substr(0, 40) + "... and then the name 'x'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        byte_source src;
        source_from_memory(src, c.input.data(), c.input.size());
        instance inst;
        instance_names names;
        std::string error;
        ASSERT_TRUE(read_instance(src, inst, error, &names)) << error;
        EXPECT_EQ(names.glued_count, c.count);
        EXPECT_EQ(names.first_glued, c.first);
    }
}

TEST(reader, counts_lines_across_chunks) {
    // An error past the first chunk still names its line: 70000 blank lines.
    std::string input = "1\n" + std::string(70000, '\n') + "b 1 x";
    byte_source src;
    source_from_memory(src, input.data(), input.size());
    instance inst;
    std::string error;
    ASSERT_FALSE(read_instance(src, inst, error));
    EXPECT_EQ(error, "line 70002: expected the second capacity of bin 1, found 'x'");
}

TEST(reader, a_huge_claimed_count_allocates_nothing_up_front) {
    // Twenty bytes that claim 10^18 bins: the reader must fail on the missing
    // entry, not on the allocation.
    std::string input = "1000000000000000000 b";
    byte_source src;
    source_from_memory(src, input.data(), input.size());
    instance inst;
    std::string error;
    ASSERT_FALSE(read_instance(src, inst, error));
    EXPECT_EQ(error, "line 1: expected the first capacity of bin 1, found end of input");
    // Memory follows what was read: no entry, no block.
    EXPECT_EQ(inst.capacity1.size, 0);
    EXPECT_TRUE(inst.capacity1.blocks.empty());
}

// Text whose tokens fall across the reader's chunks in every way: names of
// any bytes and length, numbers with signs and runs of leading zeros, gaps of
// every white-space byte. It ends in a bad token, so that the message tells
// the line the reader counted.
TEST(reader, tokens_across_chunks_read_as_in_one_buffer) {
    std::mt19937_64 random(11);
    auto pick = [&](std::size_t size) { return static_cast<std::size_t>(random() % size); };
    auto gap = [&] {
        static const char white[] = " \t\n\v\f\r";
        std::string g(1 + pick(pick(20) == 0 ? 3000 : 4), ' ');
        for (char& c : g) c = white[pick(6)];
        return g;
    };
    auto name = [&] {
        static const char bytes[] = "ab09+-_\x00\x01\x1f\x7f\x80\xff";
        std::string n(1 + pick(pick(10) == 0 ? 200 : 12), 'x');
        for (char& c : n) c = bytes[pick(sizeof bytes - 1)];
        return n;
    };
    std::vector<std::int64_t> expected[4];
    auto number = [&](std::vector<std::int64_t>& into) {
        const std::int64_t magnitude = static_cast<std::int64_t>(random() >> (1 + pick(63)));
        const bool negative = pick(2) == 1;
        into.push_back(negative ? -magnitude : magnitude);
        const std::string sign = negative ? "-" : pick(3) == 0 ? "+" : "";
        return sign + std::string(pick(3) == 0 ? pick(30) : 0, '0') + std::to_string(magnitude);
    };
    const std::int64_t n = 9000, m = 11000;
    std::string text = std::to_string(n);
    for (std::int64_t i = 0; i < n; ++i)
        text += gap() + name() + gap() + number(expected[0]) + gap() + number(expected[1]);
    text += gap() + std::to_string(m);
    for (std::int64_t j = 0; j < m; ++j)
        text += gap() + name() + gap() + number(expected[2]) + gap() + number(expected[3]);
    text += gap() + "2";
    const std::int64_t last_line = 1 + std::count(text.begin(), text.end(), '\n');

    const scratch_folder scratch;
    const std::string path = scratch.file("chunks.txt");
    write_file(path, text);
    ASSERT_GT(text.size(), 20 * source_chunk_size);

    for (bool from_file : {false, true}) {
        SCOPED_TRACE(from_file ? "read in chunks" : "read in one buffer");
        byte_source src;
        int fd = from_file ? open(path.c_str(), O_RDONLY) : -1;
        if (from_file)
            source_from_fd(src, fd);
        else
            source_from_memory(src, text.data(), text.size());
        // The trailing "2" reads as a second instance's bin count: read one
        // instance, then the next one fails on its missing entries.
        instance inst;
        std::string error;
        ASSERT_TRUE(read_instance(src, inst, error)) << error;
        EXPECT_EQ(inst.bin_count, n);
        EXPECT_EQ(weight_vector(inst.capacity1), expected[0]);
        EXPECT_EQ(weight_vector(inst.capacity2), expected[1]);
        EXPECT_EQ(inst.item_count, m);
        EXPECT_EQ(weight_vector(inst.demand1), expected[2]);
        EXPECT_EQ(weight_vector(inst.demand2), expected[3]);
        instance next;
        EXPECT_FALSE(read_instance(src, next, error));
        EXPECT_EQ(error, "line " + std::to_string(last_line) +
                             ": expected the name of bin 1, found end of input");
        if (fd >= 0) close(fd);
    }
}

// The error of reading text through a buffer of `chunk` bytes, from the
// file at path, or from memory at once when chunk is 0.
std::string read_error_of(const std::string& path, const std::string& text, std::size_t chunk) {
    byte_source src;
    if (chunk > 0) write_file(path, text);
    const int fd = open_source(src, text, path, chunk);
    instance inst;
    std::string error;
    if (read_instance(src, inst, error)) error = "read";
    if (fd >= 0) close(fd);
    return error;
}

TEST(reader, a_bad_token_is_shown_whole_through_any_buffer) {
    // A token glued to the number before it is shown from the number's first
    // byte, wherever the buffer's edges fall: within the number, at its end,
    // or within the rest.
    const struct {
        const char* name;
        std::string input;
        std::string error;
    } cases[] = {
        {"a decimal point", "1 b 1 1\n2 i 4 8 j 5.5 6",
         "line 2: expected the second demand of item 2, found '5.5'"},
        {"a count glued to the last capacity", "1\r\nb 1 2.5 0",
         "line 2: expected the item count, found '2.5'"},
        {"a sign and leading zeros, cut", "0 1 i +" + std::string(36, '0') + "7.25e10 1",
         "line 1: expected the second demand of item 1, found '+" + std::string(36, '0') +
             "7.2...'"},
        {"a number longer than is shown", "0 1 i " + std::string(45, '0') + "1x 1",
         "line 1: expected the second demand of item 1, found '" + std::string(40, '0') + "...'"},
        {"white space between is no glue", "1 b 5 .5",
         "line 1: expected the second capacity of bin 1, found '.5'"},
        {"glued and out of range", "0 1 i 5-99999999999999999999 1",
         "line 1: the second demand of item 1 is out of range, found '5-99999999999999999999'"},
    };
    const scratch_folder scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t chunk = 0; chunk <= c.input.size() + 1; ++chunk) {
            SCOPED_TRACE("a buffer of " + std::to_string(chunk) + " bytes");
            EXPECT_EQ(read_error_of(scratch.file("bad-chunks.txt"), c.input, chunk), c.error);
        }
    }
}

// What a reading gave (reading_outcome), with the names kept or not.
std::string outcome_of(byte_source& src, instance_reading reading, bool keep_names = false) {
    instance inst;
    instance_names names;
    std::string error;
    const bool read = read_instance(src, inst, error, keep_names ? &names : nullptr, reading);
    return reading_outcome(read, inst, error, src);
}

// The same through the read-ahead.
std::string outcome_of(byte_source& src, const ahead_settings& ahead) {
    instance inst;
    std::string error;
    std::int64_t stretches;
    const bool read = read_instance_ahead(src, inst, error, ahead, stretches);
    return reading_outcome(read, inst, error, src);
}

TEST(reader, fast_paths_agree_with_the_byte_by_byte_path) {
    // Random instances, mostly well formed and long enough for the window
    // scan, with faults sprinkled in: carriage returns, tabs, long names and
    // numbers, glued tokens, signs, bytes of every kind, those on either
    // side of the digits and of the white space among them. The plain
    // reading is the definition; the fast paths, and the names kept, read
    // from memory and through a buffer of a few bytes, must agree with it.
    std::mt19937_64 random(21);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const scratch_folder scratch;
    const std::string path = scratch.file("fast-slow.txt");
    int faults = 0;
    for (int round = 0; round < 600; ++round) {
        auto number = [&] {
            std::string t = pick(4) == 0 ? "-" : pick(8) == 0 ? "+" : "";
            const int digits = pick(10) == 0 ? 1 + pick(22) : 1 + pick(6);
            for (int k = 0; k < digits; ++k) t += static_cast<char>('0' + pick(10));
            return t;
        };
        auto gap = [&] {
            static const char white[] = "  \n\t\r\v\f";
            std::string g(1 + (pick(6) == 0 ? pick(70) : 0), ' ');
            for (char& c : g) c = pick(3) == 0 ? white[pick(7)] : ' ';
            return g;
        };
        const int n = pick(30), m = pick(60);
        std::string text = std::to_string(n);
        for (int e = 0; e < n + m + 1; ++e) {
            if (e == n) {
                text += gap() + std::to_string(m);
                continue;
            }
            std::string name = "e" + std::to_string(e);
            if (pick(15) == 0) name = std::string(40 + pick(40), 'n');
            text += gap() + name + gap() + number() + gap() + number();
        }
        text += "\n";
        // A fault somewhere: a byte replaced, or inserted.
        if (pick(2) == 0 && !text.empty()) {
            ++faults;
            // '/' and ':' lie on either side of the digits; \b and \x0e on
            // either side of \t to \r, \x1f and '!' of the blank.
            static const char odd[] = ".x-+0/:9\r\n\t\v\f\b\x0e\x1f!\x01\xff e";
            const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(text.size())));
            if (pick(2) == 0)
                text[at] = odd[pick(sizeof odd - 1)];
            else
                text.insert(at, 1, odd[pick(sizeof odd - 1)]);
        }
        SCOPED_TRACE(text);
        byte_source src;
        source_from_memory(src, text.data(), text.size());
        const std::string slow = outcome_of(src, instance_reading::plain);
        source_from_memory(src, text.data(), text.size());
        EXPECT_EQ(outcome_of(src, instance_reading::fast), slow);
        source_from_memory(src, text.data(), text.size());
        EXPECT_EQ(outcome_of(src, instance_reading::fast, true), slow) << "names kept";
        write_file(path, text);
        for (std::size_t chunk : {std::size_t(3), std::size_t(97), std::size_t(100)}) {
            const int fd = open_source(src, text, path, chunk);
            EXPECT_EQ(outcome_of(src, instance_reading::fast), slow)
                << "a buffer of " << chunk << " bytes";
            close(fd);
        }
        // Two threads, with stretches read ahead of 1 to 300 bytes and the
        // reader's own text of up to 100 between them.
        const ahead_settings ahead{1 + pick(300), pick(101), 0};
        const int fd = open_source(src, text, path, 1 + static_cast<std::size_t>(pick(200)));
        EXPECT_EQ(outcome_of(src, ahead), slow)
            << "stretches of " << ahead.stretch_bytes << " bytes, " << ahead.between_bytes
            << " between, a buffer of " << src.buffer.size() << " bytes";
        close(fd);
    }
    EXPECT_GT(faults, 200);
}

} // namespace
