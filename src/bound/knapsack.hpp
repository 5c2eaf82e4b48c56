// The knapsack of the pattern bound: a two-resource bounded knapsack over
// shapes of items (of each at most its count, within both capacities of a
// bin type, the largest total value). Two entries: the pricing's, in
// doubles, which finds sets of large value; and the certificate's, in
// integers, which bounds the best value from above.
#pragma once

#include <cstdint>
#include <vector>

// Items of one shape, and bins of one type, grouped.
struct shape {
    std::int64_t d1, d2;
    std::int64_t count;
};
struct bin_type {
    std::int64_t c1, c2;
};

// The most sets that the pricing gives beside the best: a few more columns
// a round cut the rounds of the generation, more crowd its LP.
constexpr std::size_t max_others = 3;

// The work one knapsack may take: the states of its search
// (bound/sparse_knapsack.hpp), each at most about twenty nanoseconds, and
// the steps of a dynamic programme over the loads, cells times pieces,
// each under a nanosecond (bench/knapsack_bench).
struct knapsack_budget {
    double states;      // the most states of the search; 0: the bound of the empty set alone
    double exact_steps; // the most steps of the exact programme
    double bound_steps; // the steps of the coarse programme that bounds a search cut short
};

// The room that the dynamic programme keeps from one call to the next, so
// that pricing round after round does not ask the system for its tables
// each time (the pricing's values are doubles).
struct knapsack_room {
    std::vector<double> cells;
    std::vector<std::uint64_t> took;
};

// What the pricing finds: a set that fits and its value, an upper bound of
// the best value of any set, and up to max_others more sets that fit.
// Exact: the bound is the best value, or at most `above` where no set
// passes it, so that no set is missed.
struct priced_sets {
    double value = 0;
    double bound = 0;
    bool exact = false;
    std::vector<std::int64_t> best; // per shape
    std::vector<std::vector<std::int64_t>> others;
};

// The pricing entry: a set of the most value found within the budget, with
// up to max_others more of value above `above`. Only sets above `above`
// are sought: where there are none, the bound may be `above` itself.
// Cut short, the bound is the search's, or the smaller of it and a coarse
// programme's where the budget gives that steps.
priced_sets price_knapsack(const std::vector<shape>& shapes, const std::vector<double>& value,
                           const bin_type& bin, const knapsack_budget& budget, double above,
                           knapsack_room& room);

// The upper-bound entry's answer: at least the best value of a set that
// fits, in integers; the best value itself where `exact`.
struct knapsack_bound {
    std::int64_t value;
    bool exact;
};

// Exact where the exact programme fits in the budget's steps or the
// search ends within its states; otherwise the search's bound, or the
// smaller of it and a coarse programme's where the budget gives that
// steps.
knapsack_bound knapsack_upper_bound(const std::vector<shape>& shapes,
                                    const std::vector<std::int64_t>& value, const bin_type& bin,
                                    const knapsack_budget& budget);
