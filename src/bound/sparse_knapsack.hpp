// The knapsack of the pattern bound by its states: the sets of items taken
// so far kept as (load, value) pairs, one load a resource, none dominated
// by another of no more load and no less value, and each dropped once the
// best it can reach is no more than a set already found. The items are
// taken in pieces of 1, 2, 4, ... of a shape, the pieces in order of value
// per unit of load, so that a state's reach is bounded by the pieces left:
// in one resource Dantzig's bound, in two the smaller of each resource's
// and of their sum's. Its cost follows the sets near the best, not the
// capacity: exact at capacities of millions, where the dynamic programme
// over the loads cannot run. Cut short, the best reach of the states left
// still bounds the best value.
#pragma once

#include <cstdint>
#include <vector>

#include "bound/knapsack.hpp"

// The states a search went through, each at most about twenty
// nanoseconds (a state in two resources counts as several): the budget's
// unit.
template <typename V> struct sparse_answer {
    V value = 0; // the best set found
    V bound = 0; // at least the best value of any set that fits; value where exact
    bool exact = false;
    std::vector<std::int64_t> taken;               // the best set found, per shape
    std::vector<std::vector<std::int64_t>> others; // more sets found, each of value above `above`
    double states = 0;                             // the states it went through
};

// The pricing's: the sets of value above `above` alone are sought, so
// that where none is, the search ends as soon as that is proved, and
// bound is then at most `above`. Up to max_others more sets of value above
// it, besides the best. Within `most_states` states.
sparse_answer<double> sparse_knapsack(const std::vector<shape>& shapes,
                                      const std::vector<double>& value, const bin_type& bin,
                                      double most_states, double above);

// The certificate's, in integers: the best value itself where it ends
// within `most_states`, else a bound of it; no set is kept.
sparse_answer<std::int64_t> sparse_knapsack(const std::vector<shape>& shapes,
                                            const std::vector<std::int64_t>& value,
                                            const bin_type& bin, double most_states);
