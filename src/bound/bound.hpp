// Lower bounds on the bins of any packing, each sound for the instance as it
// is given, and the strongest of them, computed from the instance alone in
// O((n + m) log(n + m)) time:
//
// - capacity: a used bin holds at most its capacity of each resource and an
//   unused one at most 0, so a resource's total demand is at most the sum of
//   the used bins' capacities: no packing uses fewer bins than it takes, of
//   the largest capacities, to reach the total. Holds for weights of any
//   sign.
// - l2_first_resource, l2_second_resource: Martello and Toth's L2 (Knapsack
//   Problems, 1990, section 8.3.1) on one resource, a relaxation of the
//   two-resource problem (Caprara and Toth, 2001). Its proof needs all the
//   resource's capacities equal and positive and all its demands
//   non-negative; elsewhere it is not used.
// - incompatible_items: a set of items no two of which fit together in any
//   bin. Each used bin holds at most one of them, and none of them, having a
//   positive demand, can lie in an unused bin, so there are at least as many
//   used bins. The proof needs all demands non-negative (with a negative
//   demand a third item could make room for two); elsewhere it is not used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instance/instance.hpp"

// The last, patterns, is computed apart (pattern_bound.hpp), within a
// budget of time, where it can matter.
enum class bound_kind {
    capacity,
    l2_first_resource,
    l2_second_resource,
    incompatible_items,
    patterns
};
constexpr int bound_kinds = 5;

// Where kind k stands in a list of every kind.
constexpr int kind_index(bound_kind k) {
    return static_cast<int>(k);
}

struct packing_bound {
    bool possible;         // false: no packing exists, by unfit, short_resource or too_few_bins
    int short_resource;    // 1 or 2: all bins together fall short of that total, or 0
    bool too_few_bins;     // the bound exceeds the number of bins
    std::int64_t bins;     // the fewest bins any packing uses
    bound_kind decided_by; // the first of the strongest bounds
    std::int64_t by_kind[bound_kinds]; // each bound, -1 where its proof does not hold
    __int128 total[2];                 // the total demands
    __int128 all_capacity[2];          // the capacities of all bins, summed
    std::vector<std::int64_t> unfit;   // the items that fit in no bin, in input order
};

packing_bound bins_lower_bound(const instance& inst);

// The items that fit in no bin, where no demand is negative (with a negative
// demand another item could make room): one whose demands no single bin's
// capacities both hold, unless it has no demand at all and a bin exists,
// which it then lies in unused. Where any demand is negative, none.
std::vector<std::int64_t> items_fitting_no_bin(const instance& inst);

// Martello and Toth's L2 for one resource: items of these sizes in bins of
// capacity c, c > 0 and every size at least 0.
std::int64_t l2_bound(std::vector<std::int64_t> sizes, std::int64_t c);

// The word that names kind k in the JSON document, such as "capacity"; the
// words of text, which name the resources, are the decoder's
// (decode/bound_words.hpp).
const char* bound_kind_name(bound_kind k);
