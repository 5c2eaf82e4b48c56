// The pricing step of the pattern bound: a two-resource bounded knapsack
// over shapes of items (of each at most its count, within both capacities
// of a bin, the largest total value), in doubles for pricing and in
// integers for the certificate.
#pragma once

#include <cstdint>
#include <vector>

// Items of one shape, and bins of one kind, grouped.
struct shape {
    std::int64_t d1, d2;
    std::int64_t count;
};
struct kind {
    std::int64_t c1, c2;
};

// The most sets that a dynamic programme gives beside the best.
constexpr std::size_t max_others = 3;

// How hard a knapsack is worked at.
struct knapsack_effort {
    long nodes;          // branch and bound's limit; 0: the root's bound at once
    double coarse_steps; // above 0: a coarse programme of about this many
                         // steps (cells times pieces) where the exact one
                         // takes more
    double exact_steps;  // the most steps of the exact programme
    double bound_steps;  // the steps of a coarse programme that bounds a
                         // search cut short
};

// The room that the dynamic programme keeps from one call to the next, so
// that pricing round after round does not ask the system for its tables
// each time (the pricing's values are doubles).
struct knapsack_room {
    std::vector<double> cells;
    std::vector<std::uint64_t> took;
};

// The knapsack's answer: the best value found, its set in `taken` (per
// shape), and an upper bound of the exact value in `bound`. Where coarse
// steps are given and the exact dynamic programme takes more, by the
// programme in coarser units, quick and nearly exact. Otherwise exactly,
// by the programme where it takes at most the exact steps, with up to
// max_others more sets of value above `above` in `others`; elsewhere by
// branch and bound within its node limit, the bound then the exact value,
// or, past the limit, the smaller of the root's relaxation and a coarse
// programme's bound; with no nodes to search, at once. The programme's
// tables live in `room` where one is given.
template <typename V>
V solve_knapsack(const std::vector<shape>& shapes, const std::vector<V>& value, const kind& bin,
                 const knapsack_effort& effort, std::vector<std::int64_t>& taken, V& bound,
                 std::vector<std::vector<std::int64_t>>* others = nullptr, V above = 0,
                 knapsack_room* room = nullptr);
