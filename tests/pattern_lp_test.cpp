// The pattern bound's master LP alone, on masters small enough to solve by
// hand: its value, the shapes' weights and the bin types' limit prices.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bound/pattern_lp.hpp"

namespace {

TEST(pattern_lp, a_binding_limit_of_a_bin_type_has_a_positive_price) {
    // One shape of `count` items; type 0 holds two of them, type 1 one.
    // The LP: min x0 + x1, 2 x0 + x1 >= count, and where the bins are
    // counted, x0 <= bins of type 0, x1 <= bins of type 1. With 4 items
    // and one bin of type 0 the limit binds: x0 = 1, x1 = 2, value 3, and
    // from the columns' reduced costs (1 - 2y + u0 = 0, 1 - y + u1 = 0,
    // u1 = 0 as x1 is below its limit) y = 1, u0 = 1. With 5 bins of type
    // 0, or none counted, x0 = 2, value 2, y = 1/2 and no price.
    const struct {
        const char* what;
        std::int64_t count;
        std::vector<std::int64_t> bins_of_type; // empty: not counted
        double value;
        std::vector<double> duals; // y, then u per counted type
    } cases[] = {
        {"the limit of type 0 binds", 4, {1, 5}, 3, {1, 1, 0}},
        {"the limit of type 0 is loose", 4, {5, 5}, 2, {0.5, 0, 0}},
        {"the bins not counted", 4, {}, 2, {0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        master_lp lp = master_start({c.count}, c.bins_of_type);
        master_add(lp, {{{2}, 0}, {{1}, 1}});
        ASSERT_EQ(master_columns(lp), 2u);
        ASSERT_TRUE(master_solve(lp, 10));
        EXPECT_NEAR(master_value(lp), c.value, 1e-9);
        const std::vector<double> y = master_duals(lp);
        ASSERT_EQ(y.size(), c.duals.size());
        for (std::size_t k = 0; k < y.size(); ++k) EXPECT_NEAR(y[k], c.duals[k], 1e-9) << k;
    }
}

TEST(pattern_lp, columns_added_later_and_loose_ones_dropped_keep_the_optimum) {
    // Three items of one shape, a bin of type 0 holding three, and six of
    // type 1 holding one: the single pattern first (value 3), then the
    // pattern of three (value 1, y = 1/3, the single's reduced cost 2/3).
    // Dropping the columns that cost more than 0.5 over their weight drops
    // the single and leaves the value as it is; above 0.7 it stays.
    for (const double above : {0.5, 0.7}) {
        SCOPED_TRACE(above);
        master_lp lp = master_start({3}, {});
        master_add(lp, {{{1}, 1}});
        ASSERT_TRUE(master_solve(lp, 10));
        EXPECT_NEAR(master_value(lp), 3, 1e-9);
        master_add(lp, {{{3}, 0}});
        ASSERT_TRUE(master_solve(lp, 10));
        EXPECT_NEAR(master_value(lp), 1, 1e-9);
        EXPECT_NEAR(master_duals(lp)[0], 1.0 / 3, 1e-9);
        master_drop_loose(lp, above);
        EXPECT_EQ(master_columns(lp), above < 2.0 / 3 ? 1u : 2u);
        ASSERT_TRUE(master_solve(lp, 10));
        EXPECT_NEAR(master_value(lp), 1, 1e-9);
    }
}

} // namespace
