// The capacity bound on the bins of any packing, worked out by hand.

#include <gtest/gtest.h>

#include <string>

#include "bound.hpp"
#include "instance_text.hpp"

namespace {

TEST(bound, the_fewest_largest_capacities_that_reach_each_total) {
    const struct {
        const char* name;
        const char* instance;
        std::int64_t bins; // -1: no packing can exist
        int short_resource;
    } cases[] = {
        {"the decoder's fixture: 10 of 10 needs one bin, 23 of 20+20+5 two",
         "3 a 10 20 b 10 20 c 5 5 4 i 4 8 j 5 6 k 1 9 z 0 0", 2, 0},
        {"no items need no bins", "2 a 10 20 b 10 20 0", 0, 0},
        {"a total met exactly by all bins", "2 a 3 3 b 4 4 1 i 7 1", 2, 0},
        {"one short of all bins, first resource", "2 a 3 3 b 4 4 1 i 8 1", -1, 1},
        {"second resource short", "2 a 5 1 b 5 1 1 i 1 3", -1, 2},
        {"no bins for an item", "0 1 i 1 1", -1, 1},
        {"no bins and items of no demand", "0 1 i 0 0", 0, 0},
        {"a negative capacity is the last to count: 7+3 reach 9",
         "3 a -5 10 b 7 10 c 3 10 2 i 4 1 j 5 1", 2, 0},
        {"a negative capacity can only fall short", "2 a 5 5 b -1 5 1 i 6 1", -1, 1},
        {"a negative total needs no bin", "3 a 1 1 b 1 1 c 1 1 2 i 5 5 j -3 -10", 2, 0},
        {"negative demands lower the total: 9-6 fit one bin", "2 a 4 4 b 4 4 2 i 9 1 j -6 1", 1, 0},
        {"totals beyond 64 bits",
         "3 a 9223372036854775807 1 b 9223372036854775807 1 c 9223372036854775807 1 "
         "2 i 9223372036854775807 0 j 9223372036854775807 0",
         2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const capacity_bound b = bins_lower_bound(read_text(c.instance));
        EXPECT_EQ(b.possible, c.bins >= 0);
        if (c.bins >= 0)
            EXPECT_EQ(b.bins, c.bins);
        else
            EXPECT_EQ(b.short_resource, c.short_resource);
    }
}

} // namespace
