// The reader's token rules, in process, over bytes in memory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instance.hpp"

namespace {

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
    };
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.name);
        byte_source src;
        source_from_memory(src, c.input.data(), c.input.size());
        instance inst;
        std::string error;
        ASSERT_TRUE(read_instance(src, inst, error)) << error;
        EXPECT_EQ(inst.bin_count, static_cast<std::int64_t>(c.capacity1.size()));
        EXPECT_EQ(inst.capacity1, c.capacity1);
        EXPECT_EQ(inst.capacity2, c.capacity2);
        EXPECT_EQ(inst.item_count, static_cast<std::int64_t>(c.demand1.size()));
        EXPECT_EQ(inst.demand1, c.demand1);
        EXPECT_EQ(inst.demand2, c.demand2);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(src.pos), src.end - src.pos),
                  c.left_unread);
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
    EXPECT_EQ(inst.demand1, (std::vector<std::int64_t>{3, 4}));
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
    EXPECT_LE(inst.capacity1.capacity(), 1u << 16);
}

} // namespace
