// The pattern bound's knapsack, against the knapsack worked out the plain
// way, by trying every count of every shape: whatever way it takes (the
// exact programme, branch and bound, coarse units rounded up or down, the
// root's relaxation), the set it finds fits and has the value it returns,
// that value is at most the optimum, and its bound at least the optimum.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "bound/knapsack.hpp"

namespace {

// The best value of counts up to each shape's, within both capacities.
std::int64_t plain_optimum(const std::vector<shape>& shapes, const std::vector<std::int64_t>& value,
                           const kind& bin, std::size_t from = 0, std::int64_t load1 = 0,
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
    struct effort_case {
        const char* what;
        knapsack_effort effort;
        bool exact; // the value and the bound are the optimum
    };
    // One node stops branch and bound at once, so that what follows it
    // runs; few steps make the coarse units very coarse, so that rounding
    // up cannot reach past the capacity and the bound rounds down.
    const effort_case cases[] = {
        {"the exact programme or branch and bound", {1000000, 0, 1e9, 1e6}, true},
        {"coarse units, rounded up, the bound from the same table", {1, 3000, 1e9, 1e6}, false},
        {"very coarse units, the bound rounded down", {1, 20, 1e9, 1e6}, false},
        {"a search cut short, bounded by coarse units", {1, 0, 0, 3000}, false},
        {"a search cut short, bounded by very coarse units", {1, 0, 0, 20}, false},
        {"no search, the root's relaxation and coarse units", {0, 0, 0, 3000}, false},
    };
    std::mt19937_64 random(47);
    auto pick = [&](std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(hi - lo + 1));
    };
    for (const effort_case& ec : cases) {
        SCOPED_TRACE(ec.what);
        int below = 0, above = 0;
        for (int k = 0; k < 300; ++k) {
            // Small numbers times a large factor in each resource; a
            // second resource of none now and then.
            const bool two = pick(0, 3) > 0;
            const std::int64_t f1 = pick(1, 3) == 1 ? 1 : 1000003, f2 = two ? 999983 : 0;
            const kind bin{pick(5, 40) * f1, pick(5, 40) * f2};
            std::vector<shape> shapes;
            std::vector<std::int64_t> value;
            for (std::size_t s = 0, m = static_cast<std::size_t>(pick(1, 9)); s < m; ++s) {
                shapes.push_back({pick(0, 15) * f1, pick(0, 15) * f2, pick(1, 3)});
                value.push_back(pick(0, 1000));
            }
            const std::int64_t optimum = plain_optimum(shapes, value, bin);
            std::vector<std::int64_t> taken;
            std::vector<std::vector<std::int64_t>> others;
            std::int64_t bound = -1;
            const std::int64_t found = solve_knapsack<std::int64_t>(shapes, value, bin, ec.effort,
                                                                    taken, bound, &others, 0);
            std::vector<std::vector<std::int64_t>> sets = others;
            sets.push_back(taken);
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
                    ASSERT_EQ(v, found);
                }
            }
            ASSERT_LE(found, optimum);
            ASSERT_GE(bound, optimum);
            if (ec.exact) {
                ASSERT_EQ(found, optimum);
                ASSERT_EQ(bound, optimum);
            }
            below += found < optimum;
            above += bound > optimum;
        }
        std::printf("%s: short of the optimum %d times, the bound above it %d times\n", ec.what,
                    below, above);
        // Where the way is not exact, it must at least be tried: some
        // answers short of the optimum, or some bounds above it.
        if (!ec.exact) {
            EXPECT_GT(below + above, 0);
        }
    }
}

} // namespace
