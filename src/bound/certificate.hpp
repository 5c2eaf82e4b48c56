// The pattern bound's certificate, in integers alone: integer weights
// y_j >= 0, one per item, and for each bin an integer K_i at least the
// largest total weight of a set of items that fits in it (both
// capacities). Every item of a positive demand lies in one used bin (an
// item of none, which may lie in an unused bin, weighs 0), and the weights
// in a used bin add up to at most its K, so the total weight is at most
// the sum of K over the used bins, which is at most the sum of the |used|
// largest K: no packing uses fewer bins than the least k whose k largest K
// reach the total. Its proof needs all demands and capacities
// non-negative. `certify` makes one from any weights, within a budget of
// work and no clock.
#pragma once

#include <cstdint>
#include <vector>

#include "bound/knapsack.hpp"
#include "bound/pattern_groups.hpp"

struct bound_certificate {
    std::vector<std::int64_t> weights;    // per item, in input order
    std::vector<std::int64_t> bin_values; // per bin, in input order
    // Per bin, whether its value is its type's best pattern's weight
    // itself, the knapsack having ended within its budget, or only a bound
    // of it: exact values prove the most that the weights can.
    std::vector<char> value_exact;
    std::int64_t total = 0; // the weights summed
    // The least k whose k largest bin values reach the total; the bin count
    // and 1 when all of them do not, which proves that no packing exists.
    std::int64_t bins = 0;
};

// The bins that a certificate's values prove: the least k whose k largest
// values add up to total, or values.size() + 1.
std::int64_t certified_bins(std::vector<std::int64_t> values, std::int64_t total);

// The certificate of these weights, one per shape (each at least 0): each
// item weighs its shape's weight, and each bin type's value is the
// knapsack's upper bound within the budget (its states and steps for each
// type's knapsack alone), exact where the budget lets the knapsack end.
// The same groups, weights and budget give the same certificate.
bound_certificate certify(const pattern_groups& g, const std::vector<std::int64_t>& shape_weights,
                          const knapsack_budget& budget);
