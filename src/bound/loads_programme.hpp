// The knapsack of the pattern bound by a dynamic programme over the loads:
// a table of the best value within each pair of loads, piece by piece,
// exact in units of 1 and, in coarser units, a set that fits (demands
// rounded up) or a bound of the best value (rounded down). Its cost is
// cells times pieces, known before it runs.
#pragma once

#include <cstdint>
#include <vector>

#include "bound/knapsack.hpp"

// The unit of the loads, per resource, in a dynamic programme: 1 where it
// is exact; coarser where the capacities are large. With each demand
// rounded up to whole units, a set within the capacity in whole units
// fits in full; with each rounded down, a set that fits in full is within
// it, so that the best value there bounds the exact one.
struct load_unit {
    std::int64_t u1 = 1, u2 = 1;
};
enum class rounding { up, down };

// What a programme over the loads asks: its units and rounding and, where
// others are wanted, the value they must pass.
template <typename V> struct loads_ask {
    load_unit unit;
    rounding way;
    std::vector<std::vector<std::int64_t>>* others; // none: no others wanted
    V above;
};

// The knapsack by a dynamic programme over the loads, in units of the
// ask's, each demand rounded up or down to whole units, a bit per piece
// and load saying whether the piece was taken there, to find the set
// again. Exact in units of 1. In coarser ones, rounded up, the set it
// finds fits and the value is that set's; rounded down, the value is at
// least the exact one (the set it finds may not fit: `taken` is left empty
// and no others are found).
template <typename V>
V knapsack_by_loads(const std::vector<shape>& shapes, const std::vector<V>& value,
                    const bin_type& bin, const loads_ask<V>& ask, knapsack_room* room,
                    std::vector<std::int64_t>& taken);

// Whether the exact dynamic programme takes at most `steps` for the bin's
// type.
template <typename V>
bool by_loads_fits(const std::vector<shape>& shapes, const std::vector<V>& value,
                   const bin_type& bin, double steps);

// The unit of the loads that brings the dynamic programme within `steps`
// (cells times pieces), the same in both resources where both are large;
// units of 1 where it already is.
template <typename V>
load_unit coarse_unit(const std::vector<shape>& shapes, const std::vector<V>& value,
                      const bin_type& bin, double steps);
