// The lower bounds on the bins of any packing: worked out by hand, and
// checked against the optimum found by exhaustive search.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bound/bound.hpp"
#include "bound/certificate.hpp"
#include "bound/column_generation.hpp"
#include "bound/pattern_bound.hpp"
#include "bound/pattern_groups.hpp"
#include "decode/first_fit.hpp"
#include "instance_text.hpp"
#include "picker.hpp"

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
        {"a total met exactly by all bins", "2 a 3 3 b 4 4 2 i 3 1 j 4 1", 2, 0},
        {"one short of all bins, first resource", "2 a 3 3 b 4 4 1 i 8 1", -1, 1},
        {"second resource short", "2 a 5 1 b 5 1 1 i 1 3", -1, 2},
        {"no bins for an item", "0 1 i 1 1", -1, 1},
        {"no bins, and an item of no demand that none can hold", "0 1 i 0 0", -1, 0},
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
        const packing_bound b = bins_lower_bound(read_text(c.instance));
        EXPECT_EQ(b.possible, c.bins >= 0);
        if (c.bins >= 0)
            EXPECT_EQ(b.bins, c.bins);
        else
            EXPECT_EQ(b.short_resource, c.short_resource);
    }
}

TEST(bound, each_bound_where_it_decides_and_where_it_does_not_apply) {
    const struct {
        const char* name;
        const char* instance;
        std::int64_t bins;
        bound_kind decided_by;
        std::int64_t l2_first, l2_second, incompatible; // -1: its proof does not hold
    } cases[] = {
        {"the capacities alone", "2 a 10 10 b 10 10 3 i 4 4 j 4 4 k 4 4", 2, bound_kind::capacity,
         2, 2, 1},
        // Three items of 6 in bins of 10: 18 fits two bins by the total, but
        // each item above 5 needs a bin of its own.
        {"L2 on the first resource", "3 a 10 10 b 10 10 c 10 10 3 i 6 1 j 6 1 k 6 1", 3,
         bound_kind::l2_first_resource, 3, 1, 3},
        // Above half of the first capacity: 4 + 4 > 7, but only the second
        // resource's L2 sees that 4 of 7 leaves no room for another 4.
        {"L2 on the second resource", "3 a 100 7 b 100 7 c 100 7 3 i 1 4 j 1 4 k 1 4", 3,
         bound_kind::l2_second_resource, 1, 3, 3},
        // (6, 5), (5, 6) and (5, 5): no two fit a bin together, each pair
        // beyond it in one resource or the other, while each resource alone
        // would take two bins.
        {"items that cannot share a bin", "3 a 10 10 b 10 10 c 10 10 3 i 6 5 j 5 6 k 5 5", 3,
         bound_kind::incompatible_items, 2, 2, 3},
        // Bins of different capacities: no L2; the same items pair with no
        // other in any of these bins either.
        {"different capacities", "3 a 10 10 b 12 8 c 8 12 3 i 6 5 j 5 6 k 5 5", 3,
         bound_kind::incompatible_items, -1, -1, 3},
        // A negative demand can make room for two: no L2 on that resource, and
        // no incompatibility bound, though i and j alone fit no bin together.
        {"a negative demand", "2 a 10 10 b 10 10 3 i 6 6 j 6 6 k -4 0", 2, bound_kind::capacity, -1,
         2, -1},
        {"zero capacities: no L2, and no packing", "2 a 0 5 b 0 5 1 i 1 1", 0, bound_kind::capacity,
         -1, 1, 1},
        // Items with one demand of 0 still take room of the other: no two of
        // (0, 6) fit a bin of second capacity 10 or 11 together. Only items
        // of no demand at all may lie in an unused bin.
        {"items with one zero demand cannot share a bin",
         "3 a 10 10 b 10 11 c 10 11 3 i 0 6 j 0 6 k 0 6", 3, bound_kind::incompatible_items, 0, -1,
         3},
        {"items with no demand at all join no set", "3 a 10 10 b 10 11 c 10 11 3 i 0 6 j 0 0 k 0 0",
         1, bound_kind::capacity, 0, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const packing_bound b = bins_lower_bound(read_text(c.instance));
        EXPECT_EQ(b.by_kind[kind_index(bound_kind::l2_first_resource)], c.l2_first);
        EXPECT_EQ(b.by_kind[kind_index(bound_kind::l2_second_resource)], c.l2_second);
        EXPECT_EQ(b.by_kind[kind_index(bound_kind::incompatible_items)], c.incompatible);
        if (b.possible || b.too_few_bins) {
            EXPECT_EQ(b.bins, c.bins);
            EXPECT_EQ(b.decided_by, c.decided_by);
        }
    }
}

TEST(bound, items_that_fit_in_no_bin) {
    const struct {
        const char* name;
        const char* instance;
        std::vector<std::int64_t> unfit;
    } cases[] = {
        {"every item fits", "2 a 10 20 b 20 10 2 i 20 10 j 10 20", {}},
        {"too large in the first resource", "2 a 10 20 b 20 10 2 i 21 1 j 1 1", {1}},
        {"too large in the second resource", "2 a 10 20 b 20 10 2 i 1 1 j 1 21", {2}},
        // Each demand alone fits some bin, the pair no single one.
        {"neither alone, but no bin holds both", "2 a 10 20 b 20 10 1 i 15 15", {1}},
        {"several, in input order", "1 a 5 5 4 i 6 1 j 1 1 k 1 6 l 6 6", {1, 3, 4}},
        {"no demand lies in an unused bin", "1 a -1 -1 1 i 0 0", {}},
        {"without bins even no demand fits", "0 2 i 0 0 j 1 1", {1, 2}},
        {"a capacity of 0 holds no positive demand", "1 a 0 5 2 i 0 5 j 1 0", {2}},
        // Another item's negative demand could make room: nothing is claimed.
        {"a negative demand anywhere", "1 a 5 5 2 i 6 6 j -3 -3", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const instance inst = read_text(c.instance);
        EXPECT_EQ(items_fitting_no_bin(inst), c.unfit);
        const packing_bound b = bins_lower_bound(inst);
        EXPECT_EQ(b.unfit, c.unfit);
        if (!c.unfit.empty()) {
            EXPECT_FALSE(b.possible);
        }
    }
}

TEST(bound, l2_over_every_threshold) {
    // Martello and Toth's example shape: the best threshold is not 0.
    const struct {
        std::vector<std::int64_t> sizes;
        std::int64_t c, l2;
    } cases[] = {
        {{}, 10, 0},
        {{0, 0, 0}, 10, 0},
        {{10, 10}, 10, 2},
        {{11}, 10, 1},                  // fits nowhere: still one bin's worth
        {{6, 6, 6, 2, 2, 2}, 10, 3},    // the 2s fit beside the 6s
        {{6, 6, 6, 4, 4, 4, 4}, 10, 4}, // the 4s take 12 of the room of 12, one more bin
        {{7, 7, 4, 4, 4}, 10, 4},       // threshold 4: the 7s leave 3 each, 12 to place
        {{9223372036854775807, 9223372036854775807, 1}, 9223372036854775807, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sizes));
        EXPECT_EQ(l2_bound(c.sizes, c.c), c.l2);
    }
}

// The instance of these capacities and demands, on one line.
std::string instance_text(const std::vector<std::int64_t> cap[2],
                          const std::vector<std::int64_t> dem[2]) {
    std::string text = std::to_string(cap[0].size());
    for (std::size_t i = 0; i < cap[0].size(); ++i)
        text += " b " + std::to_string(cap[0][i]) + " " + std::to_string(cap[1][i]);
    text += " " + std::to_string(dem[0].size());
    for (std::size_t j = 0; j < dem[0].size(); ++j)
        text += " i " + std::to_string(dem[0][j]) + " " + std::to_string(dem[1][j]);
    return text;
}

// The fewest used bins of any packing, -1 for none: over subsets of items,
// bin by bin, a set of items either lies in an unused bin (loads at most 0)
// or in a used one (loads at most its capacities).
std::int64_t exhaustive_optimum(const std::vector<std::int64_t> cap[2],
                                const std::vector<std::int64_t> dem[2]) {
    const std::size_t n = cap[0].size(), m = dem[0].size(), sets = std::size_t(1) << m;
    constexpr std::int64_t none = 1 << 20;
    std::vector<std::int64_t> best(sets, none), next(sets);
    best[0] = 0;
    std::vector<std::int64_t> load[2] = {std::vector<std::int64_t>(sets, 0),
                                         std::vector<std::int64_t>(sets, 0)};
    for (std::size_t s = 1; s < sets; ++s) {
        const std::size_t low = static_cast<std::size_t>(__builtin_ctzll(s));
        for (int r = 0; r < 2; ++r) load[r][s] = load[r][s & (s - 1)] + dem[r][low];
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::fill(next.begin(), next.end(), none);
        for (std::size_t s = 0; s < sets; ++s) {
            // Every subset t of s goes into bin i.
            for (std::size_t t = s;; t = (t - 1) & s) {
                const std::int64_t before = best[s & ~t];
                if (before < none) {
                    std::int64_t cost = -1;
                    if (load[0][t] <= 0 && load[1][t] <= 0)
                        cost = 0;
                    else if (load[0][t] <= cap[0][i] && load[1][t] <= cap[1][i])
                        cost = 1;
                    if (cost >= 0) next[s] = std::min(next[s], before + cost);
                }
                if (t == 0) break;
            }
        }
        best.swap(next);
    }
    return best[sets - 1] < none ? best[sets - 1] : -1;
}

TEST(bound, never_above_the_optimum_of_random_small_instances) {
    // Up to 4 bins and 8 items: equal and different capacities, zero ones,
    // demands small, large, correlated, anti-correlated, about half of both
    // capacities, and some negative.
    picker pick{std::mt19937_64(19)};
    std::int64_t decided[bound_kinds] = {};
    int feasible = 0, refuted = 0, unfit = 0;
    for (int k = 0; k < 4000; ++k) {
        const std::size_t n = static_cast<std::size_t>(pick(1, 4));
        const std::size_t m = static_cast<std::size_t>(pick(0, 8));
        const bool equal = pick(0, 1) == 1;
        const int shape = static_cast<int>(pick(0, 5));
        const bool negative = pick(0, 5) == 0;
        std::vector<std::int64_t> cap[2], dem[2];
        const std::int64_t c1 = pick(0, 6) == 0 ? 0 : pick(5, 20), c2 = pick(5, 20);
        for (std::size_t i = 0; i < n; ++i) {
            cap[0].push_back(equal ? c1 : pick(0, 20));
            cap[1].push_back(equal ? c2 : pick(0, 20));
        }
        for (std::size_t j = 0; j < m; ++j) {
            std::int64_t a = pick(0, 10), b = pick(0, 10);
            if (shape == 1) b = a + pick(0, 2);                                 // correlated
            if (shape == 2) b = std::max<std::int64_t>(0, 12 - a);              // anti-correlated
            if (shape == 3) a = pick(6, 15), b = pick(6, 15);                   // large
            if (shape == 4) a = c1 / 2 + pick(-1, 1), b = c2 / 2 + pick(-1, 1); // about half
            if (negative && pick(0, 3) == 0) a = -pick(1, 6);
            dem[0].push_back(a);
            dem[1].push_back(b);
        }
        const std::string text = instance_text(cap, dem);
        SCOPED_TRACE(text);
        const packing_bound b = bins_lower_bound(read_text(text));
        const std::int64_t optimum = exhaustive_optimum(cap, dem);
        if (optimum < 0) {
            refuted += !b.possible;
            unfit += !b.unfit.empty();
            continue;
        }
        ASSERT_TRUE(b.unfit.empty());
        ++feasible;
        ASSERT_TRUE(b.possible);
        ASSERT_LE(b.bins, optimum);
        for (std::int64_t v : b.by_kind) ASSERT_LE(v, optimum);
        bool all_apply = true; // of those computed here: the pattern bound is apart
        for (int k = 0; k < kind_index(bound_kind::patterns); ++k)
            all_apply = all_apply && b.by_kind[k] >= 0;
        if (all_apply) ++decided[kind_index(b.decided_by)];
    }
    // Both kinds of instance, claims of no packing among them, and every
    // bound deciding somewhere among the instances where all of them apply.
    EXPECT_GT(feasible, 1000);
    EXPECT_GT(refuted, 0);
    EXPECT_GT(unfit, 0);
    for (int k = 0; k < kind_index(bound_kind::patterns); ++k)
        EXPECT_GT(decided[k], 0) << bound_kind_name(static_cast<bound_kind>(k));
}

// A certificate of the pattern bound, checked the plain way: every bin's
// value at least the largest weight of a set of items that fits in it, by
// trying every set; the total the weights' sum; the bins the least k whose
// k largest values reach it. Returns the bins it proves, or -1.
std::int64_t plain_certified_bins(const std::vector<std::int64_t> cap[2],
                                  const std::vector<std::int64_t> dem[2],
                                  const bound_certificate& c) {
    const std::size_t n = cap[0].size(), m = dem[0].size();
    if (c.weights.size() != m || c.bin_values.size() != n) return -1;
    std::int64_t total = 0;
    for (std::int64_t w : c.weights) {
        if (w < 0) return -1;
        total += w;
    }
    if (total != c.total) return -1;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t set = 0; set < (std::size_t(1) << m); ++set) {
            std::int64_t l1 = 0, l2 = 0, w = 0;
            for (std::size_t j = 0; j < m; ++j)
                if (set >> j & 1) l1 += dem[0][j], l2 += dem[1][j], w += c.weights[j];
            if (l1 <= cap[0][i] && l2 <= cap[1][i] && w > c.bin_values[i]) return -1;
        }
    }
    std::vector<std::int64_t> values = c.bin_values;
    std::sort(values.rbegin(), values.rend());
    std::int64_t reached = 0;
    for (std::size_t k = 0; k <= n; ++k) {
        if (reached >= total) return static_cast<std::int64_t>(k);
        if (k < n) reached += values[k];
    }
    return static_cast<std::int64_t>(n) + 1;
}

// An instance of these bins and items, named b1.. and i1.., as text.
std::string named_instance(const std::vector<std::pair<std::int64_t, std::int64_t>>& bins,
                           const std::vector<std::pair<std::int64_t, std::int64_t>>& items) {
    std::string text = std::to_string(bins.size());
    for (std::size_t i = 0; i < bins.size(); ++i)
        text += " b" + std::to_string(i + 1) + " " + std::to_string(bins[i].first) + " " +
                std::to_string(bins[i].second);
    text += " " + std::to_string(items.size());
    for (std::size_t j = 0; j < items.size(); ++j)
        text += " i" + std::to_string(j + 1) + " " + std::to_string(items[j].first) + " " +
                std::to_string(items[j].second);
    return text;
}

TEST(bound, the_pattern_bound_groups_items_into_shapes_and_bins_into_types) {
    const struct {
        const char* what;
        std::vector<std::pair<std::int64_t, std::int64_t>> bins, items;
        bool grouped;
        std::vector<std::size_t> shape_of_item, type_of_bin; // where grouped
        std::vector<std::int64_t> shape_counts, bins_of_type;
    } cases[] = {
        {"equal demands one shape, an item of none in no shape",
         {{10, 10}, {10, 10}},
         {{4, 4}, {0, 0}, {4, 4}},
         true,
         {0, no_shape, 0},
         {0, 0},
         {2},
         {2}},
        {"demands the same in one resource alone are two shapes; two types",
         {{10, 10}, {5, 10}, {10, 10}},
         {{1, 2}, {1, 3}, {1, 2}},
         true,
         {0, 1, 0},
         {0, 1, 0},
         {2, 1},
         {2, 1}},
        {"a zero capacity is a type", {{0, 0}}, {{1, 0}}, true, {0}, {0}, {1}, {1}},
        {"a negative demand", {{10, 10}}, {{4, 4}, {-1, 2}}, false, {}, {}, {}, {}},
        {"a negative capacity", {{10, 10}, {10, -1}}, {{4, 4}}, false, {}, {}, {}, {}},
        {"nothing to weigh", {{10, 10}}, {{0, 0}, {0, 0}}, false, {}, {}, {}, {}},
        {"no items", {{10, 10}}, {}, false, {}, {}, {}, {}},
        {"no bins", {}, {{4, 4}}, false, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pattern_groups g;
        ASSERT_EQ(group_instance(read_text(named_instance(c.bins, c.items)), g), c.grouped);
        if (!c.grouped) continue;
        EXPECT_EQ(g.shape_of_item, c.shape_of_item);
        EXPECT_EQ(g.type_of_bin, c.type_of_bin);
        std::vector<std::int64_t> counts;
        for (const shape& sh : g.shapes) counts.push_back(sh.count);
        EXPECT_EQ(counts, c.shape_counts);
        EXPECT_EQ(g.bins_of_type, c.bins_of_type);
        for (std::size_t j = 0; j < c.items.size(); ++j) {
            if (c.shape_of_item[j] == no_shape) continue;
            EXPECT_EQ(g.shapes[c.shape_of_item[j]].d1, c.items[j].first);
            EXPECT_EQ(g.shapes[c.shape_of_item[j]].d2, c.items[j].second);
        }
        for (std::size_t i = 0; i < c.bins.size(); ++i) {
            EXPECT_EQ(g.types[c.type_of_bin[i]].c1, c.bins[i].first);
            EXPECT_EQ(g.types[c.type_of_bin[i]].c2, c.bins[i].second);
        }
    }
    // Shapes without a limit; at the most types the bound tries, and one
    // past it.
    std::vector<std::pair<std::int64_t, std::int64_t>> many_bins{{100000, 1000}}, many_items;
    for (std::int64_t j = 0; j < 5000; ++j) many_items.push_back({j + 1, 1});
    pattern_groups many;
    ASSERT_TRUE(group_instance(read_text(named_instance(many_bins, many_items)), many));
    EXPECT_EQ(many.shapes.size(), many_items.size());
    for (const std::size_t more : {std::size_t(0), std::size_t(1)}) {
        SCOPED_TRACE(more);
        std::vector<std::pair<std::int64_t, std::int64_t>> bins;
        pattern_groups g;
        for (std::size_t i = 0; i < max_types + more; ++i)
            bins.push_back({static_cast<std::int64_t>(i + 10), 10});
        EXPECT_EQ(group_instance(read_text(named_instance(bins, {{1, 1}})), g), more == 0);
    }
}

TEST(bound, certified_bins_the_fewest_largest_values_that_reach_the_total) {
    const struct {
        std::vector<std::int64_t> values;
        std::int64_t total, bins;
    } cases[] = {
        {{5, 3, 2}, 0, 0},  // nothing to reach
        {{5, 3, 2}, 5, 1},  // the largest alone, just
        {{2, 3, 5}, 6, 2},  // one past it: the largest two, in any order
        {{3, 5, 2}, 8, 2},  // the largest two, just
        {{5, 3, 2}, 10, 3}, // all of them, just
        {{5, 3, 2}, 11, 4}, // all fall short: one more than there are
        {{}, 1, 1},         // no bins, something to reach
        {{4, 4, 4}, 9, 3},  // equal values
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values) + " to " + std::to_string(c.total));
        EXPECT_EQ(certified_bins(c.values, c.total), c.bins);
    }
}

// The largest weight of a set of items that fits in bin i, by trying
// every set.
std::int64_t plain_best_weight(const std::vector<std::int64_t> cap[2],
                               const std::vector<std::int64_t> dem[2],
                               const std::vector<std::int64_t>& weights, std::size_t i) {
    const std::size_t m = dem[0].size();
    std::int64_t best = 0;
    for (std::size_t set = 0; set < (std::size_t(1) << m); ++set) {
        std::int64_t l1 = 0, l2 = 0, w = 0;
        for (std::size_t j = 0; j < m; ++j)
            if (set >> j & 1) l1 += dem[0][j], l2 += dem[1][j], w += weights[j];
        if (l1 <= cap[0][i] && l2 <= cap[1][i]) best = std::max(best, w);
    }
    return best;
}

TEST(bound, certify_at_any_budget_gives_a_certificate_that_the_plain_check_accepts) {
    // Small instances and random weights per shape, certified at limits
    // of 0, 1 and 10 states with no exact programme (so that the search is
    // cut short and the bin values are upper bounds, not the best sets),
    // and with a budget the knapsacks end within. Each certificate must
    // pass the plain check, and a value it calls exact must be the best
    // set's; with a bin's value one below its best set it must fail the
    // check, so that the check is one a wrong bin value cannot pass.
    struct budget_case {
        const char* what;
        knapsack_budget budget;
        bool exact; // each bin's value is its best set's weight
    };
    const budget_case cases[] = {
        {"no states, no programme: the empty set's bound and a coarse one", {0, 0, 3000}, false},
        {"no states, a very coarse bound", {0, 0, 20}, false},
        {"one state", {1, 0, 3000}, false},
        {"ten states", {10, 0, 3000}, false},
        {"ten states, a very coarse bound", {10, 0, 20}, false},
        {"enough to end", {1e7, 3e8, 3e7}, true},
    };
    picker pick{std::mt19937_64(53)};
    for (const budget_case& bc : cases) {
        SCOPED_TRACE(bc.what);
        int above_best = 0, lowered = 0;
        for (int k = 0; k < 300; ++k) {
            const std::size_t n = static_cast<std::size_t>(pick(1, 3));
            const std::size_t m = static_cast<std::size_t>(pick(1, 9));
            std::vector<std::int64_t> cap[2], dem[2];
            for (std::size_t i = 0; i < n; ++i) {
                cap[0].push_back(pick(5, 20));
                cap[1].push_back(pick(0, 3) == 0 ? 0 : pick(5, 20));
            }
            for (std::size_t j = 0; j < m; ++j) {
                dem[0].push_back(pick(1, 9));
                dem[1].push_back(cap[1][0] == 0 ? 0 : pick(0, 9));
            }
            const std::string text = instance_text(cap, dem);
            SCOPED_TRACE(text);
            pattern_groups g;
            ASSERT_TRUE(group_instance(read_text(text), g));
            std::vector<std::int64_t> shape_weights(g.shapes.size());
            for (std::int64_t& w : shape_weights) w = pick(0, 1000);
            bound_certificate c = certify(g, shape_weights, bc.budget);
            ASSERT_EQ(plain_certified_bins(cap, dem, c), c.bins);
            for (std::size_t i = 0; i < n; ++i) {
                const std::int64_t best = plain_best_weight(cap, dem, c.weights, i);
                if (bc.exact) {
                    ASSERT_TRUE(c.value_exact[i]);
                }
                if (c.value_exact[i]) {
                    ASSERT_EQ(c.bin_values[i], best);
                }
                above_best += c.bin_values[i] > best;
            }
            // The other side: a bin's value one below its best set.
            const std::int64_t best = plain_best_weight(cap, dem, c.weights, 0);
            if (best == 0) continue;
            c.bin_values[0] = std::min(c.bin_values[0], best - 1);
            ASSERT_EQ(plain_certified_bins(cap, dem, c), -1);
            ++lowered;
        }
        std::printf("certify, %s: a bin value above its best set %d times\n", bc.what, above_best);
        EXPECT_GT(lowered, 200);
        // Cut short, the search must show it: values above the best sets.
        if (!bc.exact) {
            EXPECT_GT(above_best, 0);
        }
    }
}

TEST(bound, the_pattern_bound_certified_and_never_above_the_optimum) {
    // Up to 4 bins and 10 items of non-negative demands, equal bins and
    // different ones; the bound's certificate checked by trying every set
    // of items in every bin.
    picker pick{std::mt19937_64(23)};
    int feasible = 0, reached = 0, above_others = 0, infeasible_proved = 0, nothing_to_weigh = 0;
    int counted_equal = 0, reached_equal = 0, counted_unequal = 0, reached_unequal = 0,
        above_without = 0, hurried_found = 0;
    for (int k = 0; k < 1500; ++k) {
        const std::size_t n = static_cast<std::size_t>(pick(1, 4));
        const std::size_t m = static_cast<std::size_t>(pick(1, 10));
        const bool equal = pick(0, 1) == 1;
        std::vector<std::int64_t> cap[2], dem[2];
        const std::int64_t c1 = pick(5, 20), c2 = pick(5, 20);
        for (std::size_t i = 0; i < n; ++i) {
            cap[0].push_back(equal ? c1 : pick(3, 20));
            cap[1].push_back(equal ? c2 : pick(3, 20));
        }
        // Now and then items of no demand at all, which may lie in an
        // unused bin: all of them, some of them.
        // And now and then one resource alone, the other demanded by none,
        // or the same demand of both, which one capacity implies where it
        // is the smaller, and now and then an item that breaks the rule.
        const int zeros = static_cast<int>(pick(0, 9));
        const int resources = static_cast<int>(pick(0, 9));
        for (std::size_t j = 0; j < m; ++j) {
            const bool none = zeros == 0 || (zeros == 1 && pick(0, 1) == 0);
            dem[0].push_back(none ? 0 : pick(0, 9));
            if (none || resources == 0)
                dem[1].push_back(0);
            else if (resources == 1)
                dem[1].push_back(dem[0].back() + (pick(0, 5) == 0 ? pick(-1, 1) : 0));
            else
                dem[1].push_back(pick(0, 9));
            dem[1].back() = std::max<std::int64_t>(0, dem[1].back());
        }
        const std::string text = instance_text(cap, dem);
        SCOPED_TRACE(text);
        const instance inst = read_text(text);
        const packing_bound b = bins_lower_bound(inst);
        if (!b.unfit.empty()) continue;
        // Without a packing known, and with first fit's, whose bins let the
        // relaxation count the bins of each kind.
        packing fitted;
        const bool fits = first_fit(inst, fitted);
        bound_certificate without, with;
        // The second may stop once it cannot beat the other bounds.
        const bool found = pattern_bound(inst, {}, 0, 10, without);
        const bool found_with = fits && pattern_bound(inst, fitted.bin_of, b.bins, 10, with);
        // With no item of any demand there is nothing to weigh.
        bool weighed = false;
        for (std::size_t j = 0; j < m; ++j) weighed = weighed || dem[0][j] > 0 || dem[1][j] > 0;
        ASSERT_EQ(found, weighed);
        ASSERT_EQ(found_with, fits && weighed);
        if (!found) {
            ++nothing_to_weigh;
            continue;
        }
        // And with almost no time: whatever the budget cuts short, the
        // certificate still holds.
        bound_certificate hurried;
        const bool found_hurried = fits && pattern_bound(inst, fitted.bin_of, 0, 1e-5, hurried);
        for (const bound_certificate* c : {&without, &with, &hurried}) {
            if ((c == &with && !found_with) || (c == &hurried && !found_hurried)) continue;
            ASSERT_EQ(plain_certified_bins(cap, dem, *c), c->bins);
        }
        hurried_found += found_hurried;
        const std::int64_t optimum = exhaustive_optimum(cap, dem);
        if (optimum < 0) {
            infeasible_proved += without.bins > static_cast<std::int64_t>(n);
            continue;
        }
        ++feasible;
        ASSERT_LE(without.bins, optimum);
        if (found_hurried) {
            ASSERT_LE(hurried.bins, optimum);
        }
        reached += without.bins == optimum;
        above_others += without.bins > b.bins;
        if (found_with) {
            ASSERT_LE(with.bins, optimum);
            ASSERT_LE(with.bins, std::count(fitted.used.begin(), fitted.used.end(), 1));
            ++(equal ? counted_equal : counted_unequal);
            (equal ? reached_equal : reached_unequal) += std::max(with.bins, b.bins) == optimum;
            above_without += with.bins > without.bins;
        }
    }
    std::printf("pattern bound: %d feasible, optimum reached on %d, above the other bounds on %d; "
                "%d proved infeasible; with a packing known, the optimum reached on %d of %d "
                "with equal bins and on %d of %d with different ones, above the bound without "
                "on %d; a certificate within 10 microseconds on %d\n",
                feasible, reached, above_others, infeasible_proved, reached_equal, counted_equal,
                reached_unequal, counted_unequal, above_without, hurried_found);
    EXPECT_GT(feasible, 500);
    EXPECT_GT(above_others, 0);
    EXPECT_GT(nothing_to_weigh, 0);
    EXPECT_GT(above_without, 0);
    EXPECT_GT(hurried_found, 0);
    // Patterns found again wrongly would leave the weights short of the
    // relaxation's, and the bound short of the optimum, often.
    EXPECT_GE(100 * (reached_equal + reached_unequal), 99 * (counted_equal + counted_unequal));
}

TEST(bound, the_pattern_bound_where_the_capacities_are_large) {
    // The small random instances again, every demand and capacity of a
    // resource times the same factor, which leaves the patterns and the
    // optimum as they are, up to numbers near 2^63. At this scale no dynamic programme takes the
    // loads one by one: branch and bound prices, or a programme in coarser units. The certificates
    // must hold, the bound never pass the optimum, and, with a packing known, reach it as often as
    // at the small scale.
    picker pick{std::mt19937_64(41)};
    struct scale_case {
        const char* what;
        std::int64_t factor[2]; // per resource
        bool two_resources;
    };
    const scale_case cases[] = {
        {"one resource, bins of about 10^6", {50021, 1}, false},
        {"one resource, bins of about 10^8", {5000011, 1}, false},
        {"two resources, bins of about 10^6 by 10^6", {50021, 50021}, true},
        {"two resources, bins of about 10^17 by 20", {10000000000000061, 1}, true},
        {"two resources, bins of about 10^17 by 10^17",
         {10000000000000061, 9999999999999937},
         true},
    };
    for (const scale_case& sc : cases) {
        SCOPED_TRACE(sc.what);
        int counted = 0, reached = 0;
        for (int k = 0; k < 120; ++k) {
            const std::size_t n = static_cast<std::size_t>(pick(1, 4));
            const std::size_t m = static_cast<std::size_t>(pick(2, 10));
            std::vector<std::int64_t> cap[2], dem[2], big_cap[2], big_dem[2];
            const std::int64_t c1 = pick(5, 20), c2 = pick(5, 20);
            for (std::size_t i = 0; i < n; ++i) {
                const bool same = pick(0, 1) == 1;
                cap[0].push_back(same ? c1 : pick(3, 20));
                cap[1].push_back(!sc.two_resources ? 0 : same ? c2 : pick(3, 20));
            }
            for (std::size_t j = 0; j < m; ++j) {
                dem[0].push_back(pick(1, 9));
                dem[1].push_back(sc.two_resources ? pick(0, 9) : 0);
            }
            for (int r = 0; r < 2; ++r) {
                for (std::int64_t c : cap[r]) big_cap[r].push_back(c * sc.factor[r]);
                for (std::int64_t d : dem[r]) big_dem[r].push_back(d * sc.factor[r]);
            }
            const std::string text = instance_text(big_cap, big_dem);
            SCOPED_TRACE(text);
            const instance big = read_text(text);
            const packing_bound b = bins_lower_bound(big);
            if (!b.unfit.empty()) continue;
            packing fitted;
            const bool fits = first_fit(big, fitted);
            const std::int64_t optimum = exhaustive_optimum(cap, dem);
            for (int with_packing = 0; with_packing < 2; ++with_packing) {
                if (with_packing && !fits) continue;
                bound_certificate c;
                ASSERT_TRUE(
                    pattern_bound(big, with_packing ? fitted.bin_of : std::vector<std::int64_t>{},
                                  with_packing ? b.bins : 0, 10, c));
                ASSERT_EQ(plain_certified_bins(big_cap, big_dem, c), c.bins);
                if (optimum < 0) continue;
                ASSERT_LE(c.bins, optimum);
                if (!with_packing) continue;
                ++counted;
                reached += std::max(c.bins, b.bins) == optimum;
            }
        }
        std::printf("%s: the optimum reached on %d of %d with a packing known\n", sc.what, reached,
                    counted);
        EXPECT_GT(counted, 30);
        EXPECT_GE(100 * reached, 99 * counted);
    }
}

TEST(bound, the_pattern_bound_of_many_large_items_two_to_a_bin) {
    // Items of more than a third of a bin and at most half of it, in each
    // resource: any two share a bin, no three do, so the optimum is half
    // the items, rounded up, though the demands add up to less than half
    // as many bins. The capacities are too large, and the items too many,
    // for the exact programme or a short search: the pricing takes the
    // loads in coarser units.
    std::mt19937_64 random(43);
    struct large_case {
        const char* what;
        std::int64_t c1, c2;
        std::size_t items;
    };
    const large_case cases[] = {
        {"one resource, bins of 10^6", 1000000, 0, 41},
        {"one resource, bins of 10^9", 1000000000, 0, 60},
        {"two resources, bins of 10^6 by 3 * 10^5", 1000000, 300000, 41},
        {"two resources, bins of 10^17 by 10^3", 100000000000000000, 1000, 41},
        {"two resources, bins of 10^17 by 10^17", 100000000000000000, 100000000000000000, 41},
    };
    for (const large_case& lc : cases) {
        SCOPED_TRACE(lc.what);
        std::vector<std::int64_t> cap[2], dem[2];
        const std::size_t n = lc.items;
        for (std::size_t i = 0; i < n; ++i) cap[0].push_back(lc.c1), cap[1].push_back(lc.c2);
        auto draw = [&](std::int64_t c) {
            return c == 0 ? 0 : c / 3 + 1 + static_cast<std::int64_t>(random() % (c / 2 - c / 3));
        };
        for (std::size_t j = 0; j < n; ++j)
            dem[0].push_back(draw(lc.c1)), dem[1].push_back(draw(lc.c2));
        const instance inst = read_text(instance_text(cap, dem));
        const packing_bound b = bins_lower_bound(inst);
        const std::int64_t optimum = static_cast<std::int64_t>((n + 1) / 2);
        EXPECT_LT(b.bins, optimum);
        packing fitted;
        ASSERT_TRUE(first_fit(inst, fitted));
        for (int with_packing = 0; with_packing < 2; ++with_packing) {
            bound_certificate c;
            ASSERT_TRUE(pattern_bound(inst,
                                      with_packing ? fitted.bin_of : std::vector<std::int64_t>{},
                                      with_packing ? b.bins : 0, 20, c));
            EXPECT_EQ(c.bins, optimum);
            // The certificate, the plain way: the sets that fit are the
            // items alone and in pairs (no three fit: each pair is checked
            // to fit, each triple not to), so a bin's value must be at
            // least the weight of every pair.
            std::int64_t total = 0, heaviest_pair = 0;
            for (std::size_t j = 0; j < n; ++j) {
                total += c.weights[j];
                for (std::size_t k = j + 1; k < n; ++k) {
                    ASSERT_LE(dem[0][j] + dem[0][k], lc.c1);
                    ASSERT_LE(dem[1][j] + dem[1][k], lc.c2);
                    heaviest_pair = std::max(heaviest_pair, c.weights[j] + c.weights[k]);
                    for (std::size_t l = k + 1; l < n; ++l)
                        ASSERT_GT(dem[0][j] + dem[0][k] + dem[0][l], lc.c1);
                }
            }
            ASSERT_EQ(c.total, total);
            for (std::int64_t v : c.bin_values) ASSERT_GE(v, heaviest_pair);
            // One bin type, so one value for every bin: the bins proved
            // are the total over it, rounded up.
            const std::int64_t v = c.bin_values[0];
            for (std::int64_t other : c.bin_values) ASSERT_EQ(other, v);
            ASSERT_GT(v, 0);
            ASSERT_EQ(c.bins, (c.total + v - 1) / v);
        }
    }
}

TEST(bound, the_generation_goes_on_past_a_pricing_cut_short) {
    // Items of a seventh to two thirds of bins of 10^6, of 40 sizes. Each
    // pricing's first search given one state is cut short at once, too
    // large for the exact programme: it proves nothing, so the generation
    // must search again with more, and end as it ends with the usual
    // budget: where no pattern cuts (the LP solved) or where the weights
    // prove the LP's value rounded up, with the same bound.
    picker pick{std::mt19937_64(11)};
    const std::int64_t c = 1000000;
    std::vector<std::int64_t> cap[2], dem[2];
    for (int s = 0; s < 40; ++s) {
        const std::int64_t d = pick(c / 7, 2 * c / 3 - 1);
        for (std::int64_t n = pick(1, 4); n > 0; --n) dem[0].push_back(d), dem[1].push_back(0);
    }
    for (std::size_t i = 0; i < dem[0].size(); ++i) cap[0].push_back(c), cap[1].push_back(0);
    pattern_groups g;
    ASSERT_TRUE(group_instance(read_text(instance_text(cap, dem)), g));
    std::int64_t bins[2];
    for (const int cut : {0, 1}) {
        SCOPED_TRACE(cut);
        column_generation gen;
        ASSERT_TRUE(start_generation(g, {}, generation_clock::now(), 60, gen));
        if (cut) gen.first_states = 1;
        run_generation(gen, 0);
        const bool solved = gen.found.empty() && gen.exact;
        const bool at_ceiling =
            std::ceil(gen.best_bins - 1e-6) >= std::ceil(master_value(gen.lp) - 1e-6);
        EXPECT_TRUE(solved || at_ceiling);
        bins[cut] = certify(g, integer_weights(gen.best_weights), {1e7, 3e8, 3e7}).bins;
    }
    EXPECT_EQ(bins[1], bins[0]);
}

} // namespace
