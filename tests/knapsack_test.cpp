// The pattern bound's knapsack, against the knapsack worked out the plain
// way, by trying every count of every shape: whatever way either entry
// takes (the exact programme, the search of states, coarse units rounded
// up or down, the empty set's bound), the pricing's sets fit and the best has
// the value it gives, at most the optimum, and both entries' bounds are at
// least the optimum.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "bound/knapsack.hpp"
#include "bound/sparse_knapsack.hpp"
#include "picker.hpp"

namespace {

// The best value of counts up to each shape's, within both capacities.
std::int64_t plain_optimum(const std::vector<shape>& shapes, const std::vector<std::int64_t>& value,
                           const bin_type& bin, std::size_t from = 0, std::int64_t load1 = 0,
                           std::int64_t load2 = 0) {
    if (from == shapes.size()) return 0;
    std::int64_t best = 0;
    for (std::int64_t n = 0; n <= shapes[from].count; ++n) {
        const std::int64_t l1 = load1 + n * shapes[from].d1, l2 = load2 + n * shapes[from].d2;
        if (l1 > bin.c1 || l2 > bin.c2) break;
        best =
            std::max(best, n * value[from] + plain_optimum(shapes, value, bin, from + 1, l1, l2));
    }
    return best;
}

TEST(knapsack, every_way_finds_a_set_that_fits_and_bounds_the_optimum) {
    enum class entry { pricing, upper_bound };
    struct way_case {
        const char* what;
        entry by;
        knapsack_budget budget;
        bool exact; // the value and the bound are the optimum
    };
    // One state stops the search at once, so that what follows it runs;
    // fifty let the exact programme follow where it is cheaper than a
    // search of eight times as many; few steps make the coarse units very
    // coarse.
    const way_case cases[] = {
        {"pricing: the exact programme or the search", entry::pricing, {1e6, 1e9, 1e6}, true},
        {"pricing: a search cut short, then the exact programme where it is cheaper",
         entry::pricing,
         {50, 1e9, 0},
         false},
        {"pricing: a search cut short, its own bound", entry::pricing, {1, 0, 0}, false},
        {"pricing: a search cut short, bounded by coarse units",
         entry::pricing,
         {1, 0, 3000},
         false},
        {"pricing: a search cut short, bounded by very coarse units",
         entry::pricing,
         {1, 0, 20},
         false},
        {"pricing: no search, the empty set's bound and coarse units",
         entry::pricing,
         {0, 0, 3000},
         false},
        {"upper bound: the exact programme or the search",
         entry::upper_bound,
         {1e6, 1e9, 1e6},
         true},
        {"upper bound: a search cut short, then the exact programme where it is cheaper",
         entry::upper_bound,
         {50, 1e9, 0},
         false},
        {"upper bound: a search cut short, bounded by coarse units",
         entry::upper_bound,
         {1, 0, 3000},
         false},
        {"upper bound: a search cut short, bounded by very coarse units",
         entry::upper_bound,
         {1, 0, 20},
         false},
        {"upper bound: no search, the empty set's bound and coarse units",
         entry::upper_bound,
         {0, 0, 3000},
         false},
    };
    picker pick{std::mt19937_64(47)};
    knapsack_room room;
    for (const way_case& wc : cases) {
        SCOPED_TRACE(wc.what);
        int below = 0, above = 0;
        for (int k = 0; k < 300; ++k) {
            // Small numbers times a large factor in each resource; a
            // second resource of none now and then.
            const bool two = pick(0, 3) > 0;
            const std::int64_t f1 = pick(1, 3) == 1 ? 1 : 1000003, f2 = two ? 999983 : 0;
            const bin_type bin{pick(5, 40) * f1, pick(5, 40) * f2};
            std::vector<shape> shapes;
            std::vector<std::int64_t> value;
            for (std::size_t s = 0, m = static_cast<std::size_t>(pick(1, 9)); s < m; ++s) {
                shapes.push_back({pick(0, 15) * f1, pick(0, 15) * f2, pick(1, 3)});
                value.push_back(pick(0, 1000));
            }
            const std::int64_t optimum = plain_optimum(shapes, value, bin);
            if (wc.by == entry::upper_bound) {
                const knapsack_bound b = knapsack_upper_bound(shapes, value, bin, wc.budget);
                const std::int64_t bound = b.value;
                if (b.exact) {
                    ASSERT_EQ(bound, optimum);
                }
                ASSERT_GE(bound, optimum);
                if (wc.exact) {
                    ASSERT_EQ(bound, optimum);
                }
                above += bound > optimum;
                continue;
            }
            // The values are small integers, exact as doubles.
            const std::vector<double> real(value.begin(), value.end());
            const priced_sets p = price_knapsack(shapes, real, bin, wc.budget, 0, room);
            std::vector<std::vector<std::int64_t>> sets = p.others;
            sets.push_back(p.best);
            for (const std::vector<std::int64_t>& set : sets) {
                ASSERT_EQ(set.size(), shapes.size());
                std::int64_t l1 = 0, l2 = 0, v = 0;
                for (std::size_t s = 0; s < shapes.size(); ++s) {
                    ASSERT_GE(set[s], 0);
                    ASSERT_LE(set[s], shapes[s].count);
                    l1 += set[s] * shapes[s].d1, l2 += set[s] * shapes[s].d2,
                        v += set[s] * value[s];
                }
                ASSERT_LE(l1, bin.c1);
                ASSERT_LE(l2, bin.c2);
                ASSERT_LE(v, optimum);
                if (&set == &sets.back()) {
                    ASSERT_EQ(static_cast<double>(v), p.value);
                }
            }
            ASSERT_GE(p.bound, static_cast<double>(optimum));
            if (p.exact) {
                ASSERT_EQ(p.bound, static_cast<double>(optimum));
            }
            if (wc.exact) {
                ASSERT_EQ(p.value, static_cast<double>(optimum));
                ASSERT_EQ(p.bound, static_cast<double>(optimum));
            }
            below += p.value < static_cast<double>(optimum);
            above += p.bound > static_cast<double>(optimum);
        }
        std::printf("%s: short of the optimum %d times, the bound above it %d times\n", wc.what,
                    below, above);
        // Where the way is not exact, it must at least be tried: some
        // answers short of the optimum, or some bounds above it.
        if (!wc.exact) {
            EXPECT_GT(below + above, 0);
        }
    }
}

// The load and value of a set, and whether it fits.
struct set_sum {
    std::int64_t l1 = 0, l2 = 0, v = 0;
};
set_sum sum_of(const std::vector<shape>& shapes, const std::vector<std::int64_t>& value,
               const std::vector<std::int64_t>& set) {
    set_sum t;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        EXPECT_GE(set[s], 0);
        EXPECT_LE(set[s], shapes[s].count);
        t.l1 += set[s] * shapes[s].d1, t.l2 += set[s] * shapes[s].d2, t.v += set[s] * value[s];
    }
    return t;
}

// The search by states against the plain optimum, in one resource and in
// two, at capacities small and huge (the same instance scaled: the same
// optimum), with budgets from none to enough: the best set fits and has
// the value given, the bound is never below the optimum, and with enough
// states both are the optimum; the pricing's sets all pass `above`.
TEST(sparse_knapsack, exact_with_enough_states_and_a_bound_when_cut_short) {
    picker pick{std::mt19937_64(91)};
    const double budgets[] = {0, 1, 3, 1e9};
    int cut_short_above = 0;
    for (int k = 0; k < 600; ++k) {
        const bool two = pick(0, 2) > 0;
        const std::int64_t f = pick(0, 1) ? 1 : 250000000001; // capacities past 2^62 at the top
        const bin_type bin{pick(5, 36) * f, two ? pick(5, 36) * f : 0};
        std::vector<shape> shapes;
        std::vector<std::int64_t> value;
        for (std::size_t s = 0, m = static_cast<std::size_t>(pick(1, 9)); s < m; ++s) {
            shapes.push_back({pick(0, 15) * f, two ? pick(0, 15) * f : 0, pick(1, 4)});
            value.push_back(pick(0, 1000));
        }
        const std::int64_t optimum = plain_optimum(shapes, value, bin);
        const std::vector<double> real(value.begin(), value.end());
        for (double most : budgets) {
            SCOPED_TRACE(testing::Message() << "case " << k << ", budget " << most);
            const sparse_answer<std::int64_t> whole = sparse_knapsack(shapes, value, bin, most);
            ASSERT_GE(whole.bound, optimum);
            ASSERT_LE(whole.value, optimum);
            if (most >= 1e9) {
                ASSERT_TRUE(whole.exact);
                ASSERT_EQ(whole.bound, optimum);
            }
            if (whole.exact) {
                ASSERT_EQ(whole.value, optimum);
            }
            cut_short_above += whole.bound > optimum;
            // The pricing, seeking sets above a value now below the
            // optimum, now above it.
            const double above = static_cast<double>(optimum + pick(-50, 50));
            const sparse_answer<double> p = sparse_knapsack(shapes, real, bin, most, above);
            ASSERT_GE(p.bound, static_cast<double>(optimum));
            const set_sum best = sum_of(shapes, value, p.taken);
            ASSERT_LE(best.l1, bin.c1);
            ASSERT_LE(best.l2, bin.c2);
            ASSERT_EQ(static_cast<double>(best.v), p.value);
            if (most >= 1e9) {
                ASSERT_TRUE(p.exact);
                if (static_cast<double>(optimum) > above) {
                    ASSERT_EQ(p.value, static_cast<double>(optimum));
                } else {
                    ASSERT_LE(p.bound, above);
                }
            }
            for (const std::vector<std::int64_t>& set : p.others) {
                const set_sum t = sum_of(shapes, value, set);
                ASSERT_LE(t.l1, bin.c1);
                ASSERT_LE(t.l2, bin.c2);
                ASSERT_GT(static_cast<double>(t.v), above);
                ASSERT_NE(set, p.taken);
            }
        }
    }
    // Cut short, the bound must sometimes be above the optimum: the
    // budgets do cut the search.
    EXPECT_GT(cut_short_above, 0);
}

// A state that another of less load outweighs by only one unit of value
// is not dominated: the best set here is the larger item alone, one more
// than the smaller, at twice its load.
TEST(sparse_knapsack, a_set_of_more_load_and_just_more_value_is_kept) {
    const struct {
        const char* what;
        std::vector<shape> shapes;
        bin_type bin;
    } cases[] = {
        {"one resource", {{1, 0, 1}, {2, 0, 1}}, {2, 0}},
        {"two resources", {{1, 1, 1}, {2, 2, 1}}, {2, 2}},
    };
    const std::vector<std::int64_t> value{10, 11};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const sparse_answer<std::int64_t> whole = sparse_knapsack(c.shapes, value, c.bin, 1e6);
        EXPECT_TRUE(whole.exact);
        EXPECT_EQ(whole.value, 11);
        const sparse_answer<double> p =
            sparse_knapsack(c.shapes, std::vector<double>{10, 11}, c.bin, 1e6, 0);
        EXPECT_EQ(p.value, 11);
        EXPECT_EQ(p.taken, (std::vector<std::int64_t>{0, 1}));
    }
}

} // namespace
