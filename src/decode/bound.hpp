// What the capacities alone say about any packing. A used bin holds at most
// its capacity of each resource and an unused one at most 0, so a resource's
// total demand is at most the sum of the used bins' capacities: no packing
// uses fewer bins than it takes, of the largest capacities, to reach the
// total. This holds for weights of any sign.
#pragma once

#include <cstdint>

#include "instance.hpp"

struct capacity_bound {
    bool possible;            // false: all bins together fall short of a total
    int short_resource;       // 1 or 2, the resource that falls short, when not possible
    std::int64_t bins;        // the fewest bins any packing uses, when possible
    __int128 total[2];        // the total demands
    __int128 all_capacity[2]; // the capacities of all bins, summed
};

capacity_bound bins_lower_bound(const instance& inst);
