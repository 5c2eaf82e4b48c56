// The variable numbering and the model's declared size.

#include <gtest/gtest.h>

#include "instance/numbering.hpp"

namespace {

TEST(numbering, indices_follow_bins_then_items_bin_by_bin) {
    // Two bins, three items.
    EXPECT_EQ(bin_var(1), 1);
    EXPECT_EQ(bin_var(2), 2);
    EXPECT_EQ(assign_var(2, 3, 1, 1), 3);
    EXPECT_EQ(assign_var(2, 3, 1, 3), 5);
    EXPECT_EQ(assign_var(2, 3, 2, 1), 6);
    EXPECT_EQ(assign_var(2, 3, 2, 3), 8);
}

TEST(numbering, sizes) {
    const struct {
        std::int64_t n, m, variables, constraints;
    } cases[] = {
        {2, 3, 8, 12},
        {1, 0, 1, 4},
        {0, 0, 0, 2},
        {0, 1000, 0, 2002},
        {1000, 10000, 10001000, 22002},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(variable_count(c.n, c.m), c.variables) << c.n << " " << c.m;
        EXPECT_EQ(declared_constraint_count(c.n, c.m), c.constraints) << c.n << " " << c.m;
    }
}

TEST(numbering, sizes_beyond_64_bits_are_refused) {
    const std::int64_t max = INT64_MAX;
    // n*(m+1) exactly at the limit, and one past it.
    EXPECT_EQ(variable_count(1, max - 1), max);
    EXPECT_EQ(variable_count(1, max), -1);
    EXPECT_EQ(variable_count(2, max / 2 - 1), max - 1);
    EXPECT_EQ(variable_count(2, max / 2), -1);
    EXPECT_EQ(variable_count(3037000499, 3037000499), 9223372033963249500);
    EXPECT_EQ(variable_count(3037000500, 3037000500), -1);
    EXPECT_EQ(variable_count(0, max), 0);
    // 2*(n+m)+2 at the limit: n+m = (max-2)/2 is the largest that fits.
    EXPECT_EQ(declared_constraint_count((max - 2) / 2, 0), max - 1);
    EXPECT_EQ(declared_constraint_count((max - 2) / 2 + 1, 0), -1);
    EXPECT_EQ(declared_constraint_count(max, max), -1);
    EXPECT_EQ(declared_constraint_count(max / 4, max / 4 + 1), -1);
}

} // namespace
