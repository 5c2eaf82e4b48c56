// A packing found without a solver: first fit, items by decreasing demand into
// bins by decreasing capacity. It is a second opinion on a solver's claim that
// no packing exists, and an answer when the solver found none; finding none
// proves nothing.
#pragma once

#include "decode/packing.hpp"
#include "instance/instance.hpp"

// The orders items go in, each decreasing, ties in input order: by the sum
// of their demands; by the larger of their relative demands (each demand
// against the largest capacity of its resource); by the sum of their
// relative demands.
enum class fit_order { demand_sum, larger_relative, relative_sum };
constexpr fit_order fit_orders[] = {fit_order::demand_sum, fit_order::larger_relative,
                                    fit_order::relative_sum};

// Items in the order, each into the first bin by decreasing sum of
// capacities (ties in input order) that is used and has room for both
// demands; else the first unused one that the item leaves within 0 of each
// resource; else the first unused one with room, which it opens. On success
// sets p.used and p.bin_of: every used bin then holds at most its
// capacities, every unused one at most 0 of each resource. False when an
// item finds no bin.
bool first_fit(const instance& inst, packing& p, fit_order order = fit_order::demand_sum);

// First fit in each order, the packing of the fewest bins kept (the first
// order's among equals); false when none finds one.
bool best_first_fit(const instance& inst, packing& p);
