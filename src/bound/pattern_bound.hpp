// The pattern bound: the linear relaxation of the set-cover model over
// packing patterns (Gilmore and Gomory), whose proof rests on integers
// alone. From the relaxation's duals come integer weights y_j >= 0, one per
// item, and for each bin an integer K_i at least the largest total weight
// of a set of items that fits in it (both capacities). Every item of a
// positive demand lies in one used bin (an item of none, which may lie in
// an unused bin, weighs 0), and the weights in a used bin add up to at most
// its K, so the total weight is at most the sum of K over the used bins,
// which is at
// most the sum of the |used| largest K: no packing uses fewer bins than the
// least k whose k largest K reach the total. Its proof needs all demands
// and capacities non-negative; elsewhere it is not used.
#pragma once

#include <cstdint>
#include <vector>

#include "instance/instance.hpp"

struct bound_certificate {
    std::vector<std::int64_t> weights;    // per item, in input order
    std::vector<std::int64_t> bin_values; // per bin, in input order
    std::int64_t total = 0;               // the weights summed
    // The least k whose k largest bin values reach the total; the bin count
    // and 1 when all of them do not, which proves that no packing exists.
    std::int64_t bins = 0;
};

// The bins that a certificate's values prove: the least k whose k largest
// values add up to total, or values.size() + 1.
std::int64_t certified_bins(std::vector<std::int64_t> values, std::int64_t total);

// The pattern bound of the instance, found by column generation within
// seconds (the best certificate so far when they run out); false where its
// proof does not hold or no certificate was found. Given a packing (per
// item its bin, 1-based), the relaxation also counts the bins of each kind;
// given none (an empty list), it lets every kind have as many as it needs.
// The generation may stop once it cannot prove more than beat bins.
bool pattern_bound(const instance& inst, const std::vector<std::int64_t>& bin_of, std::int64_t beat,
                   double seconds, bound_certificate& cert);
