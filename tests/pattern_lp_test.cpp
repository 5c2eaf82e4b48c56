// The pattern bound's master LP alone, on masters small enough to solve by
// hand: its value, the shapes' weights and the bin types' limit prices.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "bound/pattern_lp.hpp"
#include "picker.hpp"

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

// Every pattern of these sizes in a bin of `room` or less, as many of each
// as fit, from shape `from` on.
void every_pattern(const std::vector<std::int64_t>& sizes, std::size_t from, std::int64_t room,
                   pattern& p, std::vector<pattern>& all) {
    if (from == sizes.size()) {
        for (std::int64_t n : p.a)
            if (n > 0) return all.push_back(p);
        return;
    }
    for (std::int64_t n = 0; n * sizes[from] <= room; ++n) {
        p.a[from] = n;
        every_pattern(sizes, from + 1, room - n * sizes[from], p, all);
    }
    p.a[from] = 0;
}

TEST(pattern_lp, exchanges_keep_the_value_and_order_the_weights) {
    // Random masters of shapes of one resource, sizes 1 to 9 in bins of
    // 10, solved with and without the exchanges of each shape for the next
    // smaller one. Over every pattern the value is the same (an item may
    // stand for a smaller one in any pattern), and with the exchanges the
    // weights rise with the size. Over some of the patterns the exchanges
    // may lower the value, never below the whole LP's. Ties among the
    // duals are common here, so that without the exchanges CLP returns
    // weights out of order now and then.
    picker pick{std::mt19937_64(7)};
    int out_of_order_without = 0, lowered = 0;
    for (int k = 0; k < 200; ++k) {
        std::vector<std::int64_t> sizes, counts;
        for (std::int64_t d = 1; d <= 9; ++d)
            if (pick(0, 2) == 0) sizes.push_back(d), counts.push_back(pick(1, 4));
        if (sizes.size() < 2) continue;
        const std::size_t m = sizes.size();
        std::vector<pattern> all, some;
        pattern p{std::vector<std::int64_t>(m, 0), 0};
        every_pattern(sizes, 0, 10, p, all);
        for (const pattern& q : all) {
            std::int64_t items = 0;
            for (std::int64_t n : q.a) items += n;
            if (items == 1 || pick(0, 2) == 0) some.push_back(q);
        }
        std::vector<std::pair<std::size_t, std::size_t>> pairs; // larger, smaller
        for (std::size_t s = 0; s + 1 < m; ++s) pairs.push_back({s + 1, s});
        double value[2][2]; // over some, over all; without, with
        for (int whole = 0; whole < 2; ++whole)
            for (int with = 0; with < 2; ++with) {
                master_lp lp = master_start(counts, {});
                if (with) master_add_exchanges(lp, pairs);
                master_add(lp, whole ? all : some);
                ASSERT_TRUE(master_solve(lp, 10));
                value[whole][with] = master_value(lp);
                const std::vector<double> y = master_duals(lp);
                bool ordered = true;
                for (std::size_t s = 0; s + 1 < m; ++s)
                    ordered = ordered && y[s + 1] >= y[s] - 1e-9;
                if (with) {
                    EXPECT_TRUE(ordered) << k;
                } else {
                    out_of_order_without += !ordered;
                }
            }
        EXPECT_NEAR(value[1][0], value[1][1], 1e-9) << k;
        EXPECT_LE(value[0][1], value[0][0] + 1e-9) << k;
        EXPECT_GE(value[0][1], value[1][1] - 1e-9) << k;
        lowered += value[0][1] < value[0][0] - 1e-9;
    }
    std::printf("weights out of order without the exchanges: %d masters; value lowered over "
                "some patterns: %d\n",
                out_of_order_without, lowered);
    EXPECT_GT(out_of_order_without, 0);
}

} // namespace
