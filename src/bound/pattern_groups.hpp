// The instance as the pattern bound sees it: its items grouped into shapes
// (the same two demands) and its bins into types (the same two
// capacities), each item and each bin with its group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bound/knapsack.hpp"
#include "instance/instance.hpp"

// The shape of an item of no demand at all: it may lie in an unused bin,
// outside the proof, and weighs nothing.
constexpr std::size_t no_shape = static_cast<std::size_t>(-1);

// The LP has a row per type and the pricing prices each: beyond this
// many the bound is not tried.
constexpr std::size_t max_types = 100;

struct pattern_groups {
    std::vector<shape> shapes;
    std::vector<std::size_t> shape_of_item; // per item, in input order; no_shape for none
    std::vector<bin_type> types;
    std::vector<std::size_t> type_of_bin;   // per bin, in input order
    std::vector<std::int64_t> bins_of_type; // per type, its bins
};

// The groups of the instance, in place of what g held; false where the bound's proof does not hold
// (a demand or a capacity below 0), where there is nothing to weigh or no
// bin, or where there are more types than the bound tries.
bool group_instance(const instance& inst, pattern_groups& g);
