// A packing found without a solver: first fit, items by decreasing demand into
// bins by decreasing capacity. It is a second opinion on a solver's claim that
// no packing exists, and an answer when the solver found none; finding none
// proves nothing.
#pragma once

#include "decode/packing.hpp"
#include "instance/instance.hpp"

// Items by decreasing sum of demands, ties in input order, each into the
// first bin by decreasing sum of capacities (ties in input order) that is
// used and has room for both demands; else the first unused one that the
// item leaves within 0 of each resource; else the first unused one with room,
// which it opens. On success sets p.used and p.bin_of: every used bin then
// holds at most its capacities, every unused one at most 0 of each resource.
// False when an item finds no bin.
bool first_fit(const instance& inst, packing& p);
