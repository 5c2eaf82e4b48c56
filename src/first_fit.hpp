// A packing found without a solver: first fit, items by decreasing demand into
// bins by decreasing capacity. It is a second opinion on a solver's claim that
// no packing exists; finding none proves nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "answer.hpp"
#include "instance.hpp"

// On success, bin_of[j-1] is the 1-based bin of item j and used[i-1] tells
// whether bin i is used: every used bin holds at most its capacities, every
// unused one at most 0 of each resource.
bool first_fit(const instance& inst, std::vector<std::int64_t>& bin_of, std::vector<bool>& used);

// The same packing as a solver would give it: the true variables of the
// model, and the objective.
solver_answer packing_answer(const instance& inst, const std::vector<std::int64_t>& bin_of,
                             const std::vector<bool>& used);
