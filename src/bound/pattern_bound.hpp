// The pattern bound: the linear relaxation of the set-cover model over
// packing patterns (Gilmore and Gomory), whose proof rests on integers
// alone, the certificate's (bound/certificate.hpp). The instance grouped
// (bound/pattern_groups.hpp), the column generation finds weights within
// the time given (bound/column_generation.hpp), and `certify` turns them
// into the certificate. Its proof needs all demands and capacities
// non-negative; elsewhere it is not used.
#pragma once

#include <cstdint>
#include <vector>

#include "bound/certificate.hpp"
#include "instance/instance.hpp"

// The pattern bound of the instance, found by column generation within
// seconds (the best certificate so far when they run out); false where its
// proof does not hold or no certificate was found. Given a packing (per
// item its bin, 1-based), the relaxation also counts the bins of each
// type; given none (an empty list), it lets every type have as many as it
// needs. The generation may stop once it cannot prove more than beat bins.
bool pattern_bound(const instance& inst, const std::vector<std::int64_t>& bin_of, std::int64_t beat,
                   double seconds, bound_certificate& cert);

// The certificate's integer weights, one per shape, from the generation's
// weights: scaled by weight_scale and rounded down, none below 0.
std::vector<std::int64_t> integer_weights(const std::vector<double>& weights);
